/*
 * Makes entities from DXF type names by searching one constant table; creation and the
 * modelled-type test read the same rows, so a new row serves both.
 */
#include "cad/db/entity_factory.h"

#include "cad/db/entities.h"

namespace dravik::cad {

namespace {

using Maker = std::unique_ptr<Entity> (*)();

// Gives a class a plain function that fits Maker; T must be default-constructible, while the rows
// that pass a flag use lambdas.
template <class T>
std::unique_ptr<Entity> make() {
  return std::make_unique<T>();
}

struct Registration {
  std::string_view type;
  Maker make;
};

// One row per modelled type; a name may appear once.
constexpr Registration kRegistry[] = {
    {"LINE", &make<Line>},
    {"LWPOLYLINE", &make<LwPolyline>},
    {"POLYLINE", &make<Polyline>},
    {"CIRCLE", &make<Circle>},
    {"ARC", &make<Arc>},
    {"TEXT", &make<Text>},
    {"POINT", &make<PointEntity>},
    {"INSERT", &make<Insert>},
    {"SOLID", &make<Solid>},
    {"HATCH", &make<Hatch>},
    {"IMAGE", [] { return std::unique_ptr<Entity>(std::make_unique<Image>(false)); }},
    {"WIPEOUT", [] { return std::unique_ptr<Entity>(std::make_unique<Image>(true)); }},
    {"REGION", &make<Region>},
    {"ATTRIB", [] { return std::unique_ptr<Entity>(std::make_unique<Attrib>(false)); }},
    {"ATTDEF", [] { return std::unique_ptr<Entity>(std::make_unique<Attrib>(true)); }},
};

// Compares each pair of names while compiling; a second row of the same name would never be
// reached, since createEntity() stops at the first match.
constexpr bool uniqueRegistry() {
  constexpr std::size_t n = sizeof kRegistry / sizeof kRegistry[0];
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (kRegistry[i].type == kRegistry[j].type) return false;
  return true;
}
static_assert(uniqueRegistry(), "an entity type is registered twice");

}  // namespace

// Names match exactly, case included: "line" misses the "LINE" row and becomes a RawEntity holding
// its own copy of the name.
std::unique_ptr<Entity> createEntity(std::string_view type) {
  for (const Registration& r : kRegistry)
    if (r.type == type) return r.make();
  return std::make_unique<RawEntity>(std::string(type));
}

bool isModelledType(std::string_view type) {
  for (const Registration& r : kRegistry)
    if (r.type == type) return true;
  return false;
}

}  // namespace dravik::cad
