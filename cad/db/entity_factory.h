// The registry of modelled DXF entity types: maps a type name to the class
// that models it; every other name gets a RawEntity.
#pragma once

#include <memory>
#include <string_view>

#include "cad/db/entity.h"

namespace dravik::cad {

/// A new, empty entity of the DXF type (RawEntity for unmodelled types).
std::unique_ptr<Entity> createEntity(std::string_view dxfType);
/// True when the type has its own class.
bool isModelledType(std::string_view dxfType);

}  // namespace dravik::cad
