// Reading the HEADER, CLASSES, TABLES and BLOCKS sections.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "cad/db/entities.h"
#include "cad/db/record_references.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/dxf/record_tables.h"
#include "cad/dxf/subclass_table.h"
#include "cad/dxf/text_codec.h"
#include "platform/services.h"

namespace dravik::cad {

// --- HEADER ------------------------------------------------------------------

void DrawingLoader::loadHeader() {
  HeaderVars& h = d_->header_;
  std::string current;
  RawTags tags;
  std::vector<std::pair<std::string, RawTags>> vars;
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    if (t.code == 9) {
      if (!current.empty()) vars.emplace_back(std::move(current), std::move(tags));
      current = upperAscii(t.value);
      tags.clear();
      continue;
    }
    if (t.code == 0) {
      fault(AuditCode::SectionStructure, "HEADER 段中不应出现“" + std::string(t.value) + "”", t.line);
      continue;
    }
    tags.push_back({t.code, std::string(t.value)});
  }
  if (!current.empty()) vars.emplace_back(std::move(current), std::move(tags));

  std::string ver, cp;
  for (const auto& [n, v] : vars) {
    if (n == "$ACADVER" && !v.empty()) ver = v.front().value;
    if (n == "$DWGCODEPAGE" && !v.empty()) cp = v.front().value;
  }
  acVersion_ = acVersionNumber(ver);
  if (acVersion_ == 0) acVersion_ = 1009;
  if (acVersion_ > 1032) ctx_.issue(AuditCode::NewerRelease, "图形版本 " + ver + " 比 R2018 新，按 R2018 读入", false);
  ctx_.version = acVersion_;
  settleEncoding(cp);
  for (auto& [n, v] : vars) {
    for (RawTag& rt : v)
      if (codeKind(rt.code) == CodeKind::String) rt.value = ctx_.text(Tag{rt.code, rt.value, 0});
    h.setRaw(n, std::move(v));
  }
}

namespace {

// The code page a file that names none is assumed to be in: the setting's,
// where it names one the reader knows, else the system's; `which` words it
// for the report, after what is said of a setting that names none.
std::string assumedCodepage(std::string& said, std::string& which) {
  const std::string setting = platform::HasCurrent() && platform::Current().settings
                                  ? platform::Current().settings->Read(kCodepageSetting)
                                  : std::string();
  if (!setting.empty() && isKnownCodepage(setting)) {
    which = std::string("设定 ") + kCodepageSetting + " 的代码页 " + setting;
    return setting;
  }
  if (!setting.empty()) said = std::string("设定 ") + kCodepageSetting + " 的值“" + setting + "”不是已知的代码页；";
  which = std::string("系统代码页 ") + kSystemCodepage;
  return kSystemCodepage;
}

}  // namespace

void DrawingLoader::settleEncoding(std::string_view named) {
  encodingSettled_ = true;
  codepageAssumed_ = named.empty() && acVersion_ < 1021;
  codepage_ = named.empty() ? "ANSI_1252" : std::string(named);
  if (codepageAssumed_) {
    // as the CAD on the system it stands in for reads it; text that is not
    // valid there is read as the program read it before
    std::string note, which;
    const std::string assumed = assumedCodepage(note, which);
    bool beyondAscii = false;
    const bool valid = TextCodec(assumed, false).decodesWhole(text_, &beyondAscii);
    if (valid) codepage_ = assumed;
    if (beyondAscii && ctx_.report()) {
      note += valid ? "图形未注明代码页，按" + which + " 读入"
                    : "图形未注明代码页，其文字不符合" + which + "，按 " + codepage_ + " 读入";
      ctx_.report()->notes.push_back({number(AuditCode::CodepageAssumed), note});
    }
  }
  ctx_.setEncoding(acVersion_, codepage_);
}

// --- CLASSES -----------------------------------------------------------------

void DrawingLoader::loadClasses() {
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    if (t.code != 0) continue;
    readChunk(chunk_);
    RawTags cls;
    for (const Tag& x : chunk_) cls.push_back(ctx_.raw(x));
    d_->classes_.push_back(std::move(cls));
  }
}

// --- TABLES ------------------------------------------------------------------

namespace {

// Splits the common part of a table record or object: handle, owner,
// application data; calls `own` for the rest.
template <class F>
void forRecordTags(const std::vector<Tag>& c, LoadContext& ctx, const RecordParts& rec, bool dimstyle, F own,
                   std::size_t& xdataFrom) {
  xdataFrom = c.size();
  bool ownerSeen = false;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Tag& t = c[i];
    if (t.code >= 1000) {
      xdataFrom = i;
      return;
    }
    if (t.code == (dimstyle ? 105 : 5)) {
      rec.handle = ctx.handle(t);
      continue;
    }
    if (t.code == 102 && !t.value.empty() && t.value.front() == '{') {
      for (; i < c.size(); ++i) {
        rec.appData.push_back(ctx.raw(c[i]));
        if (c[i].code == 102 && c[i].value == "}") break;
      }
      continue;
    }
    if (t.code == 330 && !ownerSeen) {
      Handle owner = ctx.handle(t);
      if (rec.owner) *rec.owner = owner;
      ownerSeen = true;
      continue;
    }
    if (t.code == 100) ctx.subclass = t.value;
    own(t);
  }
}

}  // namespace

void DrawingLoader::loadTables() {
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    if (t.code == 0 && t.value == "TABLE") {
      Tag name;
      if (!next(name) || name.code != 2) {
        fault(AuditCode::SectionStructure, "TABLE 之后应为表名", t.line);
        if (name.code == 0) r_.pushBack(name);
        continue;
      }
      loadTable(name.value, name.line);
    } else if (t.code == 0) {
      fault(AuditCode::SectionStructure, "此处应为 TABLE，却是“" + std::string(t.value) + "”", t.line);
      readChunk(chunk_);
    }
  }
}

void DrawingLoader::loadTable(std::string_view tableName, long line) {
  std::string name(tableName);
  Drawing& d = *d_;
  // the table head
  readChunk(chunk_);
  Handle head = 0;
  RawTags headExtras;
  for (const Tag& x : chunk_) {
    if (x.code == 5 || x.code == 105)
      head = ctx_.handle(x);
    else if (x.code == 330 || x.code == 70 || (x.code == 100 && x.value == "AcDbSymbolTable"))
      continue;
    else
      headExtras.push_back(ctx_.raw(x));
  }
  const std::optional<RecordType> type = recordTypeOf(name);
  if (type)
    withTable(d, *type, [&](auto& table, const auto&) {
      table.handle = head;
      table.headExtras = std::move(headExtras);
    });
  else
    ctx_.issue(AuditCode::UnknownTable, "未知的表 " + name + " 已舍弃", false);

  Tag t;
  while (next(t)) {
    if (t.code != 0) continue;
    if (t.value == "ENDTAB") return;
    if (t.value == "ENDSEC" || t.value == "SECTION" || t.value == "EOF" || t.value == "TABLE") {
      fault(AuditCode::SectionStructure, "表 " + name + " 缺少 ENDTAB", t.line);
      r_.pushBack(t);
      return;
    }
    long recLine = t.line;
    readChunk(chunk_);
    ctx_.subclass = {};
    try {
      if (type) {
        withTable(d, *type, [&](auto& table, const auto& attrs) { readRecord(*type, table, attrs, recLine); });
      } else {
        // read as a kept record all the same (a broken one is reported), then dropped
        SymbolTable<TableRecord> dropped(name);
        readRecord(RecordType::View, dropped, keptRecordTable(), recLine);
      }
    } catch (const DxfError& err) {
      if (!lenient_) throw;
      // its place is the fault's, where the strict reader finds it
      ctx_.issue(AuditCode::UnreadableRecord, DxfError::atLine(recLine) + "无法读取的 " + name + " 记录已舍弃", true,
                 err.line() > 0 ? err.line() : recLine);
    }
  }
  fault(AuditCode::SectionStructure, "表 " + name + " 未结束", line);
}

template <class T, class E>
void DrawingLoader::readRecord(RecordType type, T& table, const attrs::Table<E>& attrs, long line) {
  auto rec = std::make_unique<E>();
  const RecordParts parts = partsOf(*rec);
  std::size_t xfrom = 0;
  forRecordTags(
      chunk_, ctx_, parts, handleIs105(type), [&](const Tag& x) { loadRecordTag(attrs, *rec, x, ctx_); }, xfrom);
  parseXData(chunk_, xfrom, parts.xdata);
  addRecord(type, table, std::move(rec), line);
}

// A name given twice: the first record stands (VPORT may hold several
// "*Active" records, the tiled views: the first is the one looked up).  A
// name that differs from an earlier one's only by case is a record of its
// own, kept as a twin.
template <class T>
void DrawingLoader::addRecord(RecordType kind, SymbolTable<T>& t, std::unique_ptr<T> rec, long line) {
  const T* earlier = t.find(rec->name);
  const bool tiled = kind == RecordType::Vport && !rec->name.empty() && rec->name.str().front() == '*';
  if (earlier && !(earlier->name == rec->name) && !tiled) {
    rec->name = keepTwin(kind, rec->name, earlier->name, rec->handle, line);
    earlier = nullptr;
  }
  if (!earlier) t.add(std::move(rec));
}

void DrawingLoader::addRecord(RecordType kind, SymbolTable<Layer>& t, std::unique_ptr<Layer> rec, long line) {
  if (const Layer* earlier = t.find(rec->name); earlier && earlier->name == rec->name)
    fault(AuditCode::RecordTwice, "图层“" + rec->name.str() + "”重复定义", line);
  else
    addRecord<Layer>(kind, t, std::move(rec), line);
}

void DrawingLoader::addRecord(RecordType kind, SymbolTable<TextStyle>& t, std::unique_ptr<TextStyle> rec, long line) {
  // shape files have an empty name: keep them all
  if (rec->name.empty()) rec->name = Name("*shape" + handleToHex(rec->handle) + "_" + rec->font);
  addRecord<TextStyle>(kind, t, std::move(rec), line);
}

void DrawingLoader::addRecord(RecordType kind, BlockTable& t, std::unique_ptr<BlockDef> b, long line) {
  // A record without a name can be referenced by nothing and would make
  // a file no reader opens: it is left out.
  if (const BlockDef* earlier = b->name.empty() ? nullptr : t.find(b->name); earlier && !(earlier->name == b->name))
    b->name = keepTwin(kind, b->name, earlier->name, b->recordHandle, line);
  if (b->name.empty())
    ctx_.issueAt(AuditCode::BlockWithoutName, line, "BLOCK_RECORD 没有块名，已舍弃");
  else if (!t.find(b->name))
    t.add(std::move(b));
}

// --- BLOCKS ------------------------------------------------------------------

void DrawingLoader::loadBlocks() {
  std::unordered_set<const BlockDef*> filled;  // the blocks a BLOCK gave their entities
  Tag t;
  while (next(t)) {
    if (atSectionEnd(t)) break;
    if (t.code != 0) continue;
    if (t.value != "BLOCK") {
      fault(AuditCode::SectionStructure, "此处应为 BLOCK，却是“" + std::string(t.value) + "”", t.line);
      readChunk(chunk_);
      continue;
    }
    const long blockLine = t.line;
    readChunk(chunk_);
    Handle owner = 0;
    std::unique_ptr<BlockDef> head = readBlockHead(owner);
    BlockDef& b = placeBlock(std::move(head), owner, filled, blockLine);
    readBlockEntities(b, blockLine);
  }
}

std::unique_ptr<BlockDef> DrawingLoader::readBlockHead(Handle& owner) {
  auto tmp = std::make_unique<BlockDef>();
  std::size_t xfrom = chunk_.size();
  bool ownerSeen = false;
  ctx_.subclass = {};
  for (std::size_t i = 0; i < chunk_.size(); ++i) {
    const Tag& x = chunk_[i];
    if (x.code >= 1000) {
      xfrom = i;
      break;
    }
    if (x.code == 5) {
      tmp->blockHandle = ctx_.handle(x);
      continue;
    }
    if (x.code == 330 && !ownerSeen) {
      ownerSeen = true;
      owner = ctx_.handle(x);  // the block record, as the rest of the file names it
      continue;
    }
    if (x.code == 102 && !x.value.empty() && x.value.front() == '{') {
      for (; i < chunk_.size(); ++i) {
        tmp->blockAppData.push_back(ctx_.raw(chunk_[i]));
        if (chunk_[i].code == 102 && chunk_[i].value == "}") break;
      }
      continue;
    }
    if (x.code == 100) {
      ctx_.subclass = x.value;
      continue;
    }
    readBlockTag(*tmp, x);
  }
  parseXData(chunk_, xfrom, tmp->blockXData);
  // R12 names the two layout blocks $MODEL_SPACE and $PAPER_SPACE;
  // they are the layouts, not two more blocks.
  if (tmp->name.sameNoCase("$MODEL_SPACE"))
    tmp->name = Name("*Model_Space");
  else if (tmp->name.sameNoCase("$PAPER_SPACE"))
    tmp->name = Name("*Paper_Space");
  return tmp;
}

void DrawingLoader::readBlockTag(BlockDef& b, const Tag& x) {
  switch (x.code) {
    case 8:
      b.layer = ctx_.name(x);
      return;
    case 2:
      b.name = ctx_.name(x);
      return;
    case 3:  // the name again
    case 67:
      return;
    case 70:
      b.blockFlags = static_cast<std::int16_t>(ctx_.integer(x));
      return;
    case 10:
      b.base.x = ctx_.real(x);
      return;
    case 20:
      b.base.y = ctx_.real(x);
      return;
    case 30:
      b.base.z = ctx_.real(x);
      return;
    case 1:
      b.xrefPath = ctx_.text(x);
      return;
    case 4:
      b.description = ctx_.text(x);
      return;
    default:
      pushExtra(b.blockExtras, ctx_.subclass, ctx_.raw(x));
  }
}

BlockDef& DrawingLoader::placeBlock(std::unique_ptr<BlockDef> tmp, Handle owner,
                                    std::unordered_set<const BlockDef*>& filled, long blockLine) {
  Drawing& d = *d_;
  if (tmp->name.empty()) fault(AuditCode::BlockWithoutName, "BLOCK 没有块名", blockLine);
  // a twin kept with its record is found under the name it has now; one
  // without a record of its own is kept here
  for (const Twin& tw : twins_)
    if (tw.kind == RecordType::BlockRecord && tw.original == tmp->name.str() &&
        (!owner || !tw.record || owner == tw.record)) {
      tmp->name = tw.renamed;
      break;
    }
  BlockDef* b = d.blocks_.find(tmp->name);
  if (b && !(b->name == tmp->name) && filled.count(b)) {
    tmp->name = keepTwin(RecordType::BlockRecord, tmp->name, b->name, 0, blockLine);
    b = nullptr;
  }
  if (!b) {
    auto nb = std::make_unique<BlockDef>();
    nb->name = tmp->name;
    b = &d.blocks_.add(std::move(nb));
  }
  filled.insert(b);
  b->base = tmp->base;
  b->blockFlags = tmp->blockFlags;
  b->xrefPath = tmp->xrefPath;
  b->description = tmp->description;
  b->layer = tmp->layer;
  b->blockHandle = tmp->blockHandle;
  // a block record read without its handle is the one the BLOCK names
  if (!b->recordHandle) b->recordHandle = owner;
  b->blockExtras = std::move(tmp->blockExtras);
  b->blockXData = std::move(tmp->blockXData);
  b->blockAppData = std::move(tmp->blockAppData);
  return *b;
}

void DrawingLoader::readBlockEntities(BlockDef& b, long blockLine) {
  Drawing& d = *d_;
  const bool model = b.isModelSpace();
  const bool paper = b.name.sameNoCase("*Paper_Space");
  Tag t;
  for (;;) {
    long line = 0;
    std::string_view type = peekType(&line);
    if (type.empty()) {
      Tag x;
      if (!next(x)) {
        fault(AuditCode::SectionStructure, "缺少 ENDBLK", blockLine);
        return;
      }
      continue;  // stray non-zero tag (lenient reader only)
    }
    if (type == "ENDBLK") {
      next(t);
      readChunk(chunk_);
      ctx_.subclass = {};
      for (const Tag& x : chunk_) {
        if (x.code == 5)
          b.endHandle = ctx_.handle(x);
        else if (!(x.code == 330 || x.code == 8 || x.code == 67 ||
                   (x.code == 100 && (x.value == entityCommonPart().marker || x.value == "AcDbBlockEnd"))))
          b.endExtras.push_back(ctx_.raw(x));
      }
      return;
    }
    if (type == "ENDSEC" || type == "BLOCK" || type == "EOF" || type == "SECTION") {
      fault(AuditCode::SectionStructure, "块 " + b.name.str() + " 缺少 ENDBLK", line);
      return;
    }
    next(t);
    std::unique_ptr<Entity> e = readEntity(t.value, t.line);
    if (!e) continue;
    if (model) {
      e->paperSpace = false;
      d.model_.items_.push_back(std::move(e));
    } else if (paper) {
      e->paperSpace = true;
      d.paper_.items_.push_back(std::move(e));
    } else {
      b.entities.push_back(std::move(e));
    }
  }
}

}  // namespace dravik::cad

namespace dravik::cad {

// --- names that differ only by case ------------------------------------------------

namespace {

const char* kindWord(RecordType kind) {
  switch (kind) {
    case RecordType::Vport:
      return "视口";
    case RecordType::Linetype:
      return "线型";
    case RecordType::Layer:
      return "图层";
    case RecordType::TextStyle:
      return "文字样式";
    case RecordType::View:
      return "视图";
    case RecordType::Ucs:
      return "用户坐标系";
    case RecordType::AppId:
      return "应用名";
    case RecordType::DimStyle:
      return "标注样式";
    case RecordType::BlockRecord:
      return "块";
  }
  return "";
}

template <class T>
bool renameIn(SymbolTable<T>& t, std::string_view from, std::string_view to) {
  const T* r = t.find(from);
  return r && t.rename(*r, to);
}
bool renameIn(BlockTable& t, std::string_view from, std::string_view to) {
  BlockDef* b = t.find(from);
  return b && t.rename(*b, to);
}

}  // namespace

Name DrawingLoader::keepTwin(RecordType kind, const Name& name, const Name& earlier, Handle record, long line) {
  // a control character no name in a file has, till every name is known
  Name kept(name.str() + "\x01" + std::to_string(twins_.size()));
  twins_.push_back({kind, name.str(), kept, record, earlier, line});
  return kept;
}

void DrawingLoader::settleTwins() {
  for (Twin& tw : twins_) {
    withTable(*d_, tw.kind, [&](auto& table, const auto&) {
      std::string renamed;
      for (int k = 2;; ++k) {
        renamed = tw.original + "_" + std::to_string(k);
        if (!table.find(renamed)) break;
      }
      if (renameIn(table, tw.renamed.str(), renamed)) {
        fault(AuditCode::NamesDifferByCase,
              std::string(kindWord(tw.kind)) + "“" + tw.original + "”与“" + tw.earlier.str() +
                  "”仅大小写不同，改名为“" + renamed + "”",
              tw.line);
      }
      tw.renamed = Name(renamed);
    });
  }
}

namespace {

// The table of the records of a kind.
RecordType TableOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::Layer:
      return RecordType::Layer;
    case RecordKind::Linetype:
      return RecordType::Linetype;
    case RecordKind::TextStyle:
      return RecordType::TextStyle;
    case RecordKind::DimStyle:
      return RecordType::DimStyle;
    case RecordKind::Block:
      return RecordType::BlockRecord;
    case RecordKind::AppId:
      return RecordType::AppId;
    case RecordKind::Ucs:
      return RecordType::Ucs;
  }
  return RecordType::Layer;
}

// What names a twin by its exact name follows it to its new name (the
// loader's twins: kind, original name, new name).  What names what is
// VisitEntityNames' to know (cad/db/record_references.h).
template <class Twin>
class TwinFollower {
 public:
  explicit TwinFollower(const std::vector<Twin>& twins) : twins_(twins) {
    for (const auto& t : twins) any_[static_cast<int>(t.kind)] = true;
  }
  void follow(RecordType kind, Name& name) const {
    if (!any_[static_cast<int>(kind)]) return;
    for (const auto& t : twins_)
      if (t.kind == kind && t.original == name.str()) {
        name = t.renamed;
        return;
      }
  }
  void followRaw(RecordType kind, std::string& value) const {
    Name n(value);
    follow(kind, n);
    value = n.str();
  }
  // the applications extended data names
  void follow(XData& x) const {
    if (!any_[static_cast<int>(RecordType::AppId)] || x.empty()) return;
    bool named = false;
    for (const XItemView& it : x)
      if (it.code == 1001) named = named || renamedApp(it.text()) != it.text();
    if (!named) return;
    // made apart and put in its place: a builder appends what it made
    XData::Builder b;
    for (const XItemView& it : x)
      if (it.code == 1001)
        b.add(1001, renamedApp(it.text()));
      else
        b.add(it);
    XData renamed;
    b.finish(renamed);
    x = std::move(renamed);
  }
  void follow(Entity& e) const { VisitEntityNames(e, *this); }
  // what VisitEntityNames visits
  void name(RecordKind kind, Name& name) const { follow(TableOf(kind), name); }
  void text(RecordKind kind, std::string& text) const { followRaw(TableOf(kind), text); }
  void pointer(Handle) const {}
  void xdata(XData& x) const { follow(x); }

 private:
  std::string renamedApp(std::string_view app) const {
    Name n(app);
    follow(RecordType::AppId, n);
    return n.str();
  }
  const std::vector<Twin>& twins_;
  bool any_[9] = {};
};

}  // namespace

void DrawingLoader::followTwins() {
  settleTwins();
  if (twins_.empty()) return;
  const TwinFollower<Twin> twins(twins_);
  for (auto* l : {&d_->model_, &d_->paper_})
    for (auto& e : l->items_) twins.follow(*e);
  for (const auto& b : d_->blocks_)
    for (auto& e : b->entities) twins.follow(*e);
  // the records, blocks and objects, and the drawing's current and default
  // records
  VisitRecordNames(*d_, twins);
}

}  // namespace dravik::cad
