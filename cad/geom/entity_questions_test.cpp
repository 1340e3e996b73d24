// The questions asked of an entity's type, against what the geometry does
// with an entity of each type: a type said to be a curve has a length, one
// said to enclose an area has one, what can be offset or exploded gives
// pieces, and nothing else does.
#include <gtest/gtest.h>

#include <memory>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/geom/explode.h"
#include "cad/geom/measure.h"
#include "cad/geom/offset.h"

namespace dravik::cad {
namespace {

constexpr EntityType kAllTypes[] = {
    EntityType::Line,  EntityType::LwPolyline, EntityType::Polyline, EntityType::Circle, EntityType::Arc,
    EntityType::Text,  EntityType::Point,      EntityType::Insert,   EntityType::Solid,  EntityType::Hatch,
    EntityType::Image, EntityType::Wipeout,    EntityType::Region,   EntityType::Attrib, EntityType::Other};

// A 10 x 10 square of whatever the type can make of it.
std::unique_ptr<Entity> Sample(EntityType t) {
  switch (t) {
    case EntityType::Line:
      return std::make_unique<Line>(Point3{0, 0, 0}, Point3{10, 0, 0});
    case EntityType::LwPolyline: {
      auto p = std::make_unique<LwPolyline>();
      p->points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
      p->closed = true;
      return p;
    }
    case EntityType::Polyline: {
      auto p = std::make_unique<Polyline>();
      for (Point3 q : {Point3{0, 0, 0}, Point3{10, 0, 0}, Point3{10, 10, 0}, Point3{0, 10, 0}}) {
        PolyVertex v;
        v.location = q;
        p->vertices.push_back(v);
      }
      p->setClosed(true);
      return p;
    }
    case EntityType::Circle:
      return std::make_unique<Circle>(Point3{5, 5, 0}, 5);
    case EntityType::Arc:
      return std::make_unique<Arc>(Point3{5, 5, 0}, 5, 0, 90);
    case EntityType::Text:
    case EntityType::Attrib: {
      auto text = t == EntityType::Text ? std::make_unique<Text>() : std::make_unique<Attrib>();
      text->text = "10";
      text->height = 10;
      return text;
    }
    case EntityType::Point:
      return std::make_unique<PointEntity>(Point3{5, 5, 0});
    case EntityType::Insert: {
      auto ins = std::make_unique<Insert>();
      ins->blockName = "SQUARE";
      return ins;
    }
    case EntityType::Solid: {
      auto s = std::make_unique<Solid>();
      s->corners[1] = {10, 0, 0};
      s->corners[2] = {0, 10, 0};
      s->corners[3] = {10, 10, 0};
      return s;
    }
    case EntityType::Hatch: {
      auto h = std::make_unique<Hatch>();
      HatchPath path;
      path.flags = 1 | 2;
      path.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
      h->paths.push_back(path);
      return h;
    }
    case EntityType::Image:
    case EntityType::Wipeout: {
      auto img = std::make_unique<Image>(t == EntityType::Wipeout);
      img->size = {10, 10};
      return img;
    }
    case EntityType::Region: {
      auto r = std::make_unique<Region>();
      r->faces.push_back({{{{0, 0}}, {{10, 0}}, {{10, 10}}, {{0, 10}}}, {}});
      return r;
    }
    case EntityType::Other:
      return std::make_unique<RawEntity>("ELLIPSE");
  }
  return nullptr;
}

TEST(EntityQuestions, EachAnswerIsWhatTheGeometryDoesWithTheType) {
  Drawing d;
  BlockDef& square = d.addBlock("SQUARE");
  d.addToBlock(square, Sample(EntityType::LwPolyline));
  for (EntityType t : kAllTypes) {
    SCOPED_TRACE(static_cast<int>(t));
    const std::unique_ptr<Entity> e = Sample(t);
    ASSERT_EQ(e->type(), t);
    EXPECT_EQ(IsCurve(t), length(*e) > 0);
    EXPECT_EQ(EnclosesArea(t), area(*e) > 0);
    EXPECT_EQ(CanOffset(t), !offset(*e, 1).empty());
    EXPECT_EQ(CanExplode(t), !explode(*e, d).empty());
    EXPECT_EQ(IsText(t), dynamic_cast<const Text*>(e.get()) != nullptr);
    EXPECT_EQ(IsImage(t), dynamic_cast<const Image*>(e.get()) != nullptr);
    // The host's Length and Area are the geometry's, for fewer types.
    EXPECT_TRUE(!HasLengthProperty(t) || IsCurve(t));
    EXPECT_TRUE(!HasAreaProperty(t) || EnclosesArea(t));
    // What joins, closes, turns into a polyline or bounds a hatch is a curve.
    EXPECT_TRUE(!(CanJoin(t) || CanBoundHatch(t)) || IsCurve(t));
    EXPECT_TRUE(!(IsClosable(t) || BecomesPolyline(t)) || CanJoin(t));
    EXPECT_FALSE(BecomesPolyline(t) && IsClosable(t));
  }
}

}  // namespace
}  // namespace dravik::cad
