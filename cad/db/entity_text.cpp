#include "cad/db/entity_text.h"

#include "cad/dxf/dxf_entity_io.h"
#include "cad/geom/text_extents.h"

namespace dravik::cad {

namespace {
// Alignment number -> (horizontal, vertical); see entity_text.h.
constexpr std::int16_t kAlignTable[15][2] = {
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},  // Left .. Fit (baseline)
    {0, 3}, {1, 3}, {2, 3},                          // Top
    {0, 2}, {1, 2}, {2, 2},                          // Middle
    {0, 1}, {1, 1}, {2, 1},                          // Bottom
};
}  // namespace

int Text::alignment() const {
    auto h = static_cast<std::int16_t>(halign);
    auto v = static_cast<std::int16_t>(valign);
    if (v == 0 || h >= 3) return h;  // Aligned, Middle, Fit ignore the vertical code
    for (int a = 6; a < 15; ++a)
        if (kAlignTable[a][0] == h && kAlignTable[a][1] == v) return a;
    return h;
}

bool Text::setAlignment(int a) {
    if (a < 0 || a > 14) return false;
    halign = static_cast<TextHAlign>(kAlignTable[a][0]);
    valign = static_cast<TextVAlign>(kAlignTable[a][1]);
    return true;
}

std::unique_ptr<Entity> Text::clone() const {
    auto c = std::make_unique<Text>(*this);
    c->clearIdentity();
    return c;
}

bool Text::loadTextTag(const Tag& t, LoadContext& c) {
    switch (t.code) {
        case 1: text = c.text(t); return true;
        case 40: height = c.real(t); return true;
        case 41: widthFactor = c.real(t); return true;
        case 50: rotation = c.real(t); return true;
        case 51: oblique = c.real(t); return true;
        case 7: style = c.name(t); return true;
        case 71: generation = static_cast<std::int16_t>(c.integer(t)); return true;
        case 72: halign = static_cast<TextHAlign>(c.integer(t)); return true;
        case 73: valign = static_cast<TextVAlign>(c.integer(t)); return true;
        default: return c.point(t, 10, insertion) || c.point(t, 11, alignPoint) || c.point(t, 210, extrusion);
    }
}

bool Text::loadTag(const Tag& t, LoadContext& c) { return loadTextTag(t, c); }

void Text::exportText(TagWriter& w, bool withAlignedPointFirst) const {
    w.writeString(100, "AcDbText");
    if (thickness != 0) w.writeReal(39, thickness);
    w.writePoint(10, insertion);
    w.writeReal(40, height);
    w.writeString(1, text);
    if (rotation != 0) w.writeReal(50, rotation);
    if (widthFactor != 1) w.writeReal(41, widthFactor);
    if (oblique != 0) w.writeReal(51, oblique);
    if (!(style == Name("Standard"))) w.writeString(7, style);
    if (generation != 0) w.writeInt(71, generation);
    if (halign != TextHAlign::Left) w.writeInt(72, static_cast<int>(halign));
    if (usesAlignPoint()) w.writePoint(11, alignPoint);
    w.writeExtrusion(extrusion);
    exportExtras(w, "AcDbText");
    (void)withAlignedPointFirst;
}

void Text::exportBody(TagWriter& w) const {
    exportText(w, false);
    w.writeString(100, "AcDbText");
    if (valign != TextVAlign::Baseline) w.writeInt(73, static_cast<int>(valign));
}

std::unique_ptr<Entity> Attrib::clone() const {
    auto c = std::make_unique<Attrib>(*this);
    c->clearIdentity();
    return c;
}

bool Attrib::loadTag(const Tag& t, LoadContext& c) {
    bool attributePart = c.subclass.empty() || c.subclass == "AcDbAttribute" ||
                         c.subclass == "AcDbAttributeDefinition";
    if (attributePart) {
        switch (t.code) {
            case 2: tag = c.text(t); return true;
            case 3: prompt = c.text(t); return true;
            case 70: attFlags = static_cast<std::int16_t>(c.integer(t)); return true;
            case 73: fieldLength = static_cast<std::int16_t>(c.integer(t)); return true;
            case 74: valign = static_cast<TextVAlign>(c.integer(t)); return true;
            case 280:
                // the first 280 (before the tag) is the version, the second
                // the lock flag; R12 files have neither
                if (!tag.empty()) lockPosition = c.integer(t) != 0;
                return true;
            default: break;
        }
        if (!c.subclass.empty() && t.code != 1 && t.code != 7 && !(t.code >= 10 && t.code <= 51) &&
            t.code != 71 && t.code != 72 && !(t.code >= 210 && t.code <= 230))
            return false;
    }
    return loadTextTag(t, c);
}

void Attrib::exportBody(TagWriter& w) const {
    // One AcDbText subclass, then the attribute's (or definition's) own:
    // other readers take the vertical alignment from its 74.
    exportText(w, false);
    std::string_view sub = definition_ ? "AcDbAttributeDefinition" : "AcDbAttribute";
    w.writeString(100, sub);
    if (w.version >= 1024) w.writeInt(280, 0);
    if (definition_) w.writeString(3, prompt);
    w.writeString(2, tag);
    w.writeInt(70, attFlags);
    if (fieldLength != 0) w.writeInt(73, fieldLength);
    if (valign != TextVAlign::Baseline) w.writeInt(74, static_cast<int>(valign));
    if (w.version >= 1024 && lockPosition) w.writeInt(280, 1);
    exportExtras(w, sub);
}

// Some writers give the alignment point twice (or no insertion point): a
// centred or right-aligned text would then stand off by half its width or
// height wherever its insertion point is read, as commands read it.
void Text::loadDone(LoadContext&) {
    if (!usesAlignPoint() || halign == TextHAlign::Aligned || halign == TextHAlign::Fit || text.empty()) return;
    const bool none = insertion.x == 0 && insertion.y == 0 && insertion.z == 0;
    const bool same = insertion.x == alignPoint.x && insertion.y == alignPoint.y;
    if (none || same) insertion = alignedTextInsertion(*this);
}

}  // namespace dravik::cad
