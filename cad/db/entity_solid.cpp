#include "cad/db/entity_solid.h"

#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad {

std::unique_ptr<Entity> Solid::clone() const {
    auto c = std::make_unique<Solid>(*this);
    c->clearIdentity();
    return c;
}

bool Solid::loadTag(const Tag& t, LoadContext& c) {
    int code = t.code;
    if (code >= 10 && code <= 13) { corners[code - 10].x = c.real(t); return true; }
    if (code >= 20 && code <= 23) { corners[code - 20].y = c.real(t); return true; }
    if (code >= 30 && code <= 33) { corners[code - 30].z = c.real(t); return true; }
    return c.point(t, 210, extrusion);
}

void Solid::exportBody(TagWriter& w) const {
    w.writeString(100, "AcDbTrace");
    for (int i = 0; i < 4; ++i) w.writePoint(10 + i, corners[i]);
    if (thickness != 0) w.writeReal(39, thickness);
    w.writeExtrusion(extrusion);
    exportExtras(w, "AcDbTrace");
}

}  // namespace dravik::cad
