// The clip to an outer line among the parcels that border it.
#include <gtest/gtest.h>

#include "parcel_geometry/parcel_geometry_testutil.h"
#include "parcel_geometry/region_commands.h"

namespace dravik::parcel_geometry {
namespace {

using cad::Answer;
using testing::GeosCheck;
using testing::kPlaces;
using testing::Moved;
using testing::Overlay;
using testing::ParcelTest;
using testing::Place;
using testing::V;

// A village boundary with its neighbours: parcels outside that share part
// of an edge, a whole edge or only a corner stay as they were; a parcel
// inside along an edge is kept whole, one across the line cut back.  The
// edges run aslant, so that corners on them are where the edge passes,
// rounded as coordinates are.
class NeighboursTest : public ParcelTest, public ::testing::WithParamInterface<Place> {};

TEST_P(NeighboursTest, NoParcelOutsideTheOuterLineIsTouched) {
  const Place& at = GetParam();
  const std::vector<V> outerLine = Moved({{0, 0}, {83.17, 31.9}, {121.4, 97.35}, {40.2, 151.6}, {-37.7, 88.05}}, at);
  doc->Layers().Add("外围线");
  auto outer = Parcel(outerLine, "外围线");
  auto along = [&](int k, double t) {
    const V& a = outerLine[static_cast<std::size_t>(k)];
    const V& b = outerLine[static_cast<std::size_t>(k + 1) % outerLine.size()];
    return V{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  };
  auto off = [](V p, double dx, double dy) { return V{p.x + dx, p.y + dy}; };
  // Edge 0 runs to the north-east: outside lies to the south-east.
  const std::vector<std::pair<const char*, std::vector<V>>> outside = {
      {"part of an edge", {along(0, 0.2), off(along(0, 0.2), 4, -9), off(along(0, 0.7), 4, -9), along(0, 0.7)}},
      {"a whole edge", {along(1, 0), off(along(1, 0), 9, -2), off(along(1, 1), 9, -2), along(1, 1), along(1, 0.5)}},
      {"a corner", {along(2, 0), off(along(2, 0), 5, 5), off(along(2, 0), 0, 9)}},
  };
  host::Entities kept;
  std::vector<std::vector<double>> coordinates;
  for (const auto& [what, ring] : outside) {
    kept.push_back(Parcel(ring));
    coordinates.push_back(kept.back()->Coordinates());
  }
  const std::vector<V> insideRing = {along(3, 0.3), along(3, 0.6), off(along(3, 0.6), 6, -8),
                                     off(along(3, 0.3), 6, -8)};
  auto inside = Parcel(insideRing);
  Record(inside, {"141101", "I"});
  const std::vector<V> acrossRing = {off(along(4, 0.5), -6, -6), off(along(4, 0.5), 6, -6), off(along(4, 0.5), 6, 6),
                                     off(along(4, 0.5), -6, 6)};
  auto across = Parcel(acrossRing);
  Record(across, {"141101", "X"});
  const auto before = Handles();
  user.Queue(Answer::Pick(outer->Handle()));
  ClipParcelsToOuterLine();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    ASSERT_FALSE(Gone(kept[i])) << outside[i].first;
    EXPECT_EQ(Fresh(kept[i])->Coordinates(), coordinates[i]) << outside[i].first;
  }
  EXPECT_TRUE(All("AcDbRegion").empty());
  const auto made = NewPolylines(before);
  ASSERT_EQ(made.size(), 2u);
  for (const auto& r : made) {
    const bool isInside = RecordOf(r).back() == "I";
    ExpectOracle({isInside ? insideRing : acrossRing, outerLine}, Overlay::Intersection, {r});
    if (isInside) EXPECT_NEAR(r->Area(), GeosCheck({insideRing}, Overlay::Union, {}).area, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, NeighboursTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dravik::parcel_geometry
