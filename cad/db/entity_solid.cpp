#include "cad/db/entity_solid.h"

namespace dravik::cad {

std::unique_ptr<Entity> Solid::clone() const {
  auto c = std::make_unique<Solid>(*this);
  c->clearIdentity();
  return c;
}

}  // namespace dravik::cad
