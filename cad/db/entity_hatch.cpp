#include "cad/db/entity_hatch.h"

namespace dravik::cad {

std::unique_ptr<Entity> Hatch::clone() const {
  auto c = std::make_unique<Hatch>(*this);
  c->clearIdentity();
  for (HatchPath& p : c->paths) p.sourceBoundaries.clear();  // the copy is not associative
  c->associative = false;
  return c;
}

}  // namespace dravik::cad
