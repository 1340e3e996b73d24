// Drawing files written and read by commands: -WBLOCK, -INSERT of a file,
// and the document's Export and Import.
#include "cad/host/drawing_files.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_io.h"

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
      Layer& nl = dst.layers().edit(dst.addLayer(l->name.str()));
      nl.color = l->color;
      nl.trueColor = l->trueColor;
      nl.off = l->off;
      nl.flags = l->flags;
      nl.linetype = l->linetype;
      nl.lineweight = l->lineweight;
    }
  for (const auto& lt : src.linetypes())
    if (!dst.linetypes().find(lt->name.str())) {
      Linetype& n = dst.linetypes().edit(dst.addLinetype(lt->name.str()));
      n.description = lt->description;
      n.patternLength = lt->patternLength;
      n.dashes = lt->dashes;
      n.pattern = lt->pattern;
    }
  for (const auto& st : src.textStyles())
    if (!dst.textStyles().find(st->name.str())) {
      TextStyle& n = dst.textStyles().edit(dst.addTextStyle(st->name.str()));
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

namespace {
// The drawing file of a block in the folders the CAD searches.
std::optional<std::filesystem::path> FindBlockFile(const std::vector<std::filesystem::path>& folders,
                                                   const std::string& name) {
  // File names compare without regard to case, as on the system the
  // drawings come from.
  const std::string wanted = upperAscii(name + ".dwg");
  for (const std::filesystem::path& dir : folders) {
    std::error_code ec;
    const std::filesystem::path exact = dir / (name + ".dwg");
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (upperAscii(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}
}  // namespace

BlockDef* BlockOrBlockFile(DocState& doc, const std::string& name, const std::vector<std::filesystem::path>& folders) {
  Drawing& db = doc.db();
  if (BlockDef* b = db.blocks().find(name)) return b->isLayout() ? nullptr : b;
  // Only a plain block name can name a file of the search folders.
  if (name.empty() || name.find_first_of("/\\:*?\"<>|") != std::string::npos) return nullptr;
  const auto path = FindBlockFile(folders, name);
  if (!path) return nullptr;
  std::unique_ptr<Drawing> file;
  try {
    file = readDxfFile(path->string());
  } catch (const std::exception&) {
    return nullptr;
  }
  Point3 base{};
  const VarValue insBase = file->header().get("$INSBASE");
  if (auto* p = std::get_if<Point3>(&insBase)) base = *p;
  MergeDefinitions(db, *file);
  BlockDef& block = db.addBlock(name, base);
  for (const Entity& e : file->modelSpace()) db.addToBlock(block, e.clone());
  return &block;
}

}  // namespace dravik::cad
