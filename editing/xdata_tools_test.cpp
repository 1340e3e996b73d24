// Group codes, extended data shown and exported, feature codes assigned and
// extended data brushed from entity to entity.
#include "editing/xdata_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editing/editing_testutil.h"

namespace dravik::editing {
namespace {

using ::testing::ElementsAre;

class XDataTest : public EditingTest {
 protected:
  std::vector<std::string> Values(const host::EntityPtr& e) const {
    std::vector<std::string> out;
    const auto x = Fresh(e)->GetXData("");
    for (std::size_t i = 0; i < x.size(); ++i)
      out.push_back(std::to_string(x.types[i]) + ":" + host::VarToString(x.values[i]));
    return out;
  }
};

TEST_F(XDataTest, GroupCodesAreAskedOfTheCad) {
  auto line = Line("jmd");
  user.Queue(cad::Answer::Pick(line->Handle()));
  ShowGroupCodes();
  EXPECT_THAT(Sent(), ElementsAre("(entget(car(entsel)))\r"));
}

TEST_F(XDataTest, ListingRunsOneIndexAcrossApplications) {
  auto house = Polyline("jmd");
  Code(house, "SOUTH", "141101");
  Code(house, "GISID", "40900201");
  auto bare = Line("jmd", 20);
  user.Queue({cad::Answer::Pick(house->Handle()), cad::Answer::Pick(bare->Handle()), cad::Answer::EscKey()});
  ShowExtendedData();
  const auto first = Printed();
  EXPECT_EQ(first.front(), "\r\n");
  EXPECT_THAT(std::vector<std::string>(first.begin() + 1, first.end()),
              ::testing::UnorderedElementsAre(" 0  1001->SOUTH", " 1  1000->141101", " 2  1001->GISID",
                                              " 3  1000->40900201", "\r\n", "\r\n", "\r\n", "\r\n"));
  ShowExtendedData();
  ShowExtendedData();
  const auto all = Printed();
  EXPECT_THAT(std::vector<std::string>(all.begin() + first.size(), all.end()),
              ElementsAre("\r\n", "无扩展数据!", "\r\n", "无扩展数据!"));
}

TEST_F(XDataTest, ListingWritesAPointValue) {
  host::XDataArrays x;
  x.push(1001, std::string("SOUTH"));
  x.push(1010, host::Point3{1, 2, 0});
  EXPECT_THAT(ExtendedDataListing(x), ElementsAre(" 0  1001->SOUTH", " 1  1010->1,2,0"));
  EXPECT_EQ(ExtendedDataReportLine("2F", x), "2F,0|,SOUTH,");
}

TEST_F(XDataTest, ExportWritesOneLinePerEntityWithDataInSetOrder) {
  auto a = Polyline("jmd");
  Code(a, "SOUTH", "141101");
  auto b = Line("jmd", 20);
  auto c = Line("jmd", 40);
  Code(c, "SOUTH", "164300");
  user.Queue({cad::Answer::HandleSel({c->Handle(), b->Handle(), a->Handle()}), cad::Answer::EscKey()});
  ExportExtendedData();
  EXPECT_EQ(Bytes("d:\\watch.txt"),
            GbkLines({c->Handle() + ",0|,SOUTH,1|,164300,", a->Handle() + ",0|,SOUTH,1|,141101,"}));
  ASSERT_EQ(NotepadShown(), 1);
  ExportExtendedData();  // nothing selected: an empty report, still shown
  EXPECT_EQ(Bytes("d:\\watch.txt"), "");
  EXPECT_EQ(NotepadShown(), 2);
}

TEST_F(XDataTest, AssignTypedCodeKeepsAcadOnlyAndTheCodesBlanks) {
  doc->Layers().Add("x");
  auto e = Polyline("jmd");
  Code(e, "ACAD", "keep");
  Code(e, "GISID", "40900201");
  Code(e, "ACADX", "gone");
  Code(e, "SOUTH", "old");
  user.Queue({cad::Answer::Typed(" 141101 "), cad::Answer::HandleSel({e->Handle()})});
  AssignAttributes();
  EXPECT_THAT(Values(e), ::testing::UnorderedElementsAre("1001:ACAD", "1000:keep", "1001:SOUTH", "1000: 141101 "));
  EXPECT_EQ(Fresh(e)->Layer(), "jmd");
}

TEST_F(XDataTest, AssignFromATemplateGivesItsDataColourAndLayer) {
  doc->Layers().Add("JMD");
  auto tmpl = Polyline("JMD");
  tmpl->SetColor(2);
  Code(tmpl, "SOUTH", "141101");
  auto a = Line("dlss", 20);
  Code(a, "GISID", "40900201");
  auto b = Text("zj", "x", 40);
  user.Queue({cad::Answer::Typed("   "), cad::Answer::Pick(tmpl->Handle()),
              cad::Answer::HandleSel({a->Handle(), b->Handle()})});
  AssignAttributes();
  for (const auto& e : {a, b}) {
    EXPECT_THAT(Values(e), ElementsAre("1001:SOUTH", "1000:141101"));
    EXPECT_EQ(Fresh(e)->Color(), 2);
    EXPECT_EQ(Fresh(e)->Layer(), "JMD");
  }
  EXPECT_THAT(Prompts(), ElementsAre("请输入编码<回车选择实体>:", "选择实体:", "选择对象:"));
}

TEST_F(XDataTest, AssignWithoutTemplateChangesNothing) {
  auto a = Line("dlss");
  Code(a, "GISID", "40900201");
  user.Queue({cad::Answer::EscKey(), cad::Answer::EscKey()});
  AssignAttributes();
  EXPECT_THAT(Values(a), ElementsAre("1001:GISID", "1000:40900201"));
  EXPECT_THAT(Prompts(), ElementsAre("请输入编码<回车选择实体>:", "选择实体:"));
}

TEST_F(XDataTest, AssignFromATemplateWithoutDataClearsAllButAcad) {
  auto tmpl = Line("JMD");
  auto a = Line("dlss", 20);
  Code(a, "GISID", "40900201");
  Code(a, "ACAD", "k");
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(tmpl->Handle()), cad::Answer::HandleSel({a->Handle()})});
  AssignAttributes();
  EXPECT_THAT(Values(a), ElementsAre("1001:ACAD", "1000:k"));
  EXPECT_EQ(Fresh(a)->Layer(), "JMD");
}

TEST_F(XDataTest, BrushAddsSourceDataAndColour) {
  auto source = Line("a");
  Code(source, "SOUTH", "141101");
  source->SetColor(3);
  auto target = Line("b", 20);
  Code(target, "GISID", "40900201");
  user.Queue({cad::Answer::Pick(source->Handle()), cad::Answer::Pick(target->Handle())});
  BrushAttributes();
  EXPECT_THAT(Values(target),
              ::testing::UnorderedElementsAre("1001:GISID", "1000:40900201", "1001:SOUTH", "1000:141101"));
  EXPECT_EQ(Fresh(target)->Color(), 3);
  EXPECT_EQ(Fresh(target)->Layer(), "b");
}

// The feature-code application goes by "SOUTH", "south" and "Radoz": a code
// given to an entity lands in the record it carries, under that record's
// name, and never beside it under another name.
TEST_F(XDataTest, CodesLandInTheFeatureRecordTheEntityCarries) {
  auto e = Polyline("jmd");
  Code(e, "Radoz", "old");
  user.Queue({cad::Answer::Typed("141101"), cad::Answer::HandleSel({e->Handle()})});
  AssignAttributes();
  EXPECT_THAT(Values(e), ElementsAre("1001:Radoz", "1000:141101"));

  auto source = Line("a");
  Code(source, "Radoz", "141200");
  auto target = Line("b", 20);
  Code(target, "GISID", "40900201");
  Code(target, "SOUTH", "141101");
  user.Queue({cad::Answer::Pick(source->Handle()), cad::Answer::Pick(target->Handle())});
  BrushAttributes();
  EXPECT_THAT(Values(target),
              ::testing::UnorderedElementsAre("1001:GISID", "1000:40900201", "1001:SOUTH", "1000:141200"));
}

TEST_F(XDataTest, BrushWithAMissedPickChangesNothing) {
  auto source = Line("a");
  source->SetColor(3);
  auto target = Line("b", 20);
  user.Queue({cad::Answer::EscKey(), cad::Answer::Pick(target->Handle()), cad::Answer::Pick(source->Handle()),
              cad::Answer::EnterKey()});
  BrushAttributes();
  BrushAttributes();
  EXPECT_EQ(Fresh(target)->Color(), host::kColorByLayer);
  EXPECT_THAT(Prompts(), ElementsAre("选择源实体:", "选择更改的实体:", "选择源实体:", "选择更改的实体:"));
}

}  // namespace
}  // namespace dravik::editing
