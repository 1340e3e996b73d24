#include "cad/entity_point.h"

#include "cad/dxf_entity_io.h"

namespace dravik::cad {

std::unique_ptr<Entity> PointEntity::clone() const {
    auto c = std::make_unique<PointEntity>(*this);
    c->clearIdentity();
    return c;
}

bool PointEntity::loadTag(const Tag& t, LoadContext& c) {
    switch (t.code) {
        case 10: location.x = c.real(t); return true;
        case 20: location.y = c.real(t); return true;
        case 30: location.z = c.real(t); return true;
        case 50: xAxisAngle = c.real(t); return true;
        case 210: extrusion.x = c.real(t); return true;
        case 220: extrusion.y = c.real(t); return true;
        case 230: extrusion.z = c.real(t); return true;
        default: return false;
    }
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
