/*
 * Copies a circle or an arc whole, then clears its handle, owner and application groups.
 */
#include "cad/db/entity_circle.h"

namespace dravik::cad {

std::unique_ptr<Entity> Circle::clone() const {
  auto c = std::make_unique<Circle>(*this);
  c->clearIdentity();
  return c;
}

std::unique_ptr<Entity> Arc::clone() const {
  auto c = std::make_unique<Arc>(*this);
  c->clearIdentity();
  return c;
}

}  // namespace dravik::cad
