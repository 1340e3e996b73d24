#include "cad/db/entity_region.h"

namespace dravik::cad {

std::unique_ptr<Entity> Region::clone() const {
  auto c = std::make_unique<Region>(*this);
  c->clearIdentity();
  return c;
}

}  // namespace dravik::cad
