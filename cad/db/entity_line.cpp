#include "cad/db/entity_line.h"

#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad {

std::unique_ptr<Entity> Line::clone() const {
    auto c = std::make_unique<Line>(*this);
    c->clearIdentity();
    return c;
}

bool Line::loadTag(const Tag& t, LoadContext& c) {
    return c.point(t, 10, start) || c.point(t, 11, end) || c.point(t, 210, extrusion);
}

void Line::exportBody(TagWriter& w) const {
    w.writeString(100, "AcDbLine");
    if (thickness != 0) w.writeReal(39, thickness);
    w.writePoint(10, start);
    w.writePoint(11, end);
    w.writeExtrusion(extrusion);
    exportExtras(w, "AcDbLine");
}

}  // namespace dravik::cad
