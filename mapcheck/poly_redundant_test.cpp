#include "mapcheck/poly_redundant.h"

#include <gtest/gtest.h>

#include "mapcheck/poly_testutil.h"

namespace dravik::mapcheck {
namespace {

class RedundantPointTest : public PolyCheckTest {};

TEST_F(RedundantPointTest, OnlyTwoVertexStubsUnderThreeMillimetresGo) {
  auto stub = Lw("0", {100, 100, 100.002, 100.001});
  auto wide = Lw("0", {0, 0, 0.003, 0});     // not less than 0.003 in x
  auto three = Lw("0", {5, 5, 5, 5, 5, 5});  // three vertices are never examined
  auto old = Old2d("0", {7, 7, 7, 7});       // old-style: never examined
  auto line = Lw("0", {9, 9, 19, 9});
  WillSelect({stub, wide, three, old, line});

  RedundantPointDeletion();

  EXPECT_TRUE(stub->Erased());
  for (const auto& kept : {wide, three, old, line}) EXPECT_FALSE(kept->Erased());
  EXPECT_EQ(user.Transcript().back(), "共处理:1个");
  // The view shows 10 units about the deleted stub's first vertex.
  EXPECT_DOUBLE_EQ(ViewCenter().x, kX + 100);
  EXPECT_DOUBLE_EQ(ViewCenter().y, kY + 100);
  EXPECT_DOUBLE_EQ(ViewHeight(), 20);
}

TEST_F(RedundantPointTest, ViewStaysOnTheLastDeletion) {
  auto first = Lw("0", {0, 0, 0.001, 0.001});
  auto last = Lw("0", {300, 400, 300, 400.002});
  WillSelect({first, last});

  RedundantPointDeletion();

  EXPECT_EQ(user.Transcript().back(), "共处理:2个");
  EXPECT_DOUBLE_EQ(ViewCenter().x, kX + 300);
  EXPECT_DOUBLE_EQ(ViewCenter().y, kY + 400);
}

TEST_F(RedundantPointTest, NothingSelectedLeavesTheViewAndCountsZero) {
  const auto centre = ViewCenter();
  user.Queue(cad::Answer::EscKey());
  RedundantPointDeletion();
  EXPECT_EQ(user.Transcript().back(), "共处理:0个");
  EXPECT_EQ(ViewCenter().x, centre.x);
  EXPECT_EQ(ViewCenter().y, centre.y);
}

TEST_F(RedundantPointTest, StubOnALockedLayerStaysAndIsNotCounted) {
  auto layer = doc->Layers().Add("jmd");
  auto stub = Lw("0", {0, 0, 0.001, 0});
  stub->SetLayer("jmd");
  layer->SetLock(true);
  WillSelect({stub});

  RedundantPointDeletion();

  EXPECT_FALSE(stub->Erased());
  EXPECT_EQ(user.Transcript().back(), "共处理:0个");
}

}  // namespace
}  // namespace dravik::mapcheck
