// Writing the kinds kept as their tags, the vertices of a POLYLINE, and the
// small pieces every entity's writing shares.
#include <algorithm>
#include <cstdlib>

#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/entity_bodies.h"
#include "cad/dxf/subclass_table.h"

namespace dravik::cad {

// Hands out the seed and moves it on: with 500 the calls give 500, 501 and so on. A seed of 0
// stays 0 and yields 0.
Handle spareHandle(TagWriter& w) { return w.spareSeed ? w.spareSeed++ : 0; }

// The extras are one flat list in which each 100 tag opens a run. This writes the runs whose
// marker matches the subclass, ignoring case, without the marker, which the caller has written.
// From {a, 100 X, b, 100 Y, c}, "X" writes b and "" writes a.
void writeExtrasOf(TagWriter& w, const RawTags& extras, std::string_view subclass) {
  if (extras.empty()) return;
  bool in = subclass.empty();  // "": the run before any marker (R12 files)
  for (auto t = extras.begin(); t != extras.end(); ++t) {
    // an embedded object ends the entity: the rest is its, markers
    // included, after the part it follows
    if (t->code == 101) {
      // The inner loop runs to the end, and the return after it keeps the outer loop from stepping
      // past the end.
      if (in)
        for (; t != extras.end(); ++t) w.writeRaw(*t);
      return;
    }
    if (t->code == 100) {
      in = equalsNoCase(t->value, subclass);
      continue;
    }
    if (in) w.writeRaw(*t);
  }
}

// Closes both the vertices of a POLYLINE and the attributes of an INSERT; the owner is the handle
// of that entity.
void writeSeqend(TagWriter& w, Handle handle, Handle owner, const Name& layer, const RawTags& extras) {
  w.writeString(0, "SEQEND");
  w.writeHandle(5, handle ? handle : spareHandle(w));
  w.writeHandle(330, owner);
  w.writeString(100, entityCommonPart().marker);
  w.writeString(8, layer);
  w.writeRawTags(extras);
}

void writeRawEntityBody(TagWriter& w, const RawEntity& e) { writeChained(w, e.dxfType(), e.tags, &entityCommonPart()); }

void writeVertices(TagWriter& w, const Polyline& p) {
  bool polyface = p.flags & Polyline::kIsPolyface;
  // The tests are ranked: with several bits set, polyface wins over mesh, and mesh over 3-D.
  const char* vertexSub = (p.flags & Polyline::kIsPolyface) ? "AcDbPolyFaceMeshVertex"
                          : (p.flags & Polyline::kIsMesh)   ? "AcDbPolygonMeshVertex"
                          : (p.flags & Polyline::kIs3d)     ? "AcDb3dPolylineVertex"
                                                            : "AcDb2dVertex";
  for (const PolyVertex& v : p.vertices) {
    // In a polyface mesh, bit 128 without 64 marks a face record. Flags 128 give a face, 192 (128
    // + 64) a vertex with a location.
    bool face = polyface && (v.flags & 128) && !(v.flags & 64);
    w.writeString(0, "VERTEX");
    w.writeHandle(5, v.handle ? v.handle : spareHandle(w));
    w.writeHandle(330, p.handle);
    w.writeString(100, entityCommonPart().marker);
    if (p.paperSpace) w.writeInt(67, 1);
    w.writeString(8, v.layer);
    // Both runs must be out before the next marker, or they would be read as part of AcDbVertex.
    writeExtrasOf(w, v.extras, entityCommonPart().marker);
    writeExtrasOf(w, v.extras, "");
    w.writeString(100, "AcDbVertex");
    writeExtrasOf(w, v.extras, "AcDbVertex");
    w.writeString(100, face ? "AcDbFaceRecord" : vertexSub);
    w.writePoint(10, v.location);
    if (v.startWidth != 0) w.writeReal(40, v.startWidth);
    if (v.endWidth != 0) w.writeReal(41, v.endWidth);
    if (v.bulge != 0) w.writeReal(42, v.bulge);
    w.writeInt(70, v.flags);
    if (v.flags & 2) w.writeReal(50, v.tangent);
    // The four indices go to codes 71 to 74, those equal to 0 left out.
    for (int k = 0; k < 4; ++k)
      if (v.faceIndex[k] != 0) w.writeInt(71 + k, v.faceIndex[k]);
    writeExtrasOf(w, v.extras, face ? "AcDbFaceRecord" : vertexSub);
    w.writeXData(v.xdata);
  }
  writeSeqend(w, p.seqendHandle, p.handle, p.seqendLayer, p.seqendExtras);
}

// --- the outline record of regions ------------------------------------------------

extern const char* const kRegionXDataApp = "DRAVIK_REGION";

// Matches the choice in writeBody: the outline goes along when the solid text is made from the
// faces, not when the stored text is written back.
bool regionNeedsOutline(const Entity& e) {
  if (e.type() != EntityType::Region) return false;
  auto& r = static_cast<const Region&>(e);
  return r.geometryKnown && !r.faces.empty() && (r.acis.empty() || r.facesChanged);
}

// Layout: the elevation as 1040, then for each ring a 1070 (0 opens a face with its outer ring, 1
// a hole of that face) and a 1010 per vertex with the bulge in Z.
void writeEntityOutline(TagWriter& w, const Entity& e) {
  if (!regionNeedsOutline(e)) return;
  auto& r = static_cast<const Region&>(e);
  w.writeString(1001, kRegionXDataApp);
  w.writeReal(1040, r.elevation);
  for (const RegionFace& f : r.faces) {
    w.writeInt(1070, 0);
    for (const BulgeVertex& v : f.outer) w.writePoint(1010, Point3{v.p.x, v.p.y, v.bulge});
    for (const Ring& h : f.holes) {
      w.writeInt(1070, 1);
      for (const BulgeVertex& v : h) w.writePoint(1010, Point3{v.p.x, v.p.y, v.bulge});
    }
  }
}

void takeRegionOutline(Region& rg) {
  const std::optional<XData::Record> rec = rg.xdata.find(kRegionXDataApp);
  if (!rec) return;
  std::vector<RegionFace> faces;
  RegionFace* face = nullptr;
  Ring* ring = nullptr;
  for (const XItem& it : *rec) {
    if (it.code == 1070) {
      // Any kind but 0 is a hole of the current face. One that comes before a face is ignored, and
      // its points too, as ring is still null.
      int kind = clampToInt(it.number());
      if (kind == 0) {
        faces.emplace_back();
        // Taken anew after each emplace_back, since growth of the vector may move its elements.
        face = &faces.back();
        ring = &face->outer;
      } else if (face) {
        face->holes.emplace_back();
        ring = &face->holes.back();
      }
    } else if (it.code == 1010 && ring) {
      Point3 p = std::get<Point3>(it.value);
      ring->push_back({{p.x, p.y}, p.z});
    } else if (it.code == 1040) {
      rg.elevation = it.number();
    }
  }
  rg.faces = std::move(faces);
  rg.geometryKnown = true;
  // Removed once read, or writing would give the record twice: from the xdata and from
  // writeEntityOutline.
  rg.xdata.remove(kRegionXDataApp);
}

}  // namespace dravik::cad
