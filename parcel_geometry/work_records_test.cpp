#include "parcel_geometry/work_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "parcel_geometry/parcel_commands_testutil.h"
#include "parcel_geometry/registration.h"
#include "shell/commands.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;

class WorkRecordsTest : public testing::ParcelDrawingTest {
 protected:
  host::EntityPtr Point(double x, const std::string& layer, int items) {
    doc->Layers().Add(layer);
    auto p = doc->ModelSpace()->AddPoint({x, 0, 0});
    p->SetLayer(layer);
    if (items > 0) {
      host::XDataArrays xd;
      xd.push(1001, std::string("SOUTH"));
      for (int i = 1; i <= items; ++i)
        xd.push(i == 3 ? 1040 : 1000, i == 3 ? host::Variant{3.0} : host::Variant{"v" + std::to_string(i)});
      p->SetXData(xd);
    }
    return p;
  }
};

TEST_F(WorkRecordsTest, NamesAreWrittenTrimmedIntoTheirItem) {
  auto a = Point(0, "工作记录", 4), b = Point(1, "今后界址点", 4), shortRec = Point(2, "工作记录", 3);
  auto elsewhere = Point(3, "0", 4);
  user.Queue({Answer::HandleSel({a->Handle(), b->Handle(), shortRec->Handle(), elsewhere->Handle()}),
              Answer::Typed("  张 三  ")});
  BoundaryPointerRecord();
  EXPECT_EQ(Item(a, 4), "张 三");
  EXPECT_EQ(Item(b, 4), "张 三");
  EXPECT_EQ(Item(a, 3), "3");  // the other items stay
  EXPECT_EQ(Item(shortRec, 4), "<missing>");
  EXPECT_EQ(Item(elsewhere, 4), "v4");

  user.Queue({Answer::HandleSel({shortRec->Handle()}), Answer::Typed("李四")});
  SurveyorRecord();
  EXPECT_EQ(Item(shortRec, 3), "李四");
  EXPECT_EQ(shortRec->GetXData("SOUTH").types[3], 1000);  // the item becomes a string
}

TEST_F(WorkRecordsTest, EscOrEnterAtTheNameWritesNothing) {
  auto a = Point(0, "工作记录", 4);
  for (Answer answer : {Answer::EscKey(), Answer::EnterKey(), Answer::Typed("   ")}) {
    user.Queue({Answer::HandleSel({a->Handle()}), answer});
    BoundaryPointerRecord();
    EXPECT_EQ(Item(a, 4), "v4");
    user.Queue({Answer::HandleSel({a->Handle()}), answer});
    SurveyorRecord();
    EXPECT_EQ(Item(a, 3), "3");
  }
}

TEST_F(WorkRecordsTest, PickedEntitiesGoToTheSwitchedOffLayer) {
  auto line = doc->ModelSpace()->AddLine({0, 0, 0}, {10, 0, 0});
  auto text = doc->ModelSpace()->AddText("x", {0, 5, 0}, 1);
  user.Queue({Answer::Pick(line->Handle()), Answer::Pick(text->Handle()), Answer::EscKey()});
  WorkRecordPoints();
  EXPECT_FALSE(doc->Layers().Item("工作记录")->LayerOn());
  for (const auto& e : {line, text}) {
    EXPECT_EQ(e->Layer(), "工作记录");
    EXPECT_EQ(e->Color(), 7);
  }
}

TEST(ParcelGeometryRegistration, EveryCommandRunsByItsName) {
  auto& commands = shell::CommandRegistry::Instance();
  const char* names[] = {"MaiFrm_Command29",     "MaiFrm_Command27",          "MaiFrm_Command23",
                         "MaiFrm_Command28",     "FCK_JingJiSheMianJiTongJi", "FCK_DianBaiZhuJiZDH",
                         "MaiFrm_ZhiJieRenJiLu", "MaiFrm_DiaoChaRenJiLu",     "MaiFrm_GongZuoJiLuDian"};
  // registered once a process, whichever test of this program registers first
  RegisterParcelGeometryCommands();
  for (const char* n : names) EXPECT_TRUE(commands.Has(n)) << n;
}

}  // namespace
}  // namespace dravik::parcel_geometry
