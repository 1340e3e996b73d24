#include "cad/db/entity_point.h"

#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad {

std::unique_ptr<Entity> PointEntity::clone() const {
    auto c = std::make_unique<PointEntity>(*this);
    c->clearIdentity();
    return c;
}

bool PointEntity::loadTag(const Tag& t, LoadContext& c) {
    if (t.code == 50) {
        xAxisAngle = c.real(t);
        return true;
    }
    return c.point(t, 10, location) || c.point(t, 210, extrusion);
}

void PointEntity::exportBody(TagWriter& w) const {
    w.writeString(100, "AcDbPoint");
    w.writePoint(10, location);
    if (thickness != 0) w.writeReal(39, thickness);
    w.writeExtrusion(extrusion);
    if (xAxisAngle != 0) w.writeReal(50, xAxisAngle);
    exportExtras(w, "AcDbPoint");
}

}  // namespace dravik::cad
