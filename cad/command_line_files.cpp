// Drawing files written and read by commands: -WBLOCK, -INSERT of a file,
// and the document's Export and Import.
#include <algorithm>
#include <unordered_set>

#include "cad/command_line.h"
#include "cad/dxf_io.h"
#include "cad/entities.h"

namespace dravik::cad {

std::unique_ptr<Drawing> ExtractDrawing(const Drawing& src, const std::vector<Handle>& keep, Point3 base) {
  // A copy through DXF keeps everything the database holds; then every
  // entity that was not asked for goes.
  std::unique_ptr<Drawing> out = readDxfString(writeDxfString(src));
  const std::unordered_set<Handle> wanted(keep.begin(), keep.end());
  std::vector<Entity*> drop;
  for (Entity& e : out->modelSpace())
    if (!wanted.count(e.handle)) drop.push_back(&e);
  for (Entity& e : out->paperSpace()) drop.push_back(&e);
  for (Entity* e : drop) out->erase(*e);
  out->header().set("$INSBASE", VarValue(base), 10);
  return out;
}

void MergeDefinitions(Drawing& dst, const Drawing& src) {
  for (const auto& l : src.layers())
    if (!dst.layers().find(l->name.str())) {
      Layer& nl = dst.addLayer(l->name.str());
      nl.color = l->color;
      nl.off = l->off;
      nl.flags = l->flags;
      nl.linetype = l->linetype;
      nl.lineweight = l->lineweight;
    }
  for (const auto& lt : src.linetypes())
    if (!dst.linetypes().find(lt->name.str())) {
      Linetype& n = dst.addLinetype(lt->name.str());
      n.description = lt->description;
      n.patternLength = lt->patternLength;
      n.dashes = lt->dashes;
      n.pattern = lt->pattern;
    }
  for (const auto& st : src.textStyles())
    if (!dst.textStyles().find(st->name.str())) {
      TextStyle& n = dst.addTextStyle(st->name.str());
      n.font = st->font;
      n.bigFont = st->bigFont;
      n.fixedHeight = st->fixedHeight;
      n.widthFactor = st->widthFactor;
      n.oblique = st->oblique;
    }
  for (const auto& a : src.appIds()) dst.registerApp(a->name.str());
  for (const auto& b : src.blocks()) {
    if (b->isLayout() || dst.blocks().find(b->name.str())) continue;
    BlockDef& nb = dst.addBlock(b->name.str(), b->base);
    nb.blockFlags = b->blockFlags;
    for (const auto& e : b->entities)
      if (!e->erased()) dst.addToBlock(nb, e->clone());
  }
}

}  // namespace dravik::cad
