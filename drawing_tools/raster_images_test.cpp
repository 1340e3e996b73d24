// Image order, detaching, layer erasing, frames, clipping and alignment.
#include "drawing_tools/raster_images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "cad/db/entity_image.h"
#include "drawing_tools/drawing_tools_testutil.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class RasterTest : public DrawingToolsTest {
 protected:
  host::EntityPtr Image(const std::string& file, double dx, double dy) {
    WriteImage(file);
    return ms->AddRaster(file, At(dx, dy), 100, 0);
  }
};

TEST_F(RasterTest, ImagesGoBehindEverything) {
  auto line = Line("0");
  auto a = Image("D:\\img\\a.png", 0, 0);
  auto b = Image("D:\\img\\b.png", 200, 0);
  ImagesToBack();
  EXPECT_THAT(Sent(), ElementsAre("DRAWorder\rP\r\rB\r"));
  EXPECT_LT(Rank(a), Rank(line));
  EXPECT_LT(Rank(b), Rank(line));
}

TEST_F(RasterTest, NoImagesNothingSent) {
  Line("0");
  ImagesToBack();
  ImagesMouseDown(1);
  ImagesMouseDown(4);
  EXPECT_THAT(Sent(), IsEmpty());
}

TEST(DistinctNames, EachNameOnceInFirstOrder) {
  EXPECT_THAT(DistinctNames({"b", "a", "b", "c", "a"}), ElementsAre("b", "a", "c"));
}

TEST_F(RasterTest, DetachSendsEachNameOnce) {
  auto a1 = Image("D:\\img\\2354.00-543.00.png", 0, 0);
  ms->AddRaster("D:\\img\\2354.00-543.00.png", At(300, 0), 100, 0);
  Image("D:\\img\\b.png", 200, 0);
  EXPECT_EQ(a1->Name(), "2354.00-543.00");
  ImagesMouseDown(1);
  EXPECT_THAT(Sent(), ElementsAre("-image\rd\r2354`.00`-543`.00\r", "-image\rd\rb\r"));
  EXPECT_EQ(CountOf("AcDbRasterImage"), 0);
}

// An image name is the drawing's text: one starting with "(" is an answer,
// never a LISP expression, and a blank stays inside it.
TEST_F(RasterTest, DetachTakesANameWithAParenthesisAsText) {
  auto a = Image("D:\\img\\(setq zz 1) a.png", 0, 0);
  EXPECT_EQ(a->Name(), "(setq zz 1) a");
  ImagesMouseDown(1);
  EXPECT_THAT(Sent(), ElementsAre("-image\rd\r\"(setq zz 1) a\"\r"));
  EXPECT_EQ(CountOf("AcDbRasterImage"), 0);  // the answer reached the prompt
}

TEST_F(RasterTest, RightButtonErasesPickedLayersUntilAPickFails) {
  auto a = Line("a.b");
  auto a2 = Line("a.b", 50);
  auto other = Line("a-b", 100);  // would match a.b read as a pattern
  auto z = Line("0", 150);
  user.Queue({cad::Answer::Pick(a->Handle()), cad::Answer::Pick(z->Handle()), cad::Answer::EnterKey()});
  ImagesMouseDown(2);
  EXPECT_EQ(Fresh(a), nullptr);
  EXPECT_EQ(Fresh(a2), nullptr);
  EXPECT_EQ(Fresh(z), nullptr);
  EXPECT_NE(Fresh(other), nullptr);
  EXPECT_THAT(Prompts(), ElementsAre("选择图层:", "选择图层:", "选择图层:"));
  EXPECT_THAT(Printed(), Contains(HasSubstr("指定图层删除成功")));
}

TEST_F(RasterTest, ImageFrameLeavesTheQuestionToTheUser) {
  user.Queue(cad::Answer::Typed("0"));
  ImageFrameSetting();
  EXPECT_THAT(Sent(), ElementsAre("IMAGEFRAME\r"));
  EXPECT_EQ(session->ActiveState()->imageFrame, 0);
}

TEST(ClipOutline, VerticesThenTheFirstAgainAndAnEmptyAnswer) {
  EXPECT_EQ(ClipOutline("AcDbPolyline", {0, 0, 10, 0, 10, 10, 0, 10}), "0,0\r10,0\r10,10\r0,10\r0,0\r\r");
  EXPECT_EQ(ClipOutline("AcDb2dPolyline", {500000.5, 2500000.25, 3, 500010, 2500000, 3, 500010, 2500010, 3}),
            "500000.5,2500000.25\r500010,2500000\r500010,2500010\r500000.5,2500000.25\r\r");
  EXPECT_EQ(ClipOutline("AcDbLine", {0, 0, 0, 1, 1, 0}), std::nullopt);
  EXPECT_EQ(ClipOutline("AcDbPolyline", {}), std::nullopt);
}

TEST_F(RasterTest, ClipSendsTheImageAndTheOutline) {
  auto image = Image("D:\\img\\a.png", 0, 0);
  const auto a = At(10, 5), b = At(60, 5), c = At(60, 30);
  auto outline =
      OnLayer(ms->AddLightWeightPolyline({a.x, a.y, b.x, b.y, c.x, c.y}), "0");  // open: the first vertex closes it
  user.Queue({cad::Answer::Pick(image->Handle()), cad::Answer::Pick(outline->Handle())});
  ClipImageToPolyline();
  EXPECT_THAT(Sent(), ElementsAre("_imageclip\r(handent \"" + image->Handle() + "\")\rNEW\rP\r" +
                                  "500010,2500005\r500060,2500005\r500060,2500030\r500010,2500005\r\r"));
  auto* img = static_cast<cad::Image*>(cad::EntityOf(Fresh(image)));
  ASSERT_NE(img, nullptr);
  EXPECT_TRUE(img->clipping);
  EXPECT_EQ(img->boundary().size(), 3u);
}

TEST_F(RasterTest, ClipSendsNothingWithoutAPolylineOrAfterACancel) {
  auto image = Image("D:\\img\\a.png", 0, 0);
  auto line = Line("0");
  user.Queue({cad::Answer::Pick(image->Handle()), cad::Answer::Pick(line->Handle()),  // not a polyline
              cad::Answer::EscKey(),                                                  // no image
              cad::Answer::Pick(image->Handle()), cad::Answer::EnterKey()});          // no outline
  ClipImageToPolyline();
  ClipImageToPolyline();
  ClipImageToPolyline();
  EXPECT_THAT(Sent(), IsEmpty());
}

class AlignTest : public DrawingToolsTest {
 protected:
  void SetUp() override {
    DrawingToolsTest::SetUp();
    doc->SetVariable("osmode", std::int32_t{33});
    line = ms->AddLine(At(0, 0), At(10, 0));
  }
  void Run(std::initializer_list<cad::Answer> points) {
    user.Queue(cad::Answer::Pick(line->Handle()));
    for (const auto& p : points) user.Queue(p);
    AlignImageByTwoPoints();
  }
  static void ExpectNear(const host::Point3& got, const host::Point3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-6);
    EXPECT_NEAR(got.y, want.y, 1e-6);
  }
  int Osmode() const { return static_cast<int>(host::VarToDouble(doc->GetVariable("osmode"))); }
  host::EntityPtr line;
};

TEST_F(AlignTest, TwoPairsOfPointsMoveTurnAndScale) {
  struct Case {
    host::Point3 q1, q2;
    host::Point3 start, end;
  } cases[] = {
      {At(100, 100), At(100, 120), At(100, 100), At(100, 120)},  // turned +90°, twice as long
      {At(0, 0), At(10, 0), At(0, 0), At(10, 0)},                // targets on the image points: unchanged
      {At(50, 0), At(40, 0), At(50, 0), At(40, 0)},              // opposite direction: turned by 180°
  };
  for (const auto& c : cases) {
    line->SetStartPoint(At(0, 0));
    line->SetEndPoint(At(10, 0));
    Run({cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(10, 0)), cad::Answer::AtPoint(c.q1),
         cad::Answer::AtPoint(c.q2)});
    ExpectNear(Fresh(line)->StartPoint(), c.start);
    ExpectNear(Fresh(line)->EndPoint(), c.end);
    EXPECT_EQ(Osmode(), 33);  // the user's snaps come back
  }
  EXPECT_THAT(Prompts(), Contains("第二点移至:"));
  EXPECT_THAT(Printed(), Contains(HasSubstr("重要提示----->选择图片的两点应尽可能靠近界线的位置")));
}

TEST_F(AlignTest, CoincidingImagePointsMoveAndTurnWithoutScaling) {
  Run({cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(5, 5)),
       cad::Answer::AtPoint(At(5, 25))});
  ExpectNear(Fresh(line)->StartPoint(), At(5, 5));
  EXPECT_NEAR(Fresh(line)->Length(), 10, 1e-9);
}

TEST_F(AlignTest, ACancelledPointLeavesTheEntityAndTheUsersSnaps) {
  Run({cad::Answer::AtPoint(At(0, 0)), cad::Answer::AtPoint(At(10, 0)), cad::Answer::AtPoint(At(100, 100)),
       cad::Answer::EscKey()});
  ExpectNear(Fresh(line)->StartPoint(), At(0, 0));
  ExpectNear(Fresh(line)->EndPoint(), At(10, 0));
  EXPECT_EQ(Osmode(), 33);
}

}  // namespace
}  // namespace dravik::drawing_tools
