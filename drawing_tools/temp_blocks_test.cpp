// Temporary blocks and views between drawings.
#include "drawing_tools/temp_blocks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "drawing_tools/drawing_tools_testutil.h"
#include "shell/toolbar_shared.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

TEST(ViewWindow, FromCentreHeightAndScreen) {
  struct Case {
    double cx, cy, h, sw, sh;
    std::string text;
  } cases[] = {
      {500, 300, 100, 800, 400, "400,250,600,350"},
      {10.5, 20.25, 1, 300, 150, "9.5,19.75,11.5,20.75"},
      {500123.25, 2500456.5, 200, 1600, 900, "499945.472222222,2500356.5,500301.027777778,2500556.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(SavedViewWindowText(ViewWindowOf(c.cx, c.cy, c.h, c.sw, c.sh)), c.text);
}

TEST(ViewWindow, ReadBackOnlyWhenAllFourNumbersAreThere) {
  const auto w = ReadSavedViewWindow(" 400 , 250 , 600 , 350 ");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->lowerLeft, (host::Point3{400, 250, 0}));
  EXPECT_EQ(w->upperRight, (host::Point3{600, 350, 0}));
  EXPECT_EQ(ReadSavedViewWindow("1E-05,2,3,4")->lowerLeft.x, 1e-05);
  for (const char* bad : {"", "400,250", "2F3A", "400,250,x,350"}) EXPECT_FALSE(ReadSavedViewWindow(bad)) << bad;
}

TEST(TempBlockCommands, ReplaceConfirmedOnlyWhenTheFileExists) {
  EXPECT_EQ(CreateTempBlockCommand(false), "-wblock d:\\TempDwg.dwg\r\r0,0,0\r");
  EXPECT_EQ(CreateTempBlockCommand(true), "-wblock d:\\TempDwg.dwg\rY\r\r0,0,0\r");
  EXPECT_EQ(LayerExportCommand(false), "-wblock d:\\TempDwg.dwg\r\r0,0\rp\r\r");
  EXPECT_EQ(LayerExportCommand(true), "-wblock d:\\TempDwg.dwg\rY\r\r0,0\rp\r\r");
  EXPECT_EQ(CarryTempBlockCommand(false), "-wblock d:\\TempDwg.dwg\r\r0,0\r");
  EXPECT_EQ(CarryTempBlockCommand(true), "-wblock d:\\TempDwg.dwg\rY\r\r0,0\r");
}

class TempBlockTest : public DrawingToolsTest {
 protected:
  host::Point3 ViewCentre(const host::DocumentPtr& d) const {
    return std::get<host::Point3>(d->GetVariable("VIEWCTR"));
  }
  std::string Tag() const { return shell::MaiFrmShared().Tag(); }
  // Whether the drawing holds a live entity of the handle: what a write
  // took and gave back is the same entity again, under its handle.
  bool Holds(const std::string& handle) const {
    try {
      auto e = doc->HandleToObject(handle);
      return e && !e->Erased();
    } catch (const host::HostError&) {
      return false;
    }
  }
};

TEST_F(TempBlockTest, CreateWritesTheSelectionAndSavesTheView) {
  auto a = Line("jmd");
  auto b = Line("jmd", 20);
  const std::string ha = a->Handle(), hb = b->Handle();
  session->ZoomCenter(At(0, 0), 200);
  user.Queue(cad::Answer::HandleSel({ha, hb}));
  CreateTempBlock();
  EXPECT_TRUE(Exists("d:\\TempDwg.dwg"));
  EXPECT_THAT(Sent(), ElementsAre("-wblock d:\\TempDwg.dwg\r\r0,0,0\r", "_U\r"));
  EXPECT_EQ(Tag(), "499822.222222222,2499900,500177.777777778,2500100");
  EXPECT_EQ(Filedia(), 1);
  // Writing copies: the selection stays in the drawing, handles and all.
  EXPECT_TRUE(Holds(ha));
  EXPECT_TRUE(Holds(hb));

  // A second block replaces the file; the first selection is still in the
  // drawing, so nothing written is lost.
  auto c = Line("jmd", 40);
  const std::string hc = c->Handle();
  user.Queue(cad::Answer::HandleSel({hc}));
  CreateTempBlock();
  EXPECT_EQ(Sent()[Sent().size() - 2], "-wblock d:\\TempDwg.dwg\rY\r\r0,0,0\r");
  for (const auto& h : {ha, hb, hc}) EXPECT_TRUE(Holds(h));
  EXPECT_EQ(ms->Count(), 3);
}

TEST_F(TempBlockTest, InsertBringsTheEntitiesBackAndZoomsToTheSavedView) {
  auto a = Line("jmd");
  session->ZoomCenter(At(0, 0), 200);
  user.Queue(cad::Answer::HandleSel({a->Handle()}));
  CreateTempBlock();
  session->ZoomCenter({0, 0, 0}, 50);
  InsertTempBlockMouseDown(1);
  EXPECT_EQ(Sent().back(), "-insert *d:/TempDwg.dwg\r0,0\r1\r\r");
  // The written line stayed; the insert brings its copy on top of it.
  const auto lines = All("AcDbLine");
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_EQ(l->StartPoint(), At(0, 0));
  EXPECT_EQ(ViewCentre(doc), At(0, 0));
  EXPECT_EQ(Filedia(), 1);
}

TEST_F(TempBlockTest, InsertWithoutTheFileDoesNothing) {
  session->ZoomCenter(At(0, 0), 200);
  InsertTempBlockMouseDown(1);
  InsertTempBlockMouseDown(4);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(Filedia(), 1);
}

TEST_F(TempBlockTest, ATagWithoutAWindowLeavesTheView) {
  auto a = Line("jmd");
  user.Queue(cad::Answer::HandleSel({a->Handle()}));
  CreateTempBlock();
  session->ZoomCenter(At(70, 80), 50);
  for (const char* tag : {"", "2F3A", "400,250"}) {
    shell::MaiFrmShared().SetTag(tag);
    InsertTempBlockMouseDown(1);
    EXPECT_EQ(ViewCentre(doc), At(70, 80)) << tag;
  }
}

TEST_F(TempBlockTest, LayerExportWritesOneLayer) {
  auto a = Line("jmd");
  auto b = Line("jmd", 20);
  auto other = Line("dlss", 40);
  const std::string ha = a->Handle(), hb = b->Handle();
  const std::string tag = "1,2,3,4";
  shell::MaiFrmShared().SetTag(tag);
  CreateTempBlockMouseDown(1);  // the press before a click does nothing
  user.Queue(cad::Answer::Pick(b->Handle()));
  CreateTempBlockMouseDown(2);
  EXPECT_THAT(Sent(), ElementsAre("-wblock d:\\TempDwg.dwg\r\r0,0\rp\r\r", "_U\r"));
  EXPECT_THAT(Printed(), Contains(HasSubstr("指定图层数据创建完成")));
  EXPECT_TRUE(Holds(ha));  // the written layer stays in the drawing
  EXPECT_TRUE(Holds(hb));
  EXPECT_NE(Fresh(other), nullptr);
  EXPECT_EQ(Tag(), tag);
  EXPECT_EQ(Filedia(), 1);
}

TEST_F(TempBlockTest, LayerExportWithoutAPickWritesNothing) {
  auto a = Line("jmd");
  // A previous selection the write must not take.
  auto set = doc->SelectionSets().Add("other");
  set->Select(host::SelectMode::All);
  user.Queue(cad::Answer::EscKey());
  CreateTempBlockMouseDown(2);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_NE(Fresh(a), nullptr);
  EXPECT_THAT(Printed(), Not(Contains(HasSubstr("指定图层数据创建完成"))));
}

TEST_F(TempBlockTest, CarryMakesANewDrawingWithTheEntitiesAndTheView) {
  auto a = Line("jmd");
  const std::string ha = a->Handle();
  session->ZoomCenter(At(5, 5), 100);
  user.Queue(cad::Answer::HandleSel({ha}));
  InsertTempBlockMouseDown(2);
  ASSERT_EQ(session->States().size(), 2u);
  auto target = session->ActiveDocument();
  EXPECT_NE(target->Name(), doc->Name());
  EXPECT_EQ(target->ModelSpace()->Count(), 1);
  EXPECT_EQ(target->ModelSpace()->Item(0)->StartPoint(), At(0, 0));
  EXPECT_EQ(ViewCentre(target), At(5, 5));
  EXPECT_THAT(Sent(), ElementsAre("-wblock d:\\TempDwg.dwg\r\r0,0\r", "_U\r", "-insert *d:/TempDwg.dwg\r0,0\r1\r\r"));
  EXPECT_EQ(Filedia(), 1);
  EXPECT_TRUE(Holds(ha));  // the source keeps what was carried
}

TEST_F(TempBlockTest, CarryWithNothingWrittenMakesNoDrawing) {
  auto a = Line("jmd");
  user.Queue(cad::Answer::HandleSel({a->Handle()}));
  CreateTempBlock();  // an earlier transfer left the file
  auto b = Line("jmd", 20);
  user.Queue(cad::Answer::EscKey());
  InsertTempBlockMouseDown(2);
  EXPECT_EQ(session->States().size(), 1u);
  EXPECT_EQ(Sent().back(), "-wblock d:\\TempDwg.dwg\rY\r\r0,0\r");
  EXPECT_NE(Fresh(b), nullptr);
  EXPECT_EQ(Filedia(), 1);
}

TEST_F(TempBlockTest, SamePositionZoomsEveryDrawingToTheActiveView) {
  auto first = doc;
  auto second = session->NewDrawing();
  auto third = session->NewDrawing();
  second->Activate();
  session->ZoomCenter(At(30, 40), 120);
  SamePositionInAllDrawings();
  for (const auto& d : {first, second, third}) EXPECT_EQ(ViewCentre(d), At(30, 40));
  EXPECT_EQ(session->ActiveDocument()->Name(), third->Name());
  EXPECT_EQ(Tag(), "");
}

}  // namespace
}  // namespace dravik::drawing_tools
