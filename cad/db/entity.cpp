#include "cad/db/entity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dravik::cad {

Entity::~Entity() = default;

bool IsLineweight(int lw) {
  return lw == kLineweightByLayer || lw == kLineweightByBlock || lw == kLineweightDefault ||
         std::binary_search(kLineweights.begin(), kLineweights.end(), lw);
}

std::optional<std::int16_t> NearestLineweight(double mm) {
  // Compared in micrometres: a width typed halfway (0.325) is then
  // halfway, whatever binary fraction the typed decimal became.
  const double um = std::round(mm * 1000);
  if (!(um >= 0 && um <= kLineweights.back() * 10)) return std::nullopt;
  const long at = std::lround(um);
  std::int16_t best = kLineweights.front();
  for (std::int16_t w : kLineweights)
    if (std::abs(w * 10L - at) <= std::abs(best * 10L - at)) best = w;  // the later of two as near: the heavier
  return best;
}

// --- RawEntity --------------------------------------------------------------

namespace {

// ObjectNames of kinds whose DXF tags carry no subclass marker (R12
// files) or whose last marker is not the name the automation interface
// reports.
struct KnownName {
  const char* dxf;
  const char* objectName;
};
constexpr KnownName kKnownNames[] = {
    {"MTEXT", "AcDbMText"},
    {"ELLIPSE", "AcDbEllipse"},
    {"SPLINE", "AcDbSpline"},
    {"3DFACE", "AcDbFace"},
    {"TRACE", "AcDbTrace"},
    {"SHAPE", "AcDbShape"},
    {"VIEWPORT", "AcDbViewport"},
    {"LEADER", "AcDbLeader"},
    {"MLINE", "AcDbMline"},
    {"RAY", "AcDbRay"},
    {"XLINE", "AcDbXline"},
    {"TOLERANCE", "AcDbFcf"},
    {"3DSOLID", "AcDb3dSolid"},
    {"BODY", "AcDbBody"},
    {"OLE2FRAME", "AcDbOle2Frame"},
    {"MLEADER", "AcDbMLeader"},
    {"MULTILEADER", "AcDbMLeader"},
    {"ATTDEF", "AcDbAttributeDefinition"},
    {"ATTRIB", "AcDbAttribute"},
    {"SEQEND", "AcDbSequenceEnd"},
    {"VERTEX", "AcDbVertex"},
    {"ACAD_TABLE", "AcDbTable"},
    {"MESH", "AcDbSubDMesh"},
    {"SURFACE", "AcDbSurface"},
    {"UNDERLAY", "AcDbUnderlayReference"},
    {"PDFUNDERLAY", "AcDbPdfReference"},
    {"DWFUNDERLAY", "AcDbDwfReference"},
    {"DGNUNDERLAY", "AcDbDgnReference"},
    {"HELIX", "AcDbHelix"},
    {"LIGHT", "AcDbLight"},
    {"SUN", "AcDbSun"},
    {"ARC_DIMENSION", "AcDbArcDimension"},
    {"SECTION", "AcDbSection"},
};

}  // namespace

std::string_view RawEntity::objectName() const {
  // DIMENSION and other kinds with several subclasses: the last marker
  // names the kind ("AcDbRotatedDimension", "AcDbAlignedDimension" ...).
  std::string_view last;
  for (const RawTag& t : tags)
    if (t.code == 100) last = t.value;
  if (type_ == "DIMENSION" && !last.empty()) return last;
  for (const KnownName& k : kKnownNames)
    if (type_ == k.dxf) return k.objectName;
  if (!last.empty()) return last;
  if (type_ == "DIMENSION") return "AcDbDimension";
  return type_;
}

std::unique_ptr<Entity> RawEntity::clone() const {
  auto c = std::make_unique<RawEntity>(type_);
  c->Entity::operator=(*this);
  c->tags = tags;
  for (const auto& f : followers) c->followers.push_back(f->clone());
  c->clearIdentity();
  return c;
}

bool RawEntity::hasThickness() const { return false; }  // kept among the raw tags

}  // namespace dravik::cad
