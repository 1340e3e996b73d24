#include "cad/db/entity_insert.h"

#include "cad/dxf/dxf_entity_io.h"

namespace dravik::cad {

Insert::Insert(const Insert& o)
    : Entity(o), blockName(o.blockName), insertion(o.insertion), xScale(o.xScale), yScale(o.yScale),
      zScale(o.zScale), rotation(o.rotation), columnCount(o.columnCount), rowCount(o.rowCount),
      columnSpacing(o.columnSpacing), rowSpacing(o.rowSpacing), extrusion(o.extrusion), seqendHandle(o.seqendHandle),
      seqendLayer(o.seqendLayer), seqendExtras(o.seqendExtras) {
    for (const auto& a : o.attribs) attribs.push_back(std::make_unique<Attrib>(*a));
}

std::string_view Insert::objectName() const {
    return (columnCount > 1 || rowCount > 1) ? "AcDbMInsertBlock" : "AcDbBlockReference";
}

std::unique_ptr<Entity> Insert::clone() const {
    auto c = std::make_unique<Insert>(*this);
    c->clearIdentity();
    c->seqendHandle = 0;
    for (auto& a : c->attribs) {
        a->handle = 0;
        a->owner = 0;
        a->appData.clear();
    }
    return c;
}

bool Insert::loadTag(const Tag& t, LoadContext& c) {
    switch (t.code) {
        case 66: return true;  // attributes follow: they are read as they come
        case 2: blockName = c.name(t); return true;
        case 41: xScale = c.real(t); return true;
        case 42: yScale = c.real(t); return true;
        case 43: zScale = c.real(t); return true;
        case 50: rotation = c.real(t); return true;
        case 70: columnCount = static_cast<std::int16_t>(c.integer(t)); return true;
        case 71: rowCount = static_cast<std::int16_t>(c.integer(t)); return true;
        case 44: columnSpacing = c.real(t); return true;
        case 45: rowSpacing = c.real(t); return true;
        default: return c.point(t, 10, insertion) || c.point(t, 210, extrusion);
    }
}

void Insert::exportBody(TagWriter& w) const {
    std::string_view sub = objectName();
    w.writeString(100, sub);
    if (!attribs.empty()) w.writeInt(66, 1);
    w.writeString(2, blockName);
    w.writePoint(10, insertion);
    if (xScale != 1) w.writeReal(41, xScale);
    if (yScale != 1) w.writeReal(42, yScale);
    if (zScale != 1) w.writeReal(43, zScale);
    if (rotation != 0) w.writeReal(50, rotation);
    if (columnCount != 1) w.writeInt(70, columnCount);
    if (rowCount != 1) w.writeInt(71, rowCount);
    if (columnSpacing != 0) w.writeReal(44, columnSpacing);
    if (rowSpacing != 0) w.writeReal(45, rowSpacing);
    w.writeExtrusion(extrusion);
    exportExtras(w, "AcDbBlockReference");
    exportExtras(w, "AcDbMInsertBlock");
}

void Insert::exportFollowers(TagWriter& w) const {
    if (attribs.empty()) return;
    for (const auto& a : attribs) writeEntity(w, *a, handle);
    writeSeqend(w, seqendHandle, handle, seqendLayer, seqendExtras);
}

}  // namespace dravik::cad
