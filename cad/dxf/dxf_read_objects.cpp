// Reading the OBJECTS section.
#include <string>
#include <unordered_map>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/dxf/dxf_objects.h"

namespace dravik::cad {

// --- OBJECTS ---------------------------------------------------------------------

namespace {

// How deep in application groups ("{ACAD_REACTORS" ... "}") the tags after
// a 102 group stand.
int DepthAfter(std::string_view group, int depth) {
  return depth + ((!group.empty() && group.front() == '{') ? 1 : -1);
}

// An object as read: its tags, with the handle and the owner.  The owner
// is the 330 of the common part (after the handle and the application
// groups): a later one is the object's own (a layout's block record, in a
// file that gives no owner).
DxfObject ObjectOf(std::string_view type, const std::vector<Tag>& chunk, LoadContext& ctx) {
  DxfObject o;
  o.type = std::string(type);
  bool common = true;
  int depth = 0;
  for (const Tag& x : chunk) {
    if (x.code == 5 && o.handle == 0) o.handle = ctx.handle(x);
    if (x.code == 102) depth = DepthAfter(x.value, depth);
    if (common && depth == 0 && x.code == 330) {
      o.owner = ctx.handle(x);
      common = false;
    } else if (depth == 0 && x.code != 5 && x.code != 102) {
      common = false;
    }
    o.tags.push_back(ctx.raw(x));
  }
  return o;
}

// The names the root dictionary's dictionaries give the groups and the
// image definitions, by their handles.
struct ObjectNames {
  std::unordered_map<Handle, std::string> groups, images;
};
ObjectNames NamesOfObjects(Drawing& d) {
  ObjectNames names;
  DxfObject* root = d.rootDictionary ? d.object(d.rootDictionary) : nullptr;
  if (!root) return names;
  for (const auto& [n, h] : dictionaryEntries(*root)) {
    DxfObject* dict = d.object(h);
    if (!dict) continue;
    if (n == "ACAD_GROUP")
      for (const auto& [gn, gh] : dictionaryEntries(*dict)) names.groups[gh] = gn;
    if (n == "ACAD_IMAGE_DICT")
      for (const auto& [in, ih] : dictionaryEntries(*dict)) names.images[ih] = in;
  }
  return names;
}

// A GROUP object as the group it is, named `name`.
std::unique_ptr<Group> GroupOf(const DxfObject& o, const std::string& name) {
  auto g = std::make_unique<Group>();
  g->handle = o.handle;
  g->name = Name(name);
  g->unnamed = false;
  int depth = 0;
  XData::Record rec;
  for (const RawTag& x : o.tags) {
    if (x.code == 102) {
      depth = DepthAfter(x.value, depth);
      g->appData.push_back(x);
      continue;
    }
    if (depth > 0) {
      g->appData.push_back(x);
      continue;
    }
    if (x.code >= 1000) {
      // xdata of groups is rare: kept as strings
      if (x.code == 1001) {
        if (!rec.empty()) g->xdata.appendRecord(std::move(rec));
        rec.clear();
      }
      rec.emplace_back(x.code, x.value);
      continue;
    }
    switch (x.code) {
      case 300:
        g->description = x.value;
        break;
      case 70:
        g->unnamed = x.value != "0";
        break;
      case 71:
        g->selectable = x.value != "0";
        break;
      case 340:
        g->entities.push_back(handleFromHex(x.value));
        break;
      default:
        break;
    }
  }
  if (!rec.empty()) g->xdata.appendRecord(std::move(rec));
  return g;
}

// An IMAGEDEF object as the image definition it is, named `name`; its
// reactors are made again when the drawing is saved.
std::unique_ptr<ImageDef> ImageDefOf(const DxfObject& o, const std::string& name, LoadContext& ctx) {
  auto def = std::make_unique<ImageDef>();
  def->handle = o.handle;
  def->name = Name(name);
  int depth = 0;
  for (const RawTag& x : o.tags) {
    if (x.code == 102) {
      depth = DepthAfter(x.value, depth);
      continue;
    }
    if (depth > 0) continue;
    Tag tg{x.code, x.value, 0};
    switch (x.code) {
      case 90:
        def->classVersion = ctx.integer(tg);
        break;
      case 1:
        def->fileName = x.value;
        break;
      case 10:
        def->sizePixels.x = ctx.real(tg);
        break;
      case 20:
        def->sizePixels.y = ctx.real(tg);
        break;
      case 11:
        def->pixelSize.x = ctx.real(tg);
        break;
      case 21:
        def->pixelSize.y = ctx.real(tg);
        break;
      case 280:
        def->loaded = ctx.integer(tg) != 0;
        break;
      case 281:
        def->resolutionUnits = static_cast<std::int16_t>(ctx.integer(tg));
        break;
      default:
        break;
    }
  }
  return def;
}

}  // namespace

void DrawingLoader::loadObjects() {
  Drawing& d = *d_;
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    if (t.code != 0) continue;
    const std::string type(t.value);
    readChunk(chunk_);
    DxfObject o = ObjectOf(type, chunk_, ctx_);
    if (d.objects_.empty() && o.type == "DICTIONARY") d.rootDictionary = o.handle;
    d.objects_.push_back(std::move(o));
  }
  d.objectIndexSize_ = static_cast<std::size_t>(-1);

  // groups and image definitions become typed; their dictionaries give
  // their names
  ObjectNames names = NamesOfObjects(d);
  std::vector<DxfObject> kept;
  kept.reserve(d.objects_.size());
  for (DxfObject& o : d.objects_) {
    if (o.type == "GROUP" && names.groups.count(o.handle))
      d.groups_.push_back(GroupOf(o, names.groups[o.handle]));
    else if (o.type == "IMAGEDEF")
      d.imageDefs_.push_back(
          ImageDefOf(o, names.images.count(o.handle) ? names.images[o.handle] : "IMAGE" + handleToHex(o.handle), ctx_));
    else
      kept.push_back(std::move(o));
  }
  d.objects_ = std::move(kept);
  d.objectIndexSize_ = static_cast<std::size_t>(-1);
}

}  // namespace dravik::cad
