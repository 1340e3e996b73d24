// Reading the OBJECTS section.
#include <string>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/dxf/dxf_objects.h"

namespace dravik::cad {

// --- OBJECTS ---------------------------------------------------------------------

void DrawingLoader::loadObjects() {
  Drawing& d = *d_;
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    if (t.code != 0) continue;
    DxfObject o;
    o.type = std::string(t.value);
    readChunk(chunk_);
    // the owner is the 330 of the common part (after the handle and the
    // application groups): a later one is the object's own (a layout's
    // block record, in a file that gives no owner)
    bool common = true;
    int depth = 0;
    for (const Tag& x : chunk_) {
      if (x.code == 5 && o.handle == 0) o.handle = ctx_.handle(x);
      if (x.code == 102) depth += (!x.value.empty() && x.value.front() == '{') ? 1 : -1;
      if (common && depth == 0 && x.code == 330) {
        o.owner = ctx_.handle(x);
        common = false;
      } else if (depth == 0 && x.code != 5 && x.code != 102) {
        common = false;
      }
      o.tags.push_back(ctx_.raw(x));
    }
    if (d.objects_.empty() && o.type == "DICTIONARY") d.rootDictionary = o.handle;
    d.objects_.push_back(std::move(o));
  }
  d.objectIndexSize_ = static_cast<std::size_t>(-1);

  // groups and image definitions become typed; their dictionaries give
  // their names
  std::unordered_map<Handle, std::string> groupNames, imageNames;
  if (DxfObject* root = d.rootDictionary ? d.object(d.rootDictionary) : nullptr) {
    for (const auto& [n, h] : dictionaryEntries(*root)) {
      DxfObject* dict = d.object(h);
      if (!dict) continue;
      if (n == "ACAD_GROUP")
        for (const auto& [gn, gh] : dictionaryEntries(*dict)) groupNames[gh] = gn;
      if (n == "ACAD_IMAGE_DICT")
        for (const auto& [in, ih] : dictionaryEntries(*dict)) imageNames[ih] = in;
    }
  }
  std::vector<DxfObject> kept;
  kept.reserve(d.objects_.size());
  for (DxfObject& o : d.objects_) {
    if (o.type == "GROUP" && groupNames.count(o.handle)) {
      auto g = std::make_unique<Group>();
      g->handle = o.handle;
      g->name = Name(groupNames[o.handle]);
      g->unnamed = false;
      int depth = 0;
      XData::Record rec;
      for (std::size_t i = 0; i < o.tags.size(); ++i) {
        const RawTag& x = o.tags[i];
        if (x.code == 102) {
          depth += (!x.value.empty() && x.value.front() == '{') ? 1 : -1;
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
      d.groups_.push_back(std::move(g));
      continue;
    }
    if (o.type == "IMAGEDEF") {
      auto def = std::make_unique<ImageDef>();
      def->handle = o.handle;
      def->name = Name(imageNames.count(o.handle) ? imageNames[o.handle] : "IMAGE" + handleToHex(o.handle));
      int depth = 0;
      for (const RawTag& x : o.tags) {
        if (x.code == 102) {
          depth += (!x.value.empty() && x.value.front() == '{') ? 1 : -1;
          continue;
        }
        if (depth > 0) continue;  // reactors are rebuilt when saving
        Tag tg{x.code, x.value, 0};
        switch (x.code) {
          case 90:
            def->classVersion = ctx_.integer(tg);
            break;
          case 1:
            def->fileName = x.value;
            break;
          case 10:
            def->sizePixels.x = ctx_.real(tg);
            break;
          case 20:
            def->sizePixels.y = ctx_.real(tg);
            break;
          case 11:
            def->pixelSize.x = ctx_.real(tg);
            break;
          case 21:
            def->pixelSize.y = ctx_.real(tg);
            break;
          case 280:
            def->loaded = ctx_.integer(tg) != 0;
            break;
          case 281:
            def->resolutionUnits = static_cast<std::int16_t>(ctx_.integer(tg));
            break;
          default:
            break;
        }
      }
      d.imageDefs_.push_back(std::move(def));
      continue;
    }
    kept.push_back(std::move(o));
  }
  d.objects_ = std::move(kept);
  d.objectIndexSize_ = static_cast<std::size_t>(-1);
}

}  // namespace dravik::cad
