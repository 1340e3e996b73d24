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

// --- the common properties ---------------------------------------------------

namespace {

// The common part's marker, under which an entity keeps the tags of that
// part it does not model (the DXF layer's entityCommonPart()).
constexpr std::string_view kCommonMarker = "AcDbEntity";

// Proxy graphics (their size, 92 or 160, and their data, 310): a picture of
// the entity that holds them.
bool IsPicture(int code) { return code == 92 || code == 160 || code == 310; }

bool IsCommonMarker(const RawTag& t) { return t.code == 100 && equalsNoCase(t.value, kCommonMarker); }

// The common part's kept tags among `tags` (its runs under the common
// marker), pictures apart.
RawTags KeptCommon(const RawTags& tags) {
  RawTags out;
  bool in = false;
  for (const RawTag& t : tags) {
    if (t.code == 100)
      in = IsCommonMarker(t);
    else if (in && !IsPicture(t.code))
      out.push_back(t);
  }
  return out;
}

// `tags` with the common part's kept tags (pictures apart) replaced by
// `kept`: at the end of the part's first run, or in a run of their own
// before all others (a kept kind's last marker names it), with the
// part's marker unless the tags have none (an R12 file's: each is
// written where its code belongs).
RawTags WithKeptCommon(const RawTags& tags, const RawTags& kept) {
  RawTags out;
  out.reserve(tags.size() + kept.size() + 1);
  bool in = false, placed = false;
  auto place = [&] {
    out.insert(out.end(), kept.begin(), kept.end());
    placed = true;
  };
  if (std::none_of(tags.begin(), tags.end(), IsCommonMarker) && !kept.empty()) {
    if (tags.empty() || tags.front().code == 100) out.push_back({100, std::string(kCommonMarker)});
    place();
  }
  for (const RawTag& t : tags) {
    if (t.code == 100) {
      if (in && !placed) place();
      in = IsCommonMarker(t);
    } else if (in && !IsPicture(t.code)) {
      continue;
    }
    out.push_back(t);
  }
  if (in && !placed) place();
  return out;
}

}  // namespace

CommonProperties Entity::commonProperties() const {
  CommonProperties p{
      .layer = layer,
      .linetype = linetype,
      .color = color,
      .lineweight = lineweight,
      .trueColor = trueColor,
      .colorName = colorName,
      .linetypeScale = linetypeScale,
      .invisible = invisible,
      .thickness = std::nullopt,
      .kept = KeptCommon(type_ == EntityType::Other ? static_cast<const RawEntity&>(*this).tags : extras.tags())};
  if (hasThickness()) p.thickness = thickness;
  return p;
}

void Entity::setCommonProperties(const CommonProperties& p) {
  layer = p.layer;
  linetype = p.linetype;
  color = p.color;
  lineweight = p.lineweight;
  trueColor = p.trueColor;
  colorName = p.colorName;
  linetypeScale = p.linetypeScale;
  invisible = p.invisible;
  if (p.thickness && hasThickness()) thickness = *p.thickness;
  if (type_ == EntityType::Other) {
    RawTags& tags = static_cast<RawEntity&>(*this).tags;
    tags = WithKeptCommon(tags, p.kept);
  } else if (!p.kept.empty() || !extras.empty()) {
    extras = WithKeptCommon(extras, p.kept);
  }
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
