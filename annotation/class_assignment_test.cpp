// Annotation class assignment: the 34 menu classes write the "GISID"
// record, the layer and colour 3 on the picked texts.
#include "annotation/class_assignment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "annotation/annotation_testutil.h"
#include "annotation/registration.h"
#include "mapcheck/mapcheck_controls.h"
#include "platform/basic_text.h"
#include "shell/commands.h"
#include "shell/host/connect.h"

namespace dravik::annotation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ClassAssignmentTest : public AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    AddLayers({"dlss", "dmtz", "jmd", "sxss", "zbtz"});
  }
};

TEST_F(ClassAssignmentTest, BridgeNamesTakeRecordLayerAndGreenTextsOnly) {
  auto a = Text("0", "长江大桥", 0, 0);
  auto b = Text("ZJ", "人民桥", 30, 0);
  auto line = Polyline("0", 5, 5);
  user.Queue(cad::Answer::WindowSel(At(-50, -50), At(100, 100)));

  AssignAnnotationClass("40900201", "dlss");

  for (const auto& t : {a, b}) {
    EXPECT_THAT(Record(t, "GISID"), ElementsAre("40900201"));
    EXPECT_EQ(t->Layer(), "dlss");
    EXPECT_EQ(t->Color(), 3);
  }
  EXPECT_THAT(Record(line, "GISID"), IsEmpty());
  EXPECT_EQ(line->Layer(), "0");
  EXPECT_EQ(doc->SelectionSets().Item("text")->Count(), 2);  // the set stays
  EXPECT_THAT(Printed(), IsEmpty());
  EXPECT_TRUE(ui.boxes.shown.empty());
}

TEST_F(ClassAssignmentTest, ReclassingReplacesTheRecordAndKeepsOtherApplications) {
  auto t = Text("0", "滨江路");
  Code(t, "SOUTH", "141101");
  t->SetColor(host::kColorByLayer);
  WillSelect({t});
  AssignAnnotationClass("40900201", "dlss");
  WillSelect({t});
  AssignAnnotationClass("70900600", "dmtz");
  WillSelect({t});
  AssignAnnotationClass("70900600", "dmtz");  // a second run changes nothing

  EXPECT_THAT(Record(t, "GISID"), ElementsAre("70900600"));
  EXPECT_THAT(Record(t, "SOUTH"), ElementsAre("141101"));
  EXPECT_EQ(t->GetXData("").size(), 4u);  // one record of each application
  EXPECT_EQ(t->Layer(), "dmtz");
  EXPECT_EQ(t->Color(), 3);
}

TEST_F(ClassAssignmentTest, MissingLayerIsNotMadeTheTextKeepsItsLayer) {
  auto t = Text("0", "高速G4");
  doc->Layers().Item("dlss")->Delete();
  WillSelect({t});
  AssignAnnotationClass("40900203", "dlss");
  EXPECT_THAT(Record(t, "GISID"), ElementsAre("40900203"));
  EXPECT_EQ(t->Color(), 3);
  EXPECT_EQ(t->Layer(), "0");
  EXPECT_FALSE(HasLayer("dlss"));
}

TEST_F(ClassAssignmentTest, EmptyOrCancelledSelectionChangesNothing) {
  auto t = Text("0", "东江");
  user.Queue({cad::Answer::WindowSel(At(1000, 1000), At(1100, 1100)), cad::Answer::EscKey()});
  AssignAnnotationClass("20900100", "SXSS");
  AssignAnnotationClass("20900100", "SXSS");
  EXPECT_THAT(Record(t, "GISID"), IsEmpty());
  EXPECT_EQ(t->Layer(), "0");
  EXPECT_TRUE(ui.boxes.shown.empty());
  EXPECT_TRUE(connectBoxes.empty());
}

// Every class through its menu item: the code and the layer of its row.
TEST_F(ClassAssignmentTest, EveryMenuItemWritesItsRow) {
  RegisterAnnotationCommands();
  auto& commands = shell::CommandRegistry::Instance();
  double dx = 0;
  for (const AnnotationClass& row : AnnotationClassTable()) {
    auto t = Text("0", row.caption, dx += 20, 0);
    WillSelect({t});
    ASSERT_TRUE(commands.Run(std::string("MAPcheck_") + row.control)) << row.control;
    EXPECT_THAT(Record(t, "GISID"), ElementsAre(row.code)) << row.control;
    // The drawing's layer "sxss" takes the form "SXSS" too.
    EXPECT_TRUE(platform::basic::EqualsNoCase(t->Layer(), row.layer)) << row.control;
    EXPECT_EQ(t->Color(), 3);
  }
}

TEST(AnnotationClassTable, CodesFollowTheirGroups) {
  const auto& table = AnnotationClassTable();
  ASSERT_EQ(table.size(), 34u);
  const std::map<std::string, char> group = {
      {"水系注记", '2'}, {"居民地及设施注记", '3'}, {"交通注记", '4'}, {"地貌注记", '7'}, {"植被与土质注记", '8'}};
  std::set<std::string> codes;
  std::string previous;
  for (const auto& row : table) {
    const std::string code = row.code;
    ASSERT_EQ(code.size(), 8u) << code;
    EXPECT_EQ(code[0], group.at(row.subMenu)) << code;
    EXPECT_EQ(code.substr(1, 2), "09") << code;
    EXPECT_TRUE(codes.insert(code).second) << code;
    if (!previous.empty() && previous[0] == code[0]) {
      EXPECT_LT(previous, code);
    }
    previous = code;
  }
  EXPECT_STREQ(table[0].layer, "SXSS");
  EXPECT_STREQ(table[1].layer, "sxss");
  EXPECT_STREQ(table[2].control, "sxzj");
}

// The rows stand behind the items of the map checking dialog's menu "注记",
// caption for caption, and every item of that menu has its command.
TEST(AnnotationClassTable, MatchesTheMenuOfTheMapCheckingDialog) {
  RegisterAnnotationCommands();
  std::map<std::string, std::string> captions;
  bool inNotes = false;
  for (const auto& m : mapcheck::MapcheckMenus()) {
    if (m.depth == 0) inNotes = std::string(m.control) == "autocad_zj";
    if (!inNotes || m.kind != mapcheck::MenuControl::Kind::Item) continue;
    captions[m.control] = m.caption;
    EXPECT_TRUE(shell::CommandRegistry::Instance().Has(mapcheck::CommandName(m.control))) << m.control;
  }
  EXPECT_EQ(captions.size(), 39u);
  for (const auto& row : AnnotationClassTable()) EXPECT_EQ(captions[row.control], row.caption);
}

}  // namespace
}  // namespace dravik::annotation
