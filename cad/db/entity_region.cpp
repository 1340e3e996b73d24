#include "cad/db/entity_region.h"

#include "cad/dxf/dxf_entity_io.h"
#include "cad/geom/region_sat.h"

namespace dravik::cad {

std::unique_ptr<Entity> Region::clone() const {
    auto c = std::make_unique<Region>(*this);
    c->clearIdentity();
    return c;
}

bool Region::loadTag(const Tag& t, LoadContext& c) {
    acis.push_back(c.raw(t));
    return true;
}

void Region::loadDone(LoadContext&) {
    // faces may already have come from our own xdata record (see the
    // reader); otherwise try the ACIS text
    if (faces.empty()) geometryKnown = facesFromSat(acis, faces, elevation);
}

void Region::exportBody(TagWriter& w) const {
    w.writeString(100, "AcDbModelerGeometry");
    if (!acis.empty() && !facesChanged) {
        w.writeRawTags(acis);
    } else {
        writeSatForFaces(w, faces, elevation);
    }
    exportExtras(w, "AcDbModelerGeometry");
}

}  // namespace dravik::cad
