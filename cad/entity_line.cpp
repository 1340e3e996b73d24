#include "cad/entity_line.h"

#include "cad/dxf_entity_io.h"

namespace dravik::cad {

std::unique_ptr<Entity> Line::clone() const {
    auto c = std::make_unique<Line>(*this);
    c->clearIdentity();
    return c;
}

bool Line::loadTag(const Tag& t, LoadContext& c) {
    switch (t.code) {
        case 10: start.x = c.real(t); return true;
        case 20: start.y = c.real(t); return true;
        case 30: start.z = c.real(t); return true;
        case 11: end.x = c.real(t); return true;
        case 21: end.y = c.real(t); return true;
        case 31: end.z = c.real(t); return true;
        case 210: extrusion.x = c.real(t); return true;
        case 220: extrusion.y = c.real(t); return true;
        case 230: extrusion.z = c.real(t); return true;
        default: return false;
    }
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
