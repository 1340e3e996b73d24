// INSERT (AcDbBlockReference; AcDbMInsertBlock with rows or columns) with
// its attributes.
#pragma once

#include <memory>
#include <vector>

#include "cad/db/entity.h"
#include "cad/db/entity_text.h"

namespace dravik::cad {

class Insert final : public Entity {
 public:
  Insert() : Entity(EntityType::Insert) {}
  Insert(const Insert& o);
  Insert& operator=(const Insert&) = delete;

  std::string_view dxfType() const override { return "INSERT"; }
  std::string_view objectName() const override;
  std::unique_ptr<Entity> clone() const override;

  Name blockName;                              // 2
  Point3 insertion;                            // 10 (OCS)
  double xScale = 1, yScale = 1, zScale = 1;   // 41..43
  double rotation = 0;                         // 50, degrees
  std::int16_t columnCount = 1, rowCount = 1;  // 70, 71
  double columnSpacing = 0, rowSpacing = 0;    // 44, 45
  Point3 extrusion{0, 0, 1};                   // 210
  std::vector<std::unique_ptr<Attrib>> attribs;
  /// The SEQEND after the attributes (when there are any).
  Handle seqendHandle = 0;
  Name seqendLayer = names::zero();
  RawTags seqendExtras;
};

}  // namespace dravik::cad
