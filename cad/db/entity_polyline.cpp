#include "cad/db/entity_polyline.h"

#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad {

std::string_view Polyline::objectName() const {
    if (flags & kIsPolyface) return "AcDbPolyFaceMesh";
    if (flags & kIsMesh) return "AcDbPolygonMesh";
    if (flags & kIs3d) return "AcDb3dPolyline";
    return "AcDb2dPolyline";
}

std::unique_ptr<Entity> Polyline::clone() const {
    auto c = std::make_unique<Polyline>(*this);
    c->clearIdentity();
    for (PolyVertex& v : c->vertices) v.handle = 0;
    c->seqendHandle = 0;
    return c;
}

bool Polyline::loadTag(const Tag& t, LoadContext& c) {
    switch (t.code) {
        case 66: return true;  // "vertices follow": they always do
        case 10: case 20: return true;  // dummy point, always 0
        case 30: elevation = c.real(t); return true;
        case 70: flags = static_cast<std::int16_t>(c.integer(t)); return true;
        case 40: defaultStartWidth = c.real(t); return true;
        case 41: defaultEndWidth = c.real(t); return true;
        case 71: meshM = static_cast<std::int16_t>(c.integer(t)); return true;
        case 72: meshN = static_cast<std::int16_t>(c.integer(t)); return true;
        case 73: smoothM = static_cast<std::int16_t>(c.integer(t)); return true;
        case 74: smoothN = static_cast<std::int16_t>(c.integer(t)); return true;
        case 75: curveType = static_cast<std::int16_t>(c.integer(t)); return true;
        default: return c.point(t, 210, extrusion);
    }
}

void Polyline::exportBody(TagWriter& w) const {
    std::string_view sub = objectName();
    w.writeString(100, sub);
    w.writePoint(10, Point3{0, 0, is3d() ? 0.0 : elevation});
    if (thickness != 0 && hasThickness()) w.writeReal(39, thickness);
    w.writeInt(70, flags);
    if (defaultStartWidth != 0) w.writeReal(40, defaultStartWidth);
    if (defaultEndWidth != 0) w.writeReal(41, defaultEndWidth);
    if (meshM) w.writeInt(71, meshM);
    if (meshN) w.writeInt(72, meshN);
    if (smoothM) w.writeInt(73, smoothM);
    if (smoothN) w.writeInt(74, smoothN);
    if (curveType) w.writeInt(75, curveType);
    w.writeExtrusion(extrusion);
    exportExtras(w, sub);
}

void Polyline::exportFollowers(TagWriter& w) const {
    bool polyface = flags & kIsPolyface;
    const char* vertexSub = (flags & kIsPolyface) ? "AcDbPolyFaceMeshVertex"
                            : (flags & kIsMesh)   ? "AcDbPolygonMeshVertex"
                            : (flags & kIs3d)     ? "AcDb3dPolylineVertex"
                                                  : "AcDb2dVertex";
    for (const PolyVertex& v : vertices) {
        bool face = polyface && (v.flags & 128) && !(v.flags & 64);
        w.writeString(0, "VERTEX");
        w.writeHandle(5, v.handle ? v.handle : spareHandle(w));
        w.writeHandle(330, handle);
        w.writeString(100, "AcDbEntity");
        if (paperSpace) w.writeInt(67, 1);
        w.writeString(8, v.layer);
        writeExtrasOf(w, v.extras, "AcDbEntity");
        writeExtrasOf(w, v.extras, "");
        w.writeString(100, "AcDbVertex");
        writeExtrasOf(w, v.extras, "AcDbVertex");
        if (face) {
            w.writeString(100, "AcDbFaceRecord");
        } else {
            w.writeString(100, vertexSub);
        }
        w.writePoint(10, v.location);
        if (v.startWidth != 0) w.writeReal(40, v.startWidth);
        if (v.endWidth != 0) w.writeReal(41, v.endWidth);
        if (v.bulge != 0) w.writeReal(42, v.bulge);
        w.writeInt(70, v.flags);
        if (v.flags & 2) w.writeReal(50, v.tangent);
        for (int k = 0; k < 4; ++k)
            if (v.faceIndex[k] != 0) w.writeInt(71 + k, v.faceIndex[k]);
        writeExtrasOf(w, v.extras, face ? "AcDbFaceRecord" : vertexSub);
        w.writeXData(v.xdata);
    }
    writeSeqend(w, seqendHandle, handle, seqendLayer, seqendExtras);
}

}  // namespace dravik::cad
