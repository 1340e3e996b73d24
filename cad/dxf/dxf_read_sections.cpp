// Reading the HEADER, CLASSES, TABLES and BLOCKS sections.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/dxf/record_tables.h"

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

  std::string ver, cp = "ANSI_1252";
  for (const auto& [n, v] : vars) {
    if (n == "$ACADVER" && !v.empty()) ver = v.front().value;
    if (n == "$DWGCODEPAGE" && !v.empty()) cp = v.front().value;
  }
  acVersion_ = acVersionNumber(ver);
  if (acVersion_ == 0) acVersion_ = 1009;
  if (acVersion_ > 1032) ctx_.issue(AuditCode::NewerRelease, "图形版本 " + ver + " 比 R2018 新，按 R2018 读入", false);
  ctx_.version = acVersion_;
  ctx_.setEncoding(acVersion_, cp);
  codepage_ = cp;
  for (auto& [n, v] : vars) {
    for (RawTag& rt : v)
      if (codeKind(rt.code) == CodeKind::String) rt.value = ctx_.text(Tag{rt.code, rt.value, 0});
    h.setRaw(n, std::move(v));
  }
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
    } catch (const DxfError&) {
      if (!lenient_) throw;
      ctx_.issue(AuditCode::UnreadableRecord, DxfError::atLine(recLine) + "无法读取的 " + name + " 记录已舍弃", true);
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
  addRecord(table, std::move(rec), line);
}

// A name given twice: the first record stands (VPORT may hold several
// "*Active" records, the tiled views: the first is the one looked up).
template <class T>
void DrawingLoader::addRecord(SymbolTable<T>& t, std::unique_ptr<T> rec, long) {
  if (!t.find(rec->name)) t.add(std::move(rec));
}

void DrawingLoader::addRecord(SymbolTable<Layer>& t, std::unique_ptr<Layer> rec, long line) {
  if (t.find(rec->name))
    fault(AuditCode::RecordTwice, "图层“" + rec->name.str() + "”重复定义", line);
  else
    t.add(std::move(rec));
}

void DrawingLoader::addRecord(SymbolTable<TextStyle>& t, std::unique_ptr<TextStyle> rec, long line) {
  // shape files have an empty name: keep them all
  if (rec->name.empty()) rec->name = Name("*shape" + handleToHex(rec->handle) + "_" + rec->font);
  if (const TextStyle* earlier = t.find(rec->name); earlier && !(earlier->name == rec->name))
    rec->name = renameTwin(false, rec->name, earlier->name, 0, line);
  if (!t.find(rec->name)) t.add(std::move(rec));
}

void DrawingLoader::addRecord(BlockTable& t, std::unique_ptr<BlockDef> b, long line) {
  // A record without a name can be referenced by nothing and would make
  // a file no reader opens: it is left out.
  if (const BlockDef* earlier = b->name.empty() ? nullptr : t.find(b->name); earlier && !(earlier->name == b->name))
    b->name = renameTwin(true, b->name, earlier->name, b->recordHandle, line);
  if (b->name.empty())
    ctx_.issue(AuditCode::BlockWithoutName, DxfError::atLine(line) + "BLOCK_RECORD 没有块名，已舍弃", true);
  else if (!t.find(b->name))
    t.add(std::move(b));
}

// --- BLOCKS ------------------------------------------------------------------

void DrawingLoader::loadBlocks() {
  Drawing& d = *d_;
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
    long blockLine = t.line;
    readChunk(chunk_);
    // BLOCK entity
    auto tmp = std::make_unique<BlockDef>();
    std::size_t xfrom = chunk_.size();
    bool ownerSeen = false;
    Handle owner = 0;  // the block record, as the rest of the file names it
    ctx_.subclass = {};
    for (std::size_t i = 0; i < chunk_.size(); ++i) {
      const Tag& x = chunk_[i];
      if (x.code >= 1000) {
        xfrom = i;
        break;
      }
      switch (x.code) {
        case 5:
          tmp->blockHandle = ctx_.handle(x);
          break;
        case 330:
          if (!ownerSeen) {
            ownerSeen = true;
            owner = ctx_.handle(x);
            break;
          }
          [[fallthrough]];
        default:
          if (x.code == 102 && !x.value.empty() && x.value.front() == '{') {
            for (; i < chunk_.size(); ++i) {
              tmp->blockAppData.push_back(ctx_.raw(chunk_[i]));
              if (chunk_[i].code == 102 && chunk_[i].value == "}") break;
            }
            break;
          }
          if (x.code == 100) {
            ctx_.subclass = x.value;
            break;
          }
          switch (x.code) {
            case 8:
              tmp->layer = ctx_.name(x);
              break;
            case 2:
              tmp->name = ctx_.name(x);
              break;
            case 3:
              break;  // the name again
            case 70:
              tmp->blockFlags = static_cast<std::int16_t>(ctx_.integer(x));
              break;
            case 10:
              tmp->base.x = ctx_.real(x);
              break;
            case 20:
              tmp->base.y = ctx_.real(x);
              break;
            case 30:
              tmp->base.z = ctx_.real(x);
              break;
            case 1:
              tmp->xrefPath = ctx_.text(x);
              break;
            case 4:
              tmp->description = ctx_.text(x);
              break;
            case 67:
              break;
            default:
              pushExtra(tmp->blockExtras, ctx_.subclass, ctx_.raw(x));
          }
      }
    }
    parseXData(chunk_, xfrom, tmp->blockXData);
    // R12 names the two layout blocks $MODEL_SPACE and $PAPER_SPACE;
    // they are the layouts, not two more blocks.
    if (tmp->name.sameNoCase("$MODEL_SPACE"))
      tmp->name = Name("*Model_Space");
    else if (tmp->name.sameNoCase("$PAPER_SPACE"))
      tmp->name = Name("*Paper_Space");
    if (tmp->name.empty()) {
      fault(AuditCode::BlockWithoutName, "BLOCK 没有块名", blockLine);
    }
    // a twin renamed with its record is found under its new name; one
    // without a record of its own is renamed here
    for (const Twin& tw : twins_)
      if (tw.block && tw.original == tmp->name.str() && (!owner || !tw.record || owner == tw.record)) {
        tmp->name = tw.renamed;
        break;
      }
    BlockDef* b = d.blocks_.find(tmp->name);
    if (b && !(b->name == tmp->name) && filled.count(b)) {
      tmp->name = renameTwin(true, tmp->name, b->name, 0, blockLine);
      b = nullptr;
    }
    if (b) filled.insert(b);
    if (!b) {
      auto nb = std::make_unique<BlockDef>();
      nb->name = tmp->name;
      b = &d.blocks_.add(std::move(nb));
      filled.insert(b);
    }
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

    bool model = b->isModelSpace();
    bool paper = b->name.sameNoCase("*Paper_Space");
    // entities up to ENDBLK
    for (;;) {
      long line = 0;
      std::string_view type = peekType(&line);
      if (type.empty()) {
        Tag x;
        if (!next(x)) {
          fault(AuditCode::SectionStructure, "缺少 ENDBLK", blockLine);
          break;
        }
        continue;  // stray non-zero tag (lenient reader only)
      }
      if (type == "ENDBLK") {
        next(t);
        readChunk(chunk_);
        ctx_.subclass = {};
        for (const Tag& x : chunk_) {
          if (x.code == 5)
            b->endHandle = ctx_.handle(x);
          else if (x.code == 330 || x.code == 8 || x.code == 67 ||
                   (x.code == 100 && (x.value == "AcDbEntity" || x.value == "AcDbBlockEnd")))
            continue;
          else
            b->endExtras.push_back(ctx_.raw(x));
        }
        break;
      }
      if (type == "ENDSEC" || type == "BLOCK" || type == "EOF" || type == "SECTION") {
        fault(AuditCode::SectionStructure, "块 " + b->name.str() + " 缺少 ENDBLK", line);
        break;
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
        b->entities.push_back(std::move(e));
      }
    }
  }
}

}  // namespace dravik::cad

namespace dravik::cad {

// --- names that differ only by case ------------------------------------------------

Name DrawingLoader::renameTwin(bool block, const Name& name, const Name& earlier, Handle record, long line) {
  Drawing& d = *d_;
  auto taken = [&](const std::string& n) {
    return block ? d.blocks_.find(n) != nullptr : d.styles_.find(n) != nullptr;
  };
  std::string renamed;
  for (int k = 2;; ++k) {
    renamed = name.str() + "_" + std::to_string(k);
    bool twinHasIt = false;
    for (const Twin& t : twins_)
      if (t.block == block && t.renamed.sameNoCase(renamed)) twinHasIt = true;
    if (!taken(renamed) && !twinHasIt) break;
  }
  const char* kind = block ? "块" : "文字样式";
  fault(AuditCode::NamesDifferByCase,
        std::string(kind) + "“" + name.str() + "”与“" + earlier.str() + "”仅大小写不同，改名为“" + renamed + "”", line);
  twins_.push_back({block, name.str(), Name(renamed), record});
  return twins_.back().renamed;
}

void DrawingLoader::followTwins() {
  if (twins_.empty()) return;
  auto follow = [&](bool block, Name& name) {
    for (const Twin& t : twins_)
      if (t.block == block && t.original == name.str()) {
        name = t.renamed;
        return;
      }
  };
  auto followRaw = [&](bool block, std::string& value) {
    for (const Twin& t : twins_)
      if (t.block == block && t.original == value) {
        value = t.renamed.str();
        return;
      }
  };
  auto visit = [&](Entity& e, const auto& self) -> void {
    switch (e.type()) {
      case EntityType::Insert: {
        auto& ins = static_cast<Insert&>(e);
        follow(true, ins.blockName);
        for (auto& a : ins.attribs) self(*a, self);
        break;
      }
      case EntityType::Text:
      case EntityType::Attrib:
        follow(false, static_cast<Text&>(e).style);
        break;
      case EntityType::Other: {
        // a kept kind names a style by 7, a block by 2 (dimensions, tables)
        auto& r = static_cast<RawEntity&>(e);
        const bool namesBlock = r.dxfType().find("DIMENSION") != std::string_view::npos || r.dxfType() == "ACAD_TABLE";
        for (RawTag& t : r.tags) {
          if (t.code == 7) followRaw(false, t.value);
          if (t.code == 2 && namesBlock) followRaw(true, t.value);
        }
        for (auto& f : r.followers) self(*f, self);
        break;
      }
      case EntityType::Line:
      case EntityType::LwPolyline:
      case EntityType::Polyline:
      case EntityType::Circle:
      case EntityType::Arc:
      case EntityType::Point:
      case EntityType::Solid:
      case EntityType::Hatch:
      case EntityType::Image:
      case EntityType::Wipeout:
      case EntityType::Region:
        break;
    }
  };
  for (auto* l : {&d_->model_, &d_->paper_})
    for (auto& e : l->items_) visit(*e, visit);
  for (const auto& b : d_->blocks_)
    for (auto& e : b->entities) visit(*e, visit);
}

}  // namespace dravik::cad
