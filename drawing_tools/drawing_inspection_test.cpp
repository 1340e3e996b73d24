// Layer display, same-code selection, the extended-data viewer and flags.
#include "drawing_tools/drawing_inspection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cad/db/types.h"
#include "drawing_tools/drawing_tools_testutil.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class InspectionTest : public DrawingToolsTest {
 protected:
  bool LayerOn(const std::string& name) const { return doc->Layers().Item(name)->LayerOn(); }
  std::size_t Gripped() const { return session->ActiveState()->pickfirst.size(); }
  std::size_t Highlighted() const { return session->ActiveState()->highlighted.size(); }
  std::vector<std::vector<double>> Flags() const {
    std::vector<std::vector<double>> out;
    for (const auto& e : All("AcDb2dPolyline")) out.push_back(e->Coordinates());
    return out;
  }
};

TEST_F(InspectionTest, LeftButtonShowsOnlyThePickedLayer) {
  auto a = Line("jmd");
  Line("dlss", 20);
  user.Queue(cad::Answer::Pick(a->Handle()));
  LayerDisplayMouseDown(1);
  EXPECT_THAT(Sent(), ElementsAre("-layer\rs\rjmd\roff\r*\r\r\r"));
  EXPECT_TRUE(LayerOn("jmd"));
  EXPECT_FALSE(LayerOn("dlss"));
}

TEST_F(InspectionTest, LeftButtonWithoutAPickTurnsNothingOff) {
  Line("dlss");
  user.Queue(cad::Answer::EscKey());
  LayerDisplayMouseDown(1);
  EXPECT_THAT(Sent(), IsEmpty());
  EXPECT_TRUE(LayerOn("dlss"));
}

TEST_F(InspectionTest, RightButtonTurnsOffPickedLayersMiddleTurnsAllOn) {
  auto a = Line("jmd"), b = Line("dlss", 20), c = Line("sxss", 40);
  Line("kzd", 60);
  user.Queue({cad::Answer::Pick(a->Handle()), cad::Answer::Pick(b->Handle()), cad::Answer::Pick(c->Handle()),
              cad::Answer::EnterKey()});
  LayerDisplayMouseDown(2);
  for (const char* l : {"jmd", "dlss", "sxss"}) EXPECT_FALSE(LayerOn(l)) << l;
  EXPECT_TRUE(LayerOn("kzd"));
  EXPECT_THAT(Sent(), IsEmpty());
  LayerDisplayMouseDown(4);
  EXPECT_THAT(Sent(), ElementsAre("-layer\ron\r*\r\r"));
  for (const char* l : {"jmd", "dlss", "sxss"}) EXPECT_TRUE(LayerOn(l)) << l;
}

TEST_F(InspectionTest, SameCodeTypedOrPicked) {
  auto a = Line("jmd"), b = Line("jmd", 20), c = Line("jmd", 40);
  Code(a, "SOUTH", "141101-2");
  Code(b, "SOUTH", "141101-2");
  Code(c, "SOUTH", "141101x2");  // the picked code must not take it as a pattern would
  user.Queue({cad::Answer::EnterKey(), cad::Answer::Pick(a->Handle())});
  SelectSameCode();
  EXPECT_EQ(Gripped(), 2u);
  EXPECT_THAT(Sent(), Contains("(vl-load-com)\r"));
  EXPECT_EQ(Sent().back(), "REDRAW ");
  EXPECT_THAT(Printed(), Contains(HasSubstr("请稍后...")));

  user.Queue(cad::Answer::Typed("141101x2"));
  SelectSameCode();
  EXPECT_EQ(Gripped(), 1u);
}

TEST_F(InspectionTest, SameCodeTypedWithABlankKeepsIt) {
  auto a = Line("jmd"), b = Line("jmd", 20);
  Code(a, "SOUTH", "141101 ");
  Code(b, "SOUTH", "141101");
  user.Queue(cad::Answer::Typed("141101 "));
  SelectSameCode();
  EXPECT_THAT(session->ActiveState()->pickfirst, ElementsAre(cad::handleFromHex(a->Handle())));
}

TEST_F(InspectionTest, SameCodeGripsUpToTheLimitAndHighlightsAbove) {
  for (int n : {kGripLimit, kGripLimit + 1}) {
    for (int i = static_cast<int>(All("AcDbLine").size()); i < n; ++i) Code(Line("jmd", i, 0), "SOUTH", "141101");
    session->ActiveState()->pickfirst.clear();
    session->ActiveState()->highlighted.clear();
    user.Queue(cad::Answer::Typed("141101"));
    SelectSameCode();
    EXPECT_EQ(Gripped(), n == kGripLimit ? static_cast<std::size_t>(n) : 0u) << n;
    EXPECT_EQ(Highlighted(), n == kGripLimit ? 0u : static_cast<std::size_t>(n)) << n;
    EXPECT_EQ(Sent().back(), "REDRAW ");
  }
}

TEST(ExtendedDataList, BlankItemsAndPointsGetNoLine) {
  host::XDataArrays x;
  x.push(1001, "SOUTH");
  x.push(1000, " ");
  x.push(1000, "141101");
  x.push(1010, host::Point3{1, 2, 3});
  x.push(1040, 2.5);
  EXPECT_EQ(ExtendedDataList(x), "[0] SOUTH\r\n[2] 141101\r\n[4] 2.5\r\n");
}

TEST_F(InspectionTest, ViewerShowsEachPickedEntityUntilAPickFails) {
  auto a = Line("jmd");
  host::XDataArrays x;
  x.push(1001, "SOUTH");
  x.push(1000, " ");
  x.push(1000, "141101");
  a->SetXData(x);
  auto b = Line("dlss", 20);
  Code(b, "SOUTH", "164100");
  b->SetXData([] {
    host::XDataArrays y;
    y.push(1001, "SOUTH");
    y.push(1000, "164100");
    y.push(1000, "A");
    y.push(1000, "fourth");
    return y;
  }());
  user.Queue({cad::Answer::Pick(a->Handle()), cad::Answer::Pick(b->Handle()), cad::Answer::EscKey()});
  ShowExtendedData();
  EXPECT_THAT(Boxes(), ElementsAre("属性|图形属性：\r\n[0] SOUTH\r\n[2] 141101\r\n[图层]jmd",
                                   "属性|图形属性：\r\n[0] SOUTH\r\n[1] 164100\r\n[2] A\r\n[3] fourth\r\n[图层]dlss"));
  EXPECT_THAT(Printed(), Contains(HasSubstr("fourth")));
  EXPECT_THAT(Prompts(), ElementsAre("选择实体", "选择实体", "选择实体"));
}

TEST_F(InspectionTest, ViewerStopsAtAnEntityWithoutExtendedData) {
  auto a = Line("jmd");
  auto b = Line("jmd", 20);
  Code(b, "SOUTH", "1");
  user.Queue({cad::Answer::Pick(a->Handle()), cad::Answer::Pick(b->Handle())});
  ShowExtendedData();
  EXPECT_THAT(Printed(), Contains(HasSubstr("无扩展数据!")));
  EXPECT_THAT(Boxes(), IsEmpty());
  EXPECT_EQ(user.Pending(), 1u);
}

TEST_F(InspectionTest, FlagsAtEachKindsReferencePoint) {
  auto pl = OnLayer(ms->AddLightWeightPolyline({500000, 2500000, 500010, 2500005}), "0");
  auto line = ms->AddLine(At(20, 30), At(40, 50));
  auto circle = ms->AddCircle(At(100, 100), 5);
  auto text = ms->AddText("注记", At(200, 210), 3);
  auto arc = ms->AddArc(At(300, 300), 10, 0, 3.14159265358979 / 2);  // box centre (305, 305)
  user.Queue(cad::Answer::HandleSel({pl->Handle(), line->Handle(), circle->Handle(), text->Handle(), arc->Handle()}));
  FlagSelectedEntities();
  const auto flags = Flags();
  ASSERT_EQ(flags.size(), 5u);
  auto flag = [](const host::Point3& p) { return std::vector<double>{p.x, 0, 0, p.x, p.y, 0}; };
  EXPECT_EQ(flags[0], flag(At(0, 0)));
  EXPECT_EQ(flags[1], flag(At(20, 30)));
  EXPECT_EQ(flags[2], flag(At(100, 100)));
  EXPECT_EQ(flags[3], flag(At(200, 210)));
  EXPECT_NEAR(flags[4][0], 500305, 1e-6);
  EXPECT_NEAR(flags[4][4], 2500305, 1e-6);
}

}  // namespace
}  // namespace dravik::drawing_tools
