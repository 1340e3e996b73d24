#include "cad/db/entity.h"

#include <algorithm>

#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

Entity::~Entity() = default;

void writeExtrasOf(TagWriter& w, const RawTags& extras, std::string_view subclass) {
    if (extras.empty()) return;
    bool in = subclass.empty();  // "": the run before any marker (R12 files)
    for (const RawTag& t : extras) {
        if (t.code == 100) {
            in = equalsNoCase(t.value, subclass);
            continue;
        }
        if (in) w.writeRaw(t);
    }
}

void Entity::exportExtras(TagWriter& w, std::string_view subclass) const { writeExtrasOf(w, extras, subclass); }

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
    {"MTEXT", "AcDbMText"},       {"ELLIPSE", "AcDbEllipse"},     {"SPLINE", "AcDbSpline"},
    {"3DFACE", "AcDbFace"},       {"TRACE", "AcDbTrace"},         {"SHAPE", "AcDbShape"},
    {"VIEWPORT", "AcDbViewport"}, {"LEADER", "AcDbLeader"},       {"MLINE", "AcDbMline"},
    {"RAY", "AcDbRay"},           {"XLINE", "AcDbXline"},         {"TOLERANCE", "AcDbFcf"},
    {"3DSOLID", "AcDb3dSolid"},   {"BODY", "AcDbBody"},           {"OLE2FRAME", "AcDbOle2Frame"},
    {"MLEADER", "AcDbMLeader"},   {"MULTILEADER", "AcDbMLeader"}, {"ATTDEF", "AcDbAttributeDefinition"},
    {"ATTRIB", "AcDbAttribute"},  {"SEQEND", "AcDbSequenceEnd"},  {"VERTEX", "AcDbVertex"},
    {"ACAD_TABLE", "AcDbTable"},  {"MESH", "AcDbSubDMesh"},       {"SURFACE", "AcDbSurface"},
    {"UNDERLAY", "AcDbUnderlayReference"}, {"PDFUNDERLAY", "AcDbPdfReference"},
    {"DWFUNDERLAY", "AcDbDwfReference"},   {"DGNUNDERLAY", "AcDbDgnReference"},
    {"HELIX", "AcDbHelix"},       {"LIGHT", "AcDbLight"},         {"SUN", "AcDbSun"},
    {"ARC_DIMENSION", "AcDbArcDimension"}, {"SECTION", "AcDbSection"},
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

bool RawEntity::loadTag(const Tag& tag, LoadContext& ctx) {
    tags.push_back(ctx.raw(tag));
    return true;
}

namespace {
// Subclass markers for kinds read from R12 files (which have none) when
// they are written to a newer release.
const char* r12Marker(std::string_view type) {
    if (type == "3DFACE") return "AcDbFace";
    if (type == "TRACE") return "AcDbTrace";
    if (type == "SHAPE") return "AcDbShape";
    if (type == "VIEWPORT") return "AcDbViewport";
    return nullptr;
}

bool dimensionBaseCode(int c) {
    switch (c) {
        case 2: case 3: case 10: case 20: case 30: case 11: case 21: case 31: case 12: case 22: case 32:
        case 70: case 1: case 53: case 51: case 71: case 72: case 41: case 42: case 210: case 220: case 230:
            return true;
        default:
            return false;
    }
}

const char* dimensionMarker(int dimtype) {
    switch (dimtype & 7) {
        case 0: return "AcDbRotatedDimension";
        case 1: return "AcDbAlignedDimension";
        case 2: return "AcDb2LineAngularDimension";
        case 3: return "AcDbDiametricDimension";
        case 4: return "AcDbRadialDimension";
        case 5: return "AcDb3PointAngularDimension";
        case 6: return "AcDbOrdinateDimension";
        default: return "AcDbAlignedDimension";
    }
}
}  // namespace

void RawEntity::exportBody(TagWriter& w) const {
    bool hasMarker = std::any_of(tags.begin(), tags.end(), [](const RawTag& t) { return t.code == 100; });
    if (hasMarker) {
        w.writeRawTags(tags);
        return;
    }
    if (type_ == "DIMENSION") {
        int dimtype = 0;
        for (const RawTag& t : tags)
            if (t.code == 70) dimtype = std::atoi(t.value.c_str());
        w.writeString(100, "AcDbDimension");
        for (const RawTag& t : tags)
            if (dimensionBaseCode(t.code)) w.writeRaw(t);
        if ((dimtype & 7) <= 1) w.writeString(100, "AcDbAlignedDimension");
        if ((dimtype & 7) == 0) w.writeString(100, "AcDbRotatedDimension");
        else if ((dimtype & 7) > 1) w.writeString(100, dimensionMarker(dimtype));
        for (const RawTag& t : tags)
            if (!dimensionBaseCode(t.code)) w.writeRaw(t);
        return;
    }
    if (const char* m = r12Marker(type_)) w.writeString(100, m);
    w.writeRawTags(tags);
}

void RawEntity::exportFollowers(TagWriter& w) const {
    for (const auto& f : followers) writeEntity(w, *f, handle);
}

}  // namespace dravik::cad
