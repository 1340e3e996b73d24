// Writing a drawing as DXF text.
//
// Sections in the order DXF readers expect: HEADER, CLASSES, TABLES
// (VPORT, LTYPE, LAYER, STYLE, VIEW, UCS, APPID, DIMSTYLE, BLOCK_RECORD),
// BLOCKS, ENTITIES, OBJECTS (root dictionary first), then the sections kept
// verbatim, then EOF.  The header is written last into its own buffer so
// that $HANDSEED can count handles given out while writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <thread>
#include <unordered_set>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"
#include "cad/db/threads.h"
#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/dxf_objects.h"
#include "cad/dxf/dxf_tags.h"
#include "cad/dxf/entity_bodies.h"
#include "cad/dxf/record_tables.h"
#include "cad/dxf/subclass_table.h"
#include "platform/run_stop.h"
#include "platform/text_file.h"

namespace dravik::cad {

// --- the drawing writer ----------------------------------------------------------------

namespace {
std::string codepageOf(const Drawing& d) { return d.header().getString("$DWGCODEPAGE", "ANSI_1252"); }
int versionOf(const Drawing& d, const WriteOptions& opt) {
  int v = acVersionNumber(opt.version.empty() ? d.dxfVersion() : opt.version);
  if (v < 1015) v = 1024;
  return v > 1032 ? 1032 : v;
}
}  // namespace

class DrawingWriter {
 public:
  DrawingWriter(const Drawing& d, const WriteOptions& opt);

  /// What every writing changes in the drawing first (see prepareDxfWrite).
  void prepare();
  /// Writes the whole file; `prepared`: prepare() was called and the
  /// drawing has not changed since, so the writing only reads it.
  void write(TextTagWriter& out, bool prepared = false);
  /// Model space's entities are written by someone else (writeDxfInParts).
  void leaveModelSpace() { modelSpace_ = false; }

 private:
  void writeClasses(TagWriter& w);
  void writeTables(TagWriter& w);
  template <class T, class F>
  void writeTable(TagWriter& w, std::string_view name, const T& t, F writeRecord);
  void writeRecordStart(TagWriter& w, std::string_view type, const RecordView& r, Handle owner, bool dim);
  bool withCurrentView(const TableRecord& r, TableRecord& copy) const;
  void writeBlocks(TagWriter& w);
  void writeEntities(TagWriter& w);
  void writeObjects(TagWriter& w);
  void writeSortTable(TagWriter& w, const DxfObject& o);
  void writeObjectTags(TagWriter& w, const DxfObject& o, std::size_t count);
  void writeHeader(TagWriter& w, Handle seed);
  void collectApps();

  const Drawing& d_;
  int version_;
  std::string codepage_;
  std::vector<std::string> missingApps_;  // xdata applications without APPID record
  std::unordered_set<Handle> erased_;
  std::unordered_map<Handle, Handle> listedBy_;  // object -> the dictionary listing it
  bool modelSpace_ = true;
};

DrawingWriter::DrawingWriter(const Drawing& d, const WriteOptions& opt) : d_(d) {
  version_ = versionOf(d, opt);
  codepage_ = codepageOf(d);
}

void DrawingWriter::collectApps() {
  using Names = std::set<std::string, std::less<>>;
  auto note = [](Names& seen, std::string_view app) {
    if (seen.find(app) == seen.end()) seen.emplace(app);
  };
  auto visit = [&](Names& seen, const Entity& e) {
    for (const XItemView& it : e.xdata)
      if (it.code == 1001) note(seen, it.text());
    if (regionNeedsOutline(e)) note(seen, kRegionXDataApp);
    if (e.type() == EntityType::Insert)
      for (const auto& a : static_cast<const Insert&>(e).attribs)
        for (const XItemView& it : a->xdata)
          if (it.code == 1001) note(seen, it.text());
  };
  // Model space, a large sheet's entities, looked at on a few threads.
  const auto& model = d_.model_.items_;
  const std::size_t parts = threadsFor(model.size(), 20000);
  std::vector<Names> seenIn(parts);
  onThreads(parts, [&](std::size_t k) {
    for (std::size_t i = model.size() * k / parts, end = model.size() * (k + 1) / parts; i < end; ++i)
      if (!model[i]->erased()) visit(seenIn[k], *model[i]);
  });
  Names seen;
  for (Names& some : seenIn) seen.merge(some);
  for (const Entity& e : d_.paperSpace()) visit(seen, e);
  for (const auto& b : d_.blocks())
    for (const auto& e : b->entities) visit(seen, *e);
  for (const std::string& app : seen)
    if (!app.empty() && !d_.appIds().find(app)) missingApps_.push_back(app);
}

void DrawingWriter::prepare() {
  Drawing& d = const_cast<Drawing&>(d_);
  // handles are part of an object's identity, given once and kept: an
  // object put into the database without one gets it now
  d.fillMissingHandles();
  // applications used in extended data get their APPID record
  collectApps();
  for (const std::string& app : missingApps_) d.registerApp(app);
  missingApps_.clear();
  // What write() looks up in indexes made on first use (the handle and
  // object indexes), made now: a writing on another thread only reads.
  // Nothing else write() reads is made on first use: it walks the entity
  // lists as they are (erased entities included, never EntityList's
  // operator[]), finds tables by their name index, and reads the header's
  // extents as the variables hold them rather than from the spatial cache.
  d.readyForReaders();
}

void DrawingWriter::write(TextTagWriter& body, bool prepared) {
  if (!prepared) prepare();
  // An entity put back by undo is live under the handle its erased former
  // self still carries: what it owns stays.
  for (const auto& g : d_.graveyard_)
    if (!d_.entityByHandle(g->handle)) erased_.insert(g->handle);
  for (const EntityList* l : {&d_.model_, &d_.paper_})
    for (const auto& e : l->items_)
      if (e->erased() && !d_.entityByHandle(e->handle)) erased_.insert(e->handle);
  body.spareSeed = d_.seed_;  // unused unless an object escaped the pass above
  writeHeader(body, d_.seed_);
  writeClasses(body);
  writeTables(body);
  writeBlocks(body);
  writeEntities(body);
  writeObjects(body);
  for (const RawSection& s : d_.rawSections()) {
    // binary ACIS data of newer releases only makes sense for them
    if (s.name == "ACDSDATA" && version_ < 1027) continue;
    body.writeString(0, "SECTION");
    body.writeString(2, s.name);
    body.writeRawTags(s.tags);
    body.writeString(0, "ENDSEC");
  }
  body.writeString(0, "EOF");
  body.flush();
}

void DrawingWriter::writeHeader(TagWriter& w, Handle seed) {
  w.writeString(0, "SECTION");
  w.writeString(2, "HEADER");
  char ver[8];
  std::snprintf(ver, sizeof ver, "AC%04d", version_);
  bool wroteVer = false, wroteSeed = false, wroteCp = false;
  auto writeVar = [&](const std::string& name, const RawTags& tags) {
    w.writeString(9, name);
    w.writeRawTags(tags);
  };
  for (const HeaderVars::Var& v : d_.header().vars()) {
    if (v.name == "$ACADVER") {
      writeVar(v.name, {{1, ver}});
      wroteVer = true;
      if (!d_.header().find("$ACADMAINTVER")) writeVar("$ACADMAINTVER", {{70, "0"}});
      continue;
    }
    if (v.name == "$HANDSEED") {
      writeVar(v.name, {{5, handleToHex(seed)}});
      wroteSeed = true;
      continue;
    }
    if (v.name == "$DWGCODEPAGE") wroteCp = true;
    if (v.name == "$HANDLING") continue;  // R12 only
    writeVar(v.name, v.tags);
  }
  if (!wroteVer) writeVar("$ACADVER", {{1, ver}});
  if (!wroteCp) writeVar("$DWGCODEPAGE", {{3, codepage_}});
  if (!wroteSeed) writeVar("$HANDSEED", {{5, handleToHex(seed)}});
  w.writeString(0, "ENDSEC");
}

namespace {
struct ClassDef {
  const char* name;
  const char* cppName;
  const char* app;
  int flags;
  bool entity;
};
// Registrations of the classes of objects and entities the database
// writes itself (names and proxy flags as AutoCAD registers them).
constexpr ClassDef kClassDefs[] = {
    {"IMAGE", "AcDbRasterImage", "ISM", 2175, true},
    {"IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, false},
    {"IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", 1, false},
    {"RASTERVARIABLES", "AcDbRasterVariables", "ISM", 0, false},
    {"WIPEOUT", "AcDbWipeout", "WipeOut", 127, true},
    {"WIPEOUTVARIABLES", "AcDbWipeoutVariables", "WipeOut", 0, false},
    {"LAYOUT", "AcDbLayout", "ObjectDBX Classes", 0, false},
    {"SORTENTSTABLE", "AcDbSortentsTable", "ObjectDBX Classes", 0, false},
};
}  // namespace

void DrawingWriter::writeClasses(TagWriter& w) {
  w.writeString(0, "SECTION");
  w.writeString(2, "CLASSES");
  std::set<std::string> have;
  for (const RawTags& c : d_.classes()) {
    for (const RawTag& t : c)
      if (t.code == 1) have.insert(t.value);
    w.writeString(0, "CLASS");
    for (const RawTag& t : c) {
      if (t.code == 91 && version_ < 1018) continue;
      w.writeRaw(t);
    }
  }
  bool images = !d_.imageDefs().empty(), wipeouts = false;
  for (const Entity& e : d_.modelSpace()) {
    if (e.type() == EntityType::Image) images = true;
    if (e.type() == EntityType::Wipeout) wipeouts = true;
  }
  for (const ClassDef& c : kClassDefs) {
    std::string_view n = c.name;
    bool needed = n == "LAYOUT" || (n == "SORTENTSTABLE" && d_.sortTable()) ||
                  (images && (n == "IMAGE" || n == "IMAGEDEF" || n == "IMAGEDEF_REACTOR")) ||
                  (wipeouts && n == "WIPEOUT");
    if (!needed || have.count(c.name)) continue;
    w.writeString(0, "CLASS");
    w.writeString(1, c.name);
    w.writeString(2, c.cppName);
    w.writeString(3, c.app);
    w.writeInt(90, c.flags);
    if (version_ >= 1018) w.writeInt(91, 0);
    w.writeInt(280, 0);
    w.writeInt(281, c.entity ? 1 : 0);
  }
  w.writeString(0, "ENDSEC");
}

void DrawingWriter::writeRecordStart(TagWriter& w, std::string_view type, const RecordView& r, Handle owner, bool dim) {
  w.writeString(0, type);
  w.writeHandle(dim ? 105 : 5, r.handle ? r.handle : spareHandle(w));
  w.writeRawTags(r.appData);
  w.writeHandle(330, owner);
}

template <class T, class F>
void DrawingWriter::writeTable(TagWriter& w, std::string_view name, const T& t, F writeRecord) {
  w.writeString(0, "TABLE");
  w.writeString(2, name);
  w.writeHandle(5, t.handle ? t.handle : spareHandle(w));
  // application groups of the head come before its owner
  std::size_t i = 0;
  const RawTags& h = t.headExtras;
  while (i < h.size() && h[i].code == 102) {
    std::size_t j = i;
    for (; j < h.size(); ++j) {
      w.writeRaw(h[j]);
      if (h[j].code == 102 && h[j].value == "}") break;
    }
    i = j + 1;
  }
  w.writeHandle(330, 0);
  w.writeString(100, "AcDbSymbolTable");
  w.writeInt(70, static_cast<std::int64_t>(t.size()));
  for (; i < h.size(); ++i) w.writeRaw(h[i]);
  for (const auto& r : t) writeRecord(*r);
  w.writeString(0, "ENDTAB");
}

// The active viewport shows the current view (the zoom calls set $VIEWCTR
// and $VIEWSIZE): false when `r` is another or the view is not set.
bool DrawingWriter::withCurrentView(const TableRecord& r, TableRecord& copy) const {
  VarValue ctr = d_.header().get("$VIEWCTR"), size = d_.header().get("$VIEWSIZE");
  if (!r.name.sameNoCase("*Active") || !std::holds_alternative<double>(size) ||
      !(std::holds_alternative<Point2>(ctr) || std::holds_alternative<Point3>(ctr)))
    return false;
  Point2 c = std::holds_alternative<Point2>(ctr) ? std::get<Point2>(ctr) : std::get<Point3>(ctr).xy();
  copy.handle = r.handle;
  copy.name = r.name;
  copy.appData = r.appData;
  copy.xdata = r.xdata;
  copy.extras = r.extras;
  char buf[40];
  bool cx = false, cy = false, h = false;
  for (RawTag& t : copy.extras) {
    if (t.code == 12) t.value.assign(buf, formatReal(c.x, buf)), cx = true;
    if (t.code == 22) t.value.assign(buf, formatReal(c.y, buf)), cy = true;
    if (t.code == 40) t.value.assign(buf, formatReal(std::get<double>(size), buf)), h = true;
  }
  // a record that lacked them gets them: the view is in the file
  if (!cx) copy.extras.push_back({12, std::string(buf, formatReal(c.x, buf))});
  if (!cy) copy.extras.push_back({22, std::string(buf, formatReal(c.y, buf))});
  if (!h) copy.extras.push_back({40, std::string(buf, formatReal(std::get<double>(size), buf))});
  return true;
}

void DrawingWriter::writeTables(TagWriter& w) {
  w.writeString(0, "SECTION");
  w.writeString(2, "TABLES");
  for (RecordType type : kRecordTypes) {
    withTable(d_, type, [&](const auto& table, const auto& attrs) {
      const std::string_view name = tableName(type);
      auto write = [&](const auto& r) {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TableRecord>) {
          TableRecord copy;
          if (type == RecordType::Vport && withCurrentView(r, copy)) {
            writeRecordStart(w, name, viewOf(copy), table.handle, handleIs105(type));
            saveRecord(type, attrs, copy, w);
            return;
          }
        }
        writeRecordStart(w, name, viewOf(r), table.handle, handleIs105(type));
        saveRecord(type, attrs, r, w);
      };
      writeTable(w, name, table, write);
    });
  }
  w.writeString(0, "ENDSEC");
}

void DrawingWriter::writeBlocks(TagWriter& w) {
  w.writeString(0, "SECTION");
  w.writeString(2, "BLOCKS");
  for (const auto& b : d_.blocks()) {
    bool paper = b->isPaperSpace();
    w.writeString(0, "BLOCK");
    w.writeHandle(5, b->blockHandle);
    w.writeRawTags(b->blockAppData);
    w.writeHandle(330, b->recordHandle);
    w.writeString(100, entityCommonPart().marker);
    if (paper) w.writeInt(67, 1);
    w.writeString(8, b->layer);
    writeExtrasOf(w, b->blockExtras, entityCommonPart().marker);
    w.writeString(100, "AcDbBlockBegin");
    w.writeString(2, b->name);
    w.writeInt(70, b->blockFlags);
    w.writePoint(10, b->base);
    w.writeString(3, b->name);
    w.writeString(1, b->xrefPath);
    if (!b->description.empty()) w.writeString(4, b->description);
    writeExtrasOf(w, b->blockExtras, "AcDbBlockBegin");
    writeExtrasOf(w, b->blockExtras, "");
    w.writeXData(b->blockXData);
    for (const auto& e : b->entities)
      if (!e->erased()) writeEntity(w, *e, b->recordHandle);
    w.writeString(0, "ENDBLK");
    w.writeHandle(5, b->endHandle);
    w.writeHandle(330, b->recordHandle);
    w.writeString(100, entityCommonPart().marker);
    if (paper) w.writeInt(67, 1);
    w.writeString(8, b->layer);
    w.writeString(100, "AcDbBlockEnd");
    w.writeRawTags(b->endExtras);
  }
  w.writeString(0, "ENDSEC");
}

void DrawingWriter::writeEntities(TagWriter& w) {
  w.writeString(0, "SECTION");
  w.writeString(2, "ENTITIES");
  const BlockDef* model = d_.blocks().find("*Model_Space");
  const BlockDef* paper = d_.blocks().find("*Paper_Space");
  Handle mh = model ? model->recordHandle : 0, ph = paper ? paper->recordHandle : 0;
  if (modelSpace_)
    for (const Entity& e : d_.modelSpace()) writeEntity(w, e, mh);
  for (const Entity& e : d_.paperSpace()) writeEntity(w, e, ph);
  w.writeString(0, "ENDSEC");
}

void DrawingWriter::writeObjects(TagWriter& w) {
  w.writeString(0, "SECTION");
  w.writeString(2, "OBJECTS");
  // objects owned by erased entities go with them (extension
  // dictionaries, image reactors), transitively
  std::unordered_set<Handle> dropped = erased_;
  bool grew = true;
  while (grew) {
    grew = false;
    for (const DxfObject& o : d_.objects())
      if (o.owner && dropped.count(o.owner) && !dropped.count(o.handle)) {
        dropped.insert(o.handle);
        grew = true;
      }
  }
  // live image entities per image definition (for its reactor list)
  std::unordered_map<Handle, std::vector<Handle>> reactorsOf;
  for (const Entity& e : d_.modelSpace())
    if (e.type() == EntityType::Image) {
      auto& img = static_cast<const Image&>(e);
      if (img.imageDefReactor) reactorsOf[img.imageDef].push_back(img.imageDefReactor);
    }

  Handle groupDict = 0, imageDict = 0;
  const DxfObject* root = d_.object(d_.rootDictionary);
  std::vector<std::pair<std::string, Handle>> rootEntries;
  if (root) rootEntries = dictionaryEntries(*root);
  for (const auto& [n, h] : rootEntries) {
    if (n == "ACAD_GROUP") groupDict = h;
    if (n == "ACAD_IMAGE_DICT") imageDict = h;
  }

  for (const DxfObject& o : d_.objects())
    if (o.type == "DICTIONARY" || o.type == "ACDBDICTIONARYWDFLT")
      for (const auto& [n, h] : dictionaryEntries(o)) listedBy_.emplace(h, o.handle);
  auto writeObject = [&](const DxfObject& o) {
    w.writeString(0, o.type);
    writeObjectTags(w, o, o.tags.size());
  };
  // the group and image dictionaries list what the drawing holds now
  auto writeListing = [&](const DxfObject& o, const auto& items) {
    DxfObject copy = o;
    std::vector<std::pair<std::string, Handle>> entries;
    for (const auto& it : items) entries.emplace_back(it->name.str(), it->handle);
    dictionaryAssign(copy, entries);
    writeObject(copy);
  };
  auto writeDict = [&](const DxfObject& o) {
    if (o.handle == groupDict)
      writeListing(o, d_.groups());
    else if (o.handle == imageDict)
      writeListing(o, d_.imageDefs());
    else
      writeObject(o);
  };
  if (root) writeDict(*root);
  for (const DxfObject& o : d_.objects()) {
    if (&o == root || dropped.count(o.handle)) continue;
    if (o.type == "IMAGEDEF_REACTOR" && !d_.entityByHandle(o.owner)) continue;
    if (o.type == "DICTIONARY")
      writeDict(o);
    else if (o.handle == d_.sortTable())
      writeSortTable(w, o);
    else
      writeObject(o);
  }
  for (const auto& g : d_.groups()) {
    w.writeString(0, "GROUP");
    w.writeHandle(5, g->handle);
    std::vector<RawTag> app = g->appData;
    if (app.empty()) app = {{102, "{ACAD_REACTORS"}, {330, handleToHex(groupDict)}, {102, "}"}};
    w.writeRawTags(app);
    w.writeHandle(330, groupDict);
    w.writeString(100, "AcDbGroup");
    w.writeString(300, g->description);
    w.writeInt(70, g->unnamed ? 1 : 0);
    w.writeInt(71, g->selectable ? 1 : 0);
    for (Handle h : g->entities)
      if (d_.entityByHandle(h)) w.writeHandle(340, h);
    w.writeXData(g->xdata);
  }
  for (const auto& def : d_.imageDefs()) {
    w.writeString(0, "IMAGEDEF");
    w.writeHandle(5, def->handle);
    w.writeString(102, "{ACAD_REACTORS");
    w.writeHandle(330, imageDict);
    for (Handle r : reactorsOf[def->handle]) w.writeHandle(330, r);
    w.writeString(102, "}");
    w.writeHandle(330, imageDict);
    w.writeString(100, "AcDbRasterImageDef");
    w.writeInt(90, def->classVersion);
    w.writeString(1, def->fileName);
    w.writePoint2(10, def->sizePixels);
    w.writePoint2(11, def->pixelSize);
    w.writeInt(280, def->loaded ? 1 : 0);
    w.writeInt(281, def->resolutionUnits);
  }
  w.writeString(0, "ENDSEC");
}

// The first `count` tags of an object kept as read, after its handle as the
// drawing holds it now (loading may have renumbered it, or given one to an
// object that had none); a second handle tag (a damaged file's) would give
// a handle twice and is left out.
//
// The common part (application groups, the owner) comes first as read; the
// rest goes under the markers of the type's subclass chain, which a file
// that had none (an R12 file carrying objects) gets.
void DrawingWriter::writeObjectTags(TagWriter& w, const DxfObject& o, std::size_t count) {
  if (o.handle) w.writeHandle(5, o.handle);
  auto ownHandle = [&](std::size_t i) { return o.tags[i].code == 5 && (i == 0 || o.tags[i - 1].code != 331); };
  std::size_t i = 0;
  bool owner = false;
  for (; i < count; ++i) {
    const RawTag& t = o.tags[i];
    if (ownHandle(i)) continue;
    if (t.code == 102 && !t.value.empty() && t.value.front() == '{') {
      for (; i < count; ++i) {
        w.writeRaw(o.tags[i]);
        if (o.tags[i].code == 102 && o.tags[i].value == "}") break;
      }
      continue;
    }
    if (t.code != 330 || owner) break;
    w.writeRaw(t);
    owner = true;
  }
  // an object read without its owner (an R12 file's) names the
  // dictionary that lists it, the root dictionary none (330 0); one that no
  // dictionary lists (LibreCAD's plot settings) stays without an owner, as
  // read: owner 0 would make it a second root, which readers delete
  if (!owner && version_ >= 1015) {
    auto listed = listedBy_.find(o.handle);
    if (o.owner || listed != listedBy_.end() || o.handle == d_.rootDictionary)
      w.writeHandle(330, o.owner ? o.owner : listed != listedBy_.end() ? listed->second : 0);
  }
  RawTags rest;
  rest.reserve(count - std::min(i, count));
  for (; i < count; ++i)
    if (!ownHandle(i)) rest.push_back(o.tags[i]);
  writeChained(w, o.type, rest);
}

// The sort table keeps its head as read and lists the order drawn now.
void DrawingWriter::writeSortTable(TagWriter& w, const DxfObject& o) {
  w.writeString(0, o.type);
  std::size_t i = 0;
  bool subclass = false;
  for (; i < o.tags.size(); ++i) {
    const RawTag& t = o.tags[i];
    if (t.code == 331 || (subclass && t.code == 5)) break;
    if (t.code == 100 && t.value == "AcDbSortentsTable") subclass = true;
  }
  writeObjectTags(w, o, i);
  for (const auto& [entity, sort] : d_.sortHandles()) {
    w.writeHandle(331, entity);
    w.writeHandle(5, sort);
  }
}

// --- entry points ---------------------------------------------------------------------

std::string writeDxfString(const Drawing& d, const WriteOptions& opt) {
  DrawingWriter writer(d, opt);
  TextTagWriter out(versionOf(d, opt), codepageOf(d));
  writer.write(out);
  return std::move(out.buffer());
}

void prepareDxfWrite(Drawing& d) { DrawingWriter(d, {}).prepare(); }

void writeDxf(const Drawing& d, DxfSink& sink, const WriteOptions& opt) {
  DrawingWriter writer(d, opt);
  TextTagWriter out(versionOf(d, opt), codepageOf(d), sink);
  writer.write(out, true);
}

void writeDxfInParts(const Drawing& d, const std::vector<DxfSink*>& sinks, const WriteOptions& opt) {
  if (sinks.empty()) return;
  std::vector<const Entity*> model;
  for (const Entity& e : d.modelSpace()) model.push_back(&e);
  const BlockDef* space = d.blocks().find("*Model_Space");
  const Handle owner = space ? space->recordHandle : 0;
  const std::size_t runs = sinks.size() - 1;
  std::vector<std::exception_ptr> thrown(sinks.size());
  auto part = [&](std::size_t k) {
    try {
      if (k == 0) {
        DrawingWriter writer(d, opt);
        writer.leaveModelSpace();
        TextTagWriter out(versionOf(d, opt), codepageOf(d), *sinks[0]);
        writer.write(out, true);
        return;
      }
      TextTagWriter out(versionOf(d, opt), codepageOf(d), *sinks[k]);
      for (std::size_t i = model.size() * (k - 1) / runs, end = model.size() * k / runs; i < end; ++i)
        writeEntity(out, *model[i], owner);
      out.flush();
    } catch (...) {
      thrown[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < sinks.size(); ++k) threads.emplace_back(part, k);
  part(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : thrown)
    if (e) std::rethrow_exception(e);
}

namespace {

// The file a save replaces: a symbolic link is written through to the file
// it names (relative links resolved from the link's folder), so the link
// stays a link.
std::filesystem::path saveTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target(path);
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(target, ec)); ++hops) {
    fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

void writeDxfFileOnce(const Drawing& d, const std::string& path, const WriteOptions& opt) {
  namespace fs = std::filesystem;
  const fs::path target = saveTarget(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string shown = path;

  // An existing target keeps its permissions (and owner, where we may
  // set it); a read-only one is not replaced.
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  mode_t mode = 0666;
  if (exists) {
    if (!S_ISREG(old.st_mode)) throw DxfFileError("无法写入 " + shown + ": 不是普通文件");
    if ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
      throw DxfFileError("无法写入 " + shown + ": 文件是只读的");
    mode = old.st_mode & 07777;
  }
  // Temporary files of earlier saves killed half-way (".NAME.tmpPID").
  platform::RemoveLeftoversOfDeadRuns(dir, "." + target.filename().string() + ".tmp");

  const std::string tmp = (dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()))).string();
  const platform::TemporaryPath temporary(tmp);  // a run stopped while it writes removes it
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, exists ? 0600 : mode);
  if (fd < 0) throw DxfFileError("无法写入 " + shown + ": " + platform::SystemErrorText(errno));
  // From here on every failure removes the temporary file.
  auto fail = [&](int err, const char* what) {
    std::remove(tmp.c_str());
    throw DxfFileError(std::string(what) + shown + ": " + platform::SystemErrorText(err));
  };
  if (exists) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to give away: keep our own */
    }
    if (::fchmod(fd, mode) != 0) {
      const int err = errno;
      ::close(fd);
      fail(err, "无法写入 ");
    }
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int err = errno;
    ::close(fd);
    fail(err, "无法写入 ");
  }
  bool ok = true;
  int err = 0;  // the error number of the first failed write
  try {
    DrawingWriter writer(d, opt);
    TextTagWriter out(versionOf(d, opt), codepageOf(d), f);
    writer.write(out);
    ok = !out.failed();
    err = out.error();
  } catch (...) {
    std::fclose(f);
    std::remove(tmp.c_str());
    throw;
  }
  if (std::fflush(f) != 0 && ok) ok = false, err = errno;
  if (::fsync(::fileno(f)) != 0 && ok) ok = false, err = errno;
  if (std::fclose(f) != 0 && ok) ok = false, err = errno;
  if (!ok) fail(err ? err : EIO, "无法写入 ");
  if (std::rename(tmp.c_str(), target.c_str()) != 0) fail(errno, "无法替换 ");
  // The rename itself reaches the disk only with the folder.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace

void writeDxfFile(const Drawing& d, const std::string& path, const WriteOptions& opt) {
  try {
    writeDxfFileOnce(d, path, opt);
  } catch (const DxfFileError& e) {
    platform::NoteWriteFailure(path, e.what());  // told also where the caller makes light of it
    throw;
  }
}

}  // namespace dravik::cad
