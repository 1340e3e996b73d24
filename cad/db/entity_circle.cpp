#include "cad/db/entity_circle.h"

#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad {

namespace {
bool loadCircleTag(const Tag& t, LoadContext& c, Point3& center, double& radius, Point3& extrusion) {
    if (t.code == 40) {
        radius = c.real(t);
        return true;
    }
    return c.point(t, 10, center) || c.point(t, 210, extrusion);
}
}  // namespace

std::unique_ptr<Entity> Circle::clone() const {
    auto c = std::make_unique<Circle>(*this);
    c->clearIdentity();
    return c;
}

bool Circle::loadTag(const Tag& t, LoadContext& c) { return loadCircleTag(t, c, center, radius, extrusion); }

void Circle::exportBody(TagWriter& w) const {
    w.writeString(100, "AcDbCircle");
    if (thickness != 0) w.writeReal(39, thickness);
    w.writePoint(10, center);
    w.writeReal(40, radius);
    w.writeExtrusion(extrusion);
    exportExtras(w, "AcDbCircle");
}

std::unique_ptr<Entity> Arc::clone() const {
    auto c = std::make_unique<Arc>(*this);
    c->clearIdentity();
    return c;
}

bool Arc::loadTag(const Tag& t, LoadContext& c) {
    if (t.code == 50) { startAngle = c.real(t); return true; }
    if (t.code == 51) { endAngle = c.real(t); return true; }
    return loadCircleTag(t, c, center, radius, extrusion);
}

void Arc::exportBody(TagWriter& w) const {
    w.writeString(100, "AcDbCircle");
    if (thickness != 0) w.writeReal(39, thickness);
    w.writePoint(10, center);
    w.writeReal(40, radius);
    w.writeExtrusion(extrusion);
    exportExtras(w, "AcDbCircle");
    w.writeString(100, "AcDbArc");
    w.writeReal(50, startAngle);
    w.writeReal(51, endAngle);
    exportExtras(w, "AcDbArc");
}

}  // namespace dravik::cad
