// Reading the HEADER, CLASSES, TABLES and BLOCKS sections.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_loader.h"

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
      fault(3, "HEADER 段中不应出现“" + std::string(t.value) + "”", t.line);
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
  if (acVersion_ > 1032) ctx_.issue(5, "图形版本 " + ver + " 比 R2018 新，按 R2018 读入", false);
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
void forRecordTags(const std::vector<Tag>& c, LoadContext& ctx, TableRecord& rec, bool dimstyle, F own,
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
      rec.owner = ctx.handle(t);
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
        fault(3, "TABLE 之后应为表名", t.line);
        if (name.code == 0) r_.pushBack(name);
        continue;
      }
      loadTable(name.value, name.line);
    } else if (t.code == 0) {
      fault(3, "此处应为 TABLE，却是“" + std::string(t.value) + "”", t.line);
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
  auto setHead = [&](auto& table) {
    table.handle = head;
    table.headExtras = std::move(headExtras);
  };
  if (name == "LAYER")
    setHead(d.layers_);
  else if (name == "LTYPE")
    setHead(d.linetypes_);
  else if (name == "STYLE")
    setHead(d.styles_);
  else if (name == "APPID")
    setHead(d.appIds_);
  else if (name == "VPORT")
    setHead(d.vports_);
  else if (name == "VIEW")
    setHead(d.views_);
  else if (name == "UCS")
    setHead(d.ucss_);
  else if (name == "DIMSTYLE")
    setHead(d.dimStyles_);
  else if (name == "BLOCK_RECORD")
    setHead(d.blocks_);
  else
    ctx_.issue(6, "未知的表 " + name + " 已舍弃", false);

  Tag t;
  while (next(t)) {
    if (t.code != 0) continue;
    if (t.value == "ENDTAB") return;
    if (t.value == "ENDSEC" || t.value == "SECTION" || t.value == "EOF" || t.value == "TABLE") {
      fault(3, "表 " + name + " 缺少 ENDTAB", t.line);
      r_.pushBack(t);
      return;
    }
    long recLine = t.line;
    readChunk(chunk_);
    ctx_.subclass = {};
    std::size_t xfrom = 0;
    try {
      if (name == "LAYER") {
        auto rec = std::make_unique<Layer>();
        bool colorSeen = false;
        forRecordTags(
            chunk_, ctx_, *rec, false,
            [&](const Tag& x) {
              switch (x.code) {
                case 100:
                  return;
                case 2:
                  rec->name = ctx_.name(x);
                  return;
                case 70:
                  rec->flags = static_cast<std::int16_t>(ctx_.integer(x));
                  return;
                case 62: {
                  int c = ctx_.color(x, -255, 255, 7, " 7 号色");
                  rec->off = c < 0;
                  rec->color = static_cast<std::int16_t>(c < 0 ? -c : c);
                  colorSeen = true;
                  return;
                }
                case 420:
                  rec->trueColor = ctx_.integer(x);
                  return;
                case 6:
                  rec->linetype = ctx_.name(x);
                  return;
                case 290:
                  rec->plot = ctx_.integer(x) != 0;
                  return;
                case 370:
                  rec->lineweight = static_cast<std::int16_t>(ctx_.integer(x));
                  return;
                case 390:
                  rec->plotStyle = ctx_.handle(x);
                  return;
                case 347:
                  rec->material = ctx_.handle(x);
                  return;
                default:
                  pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x));
              }
            },
            xfrom);
        (void)colorSeen;
        parseXData(chunk_, xfrom, rec->xdata);
        if (d.layers_.find(rec->name))
          fault(101, "图层“" + rec->name.str() + "”重复定义", recLine);
        else
          d.layers_.add(std::move(rec));
      } else if (name == "LTYPE") {
        auto rec = std::make_unique<Linetype>();
        bool inPattern = false;
        forRecordTags(
            chunk_, ctx_, *rec, false,
            [&](const Tag& x) {
              if (x.code == 100) return;
              if (!inPattern) {
                switch (x.code) {
                  case 2:
                    rec->name = ctx_.name(x);
                    return;
                  case 70:
                    rec->flags = static_cast<std::int16_t>(ctx_.integer(x));
                    return;
                  case 3:
                    rec->description = ctx_.text(x);
                    return;
                  case 72:
                    inPattern = true;
                    break;
                  default:
                    pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x));
                    return;
                }
              }
              if (x.code == 40 && rec->pattern.size() <= 2) rec->patternLength = ctx_.real(x);
              if (x.code == 49) rec->dashes.push_back(ctx_.real(x));
              rec->pattern.push_back(ctx_.raw(x));
            },
            xfrom);
        parseXData(chunk_, xfrom, rec->xdata);
        if (!d.linetypes_.find(rec->name)) d.linetypes_.add(std::move(rec));
      } else if (name == "STYLE") {
        auto rec = std::make_unique<TextStyle>();
        forRecordTags(
            chunk_, ctx_, *rec, false,
            [&](const Tag& x) {
              switch (x.code) {
                case 100:
                  return;
                case 2:
                  rec->name = ctx_.name(x);
                  return;
                case 70:
                  rec->flags = static_cast<std::int16_t>(ctx_.integer(x));
                  return;
                case 40:
                  rec->fixedHeight = ctx_.real(x);
                  return;
                case 41:
                  rec->widthFactor = ctx_.real(x);
                  return;
                case 50:
                  rec->oblique = ctx_.real(x);
                  return;
                case 71:
                  rec->generation = static_cast<std::int16_t>(ctx_.integer(x));
                  return;
                case 42:
                  rec->lastHeight = ctx_.real(x);
                  return;
                case 3:
                  rec->font = ctx_.text(x);
                  return;
                case 4:
                  rec->bigFont = ctx_.text(x);
                  return;
                default:
                  pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x));
              }
            },
            xfrom);
        parseXData(chunk_, xfrom, rec->xdata);
        // shape files have an empty name: keep them all
        if (rec->name.empty()) rec->name = Name("*shape" + handleToHex(rec->handle) + "_" + rec->font);
        if (const TextStyle* earlier = d.styles_.find(rec->name); earlier && !(earlier->name == rec->name))
          rec->name = renameTwin(false, rec->name, earlier->name, 0, recLine);
        if (!d.styles_.find(rec->name)) d.styles_.add(std::move(rec));
      } else if (name == "APPID") {
        auto rec = std::make_unique<AppId>();
        forRecordTags(
            chunk_, ctx_, *rec, false,
            [&](const Tag& x) {
              switch (x.code) {
                case 100:
                  return;
                case 2:
                  rec->name = ctx_.name(x);
                  return;
                case 70:
                  rec->flags = static_cast<std::int16_t>(ctx_.integer(x));
                  return;
                default:
                  pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x));
              }
            },
            xfrom);
        parseXData(chunk_, xfrom, rec->xdata);
        if (!d.appIds_.find(rec->name)) d.appIds_.add(std::move(rec));
      } else if (name == "BLOCK_RECORD") {
        TableRecord tmp;
        auto b = std::make_unique<BlockDef>();
        forRecordTags(
            chunk_, ctx_, tmp, false,
            [&](const Tag& x) {
              switch (x.code) {
                case 100:
                  return;
                case 2:
                  b->name = ctx_.name(x);
                  return;
                case 70:
                  b->insertUnits = static_cast<std::int16_t>(ctx_.integer(x));
                  return;
                case 280:
                  b->explodable = ctx_.integer(x) != 0;
                  return;
                case 281:
                  b->scalable = ctx_.integer(x) != 0;
                  return;
                case 340:
                  b->layout = ctx_.handle(x);
                  return;
                default:
                  pushExtra(b->recordExtras, ctx_.subclass, ctx_.raw(x));
              }
            },
            xfrom);
        parseXData(chunk_, xfrom, b->recordXData);
        b->recordHandle = tmp.handle;
        b->recordAppData = std::move(tmp.appData);
        // A record without a name can be referenced by nothing and
        // would make a file no reader opens: it is left out.
        if (const BlockDef* earlier = b->name.empty() ? nullptr : d.blocks_.find(b->name);
            earlier && !(earlier->name == b->name))
          b->name = renameTwin(true, b->name, earlier->name, b->recordHandle, recLine);
        if (b->name.empty())
          ctx_.issue(102, DxfError::atLine(recLine) + "BLOCK_RECORD 没有块名，已舍弃", true);
        else if (!d.blocks_.find(b->name))
          d.blocks_.add(std::move(b));
      } else {
        bool dim = name == "DIMSTYLE";
        auto rec = std::make_unique<TableRecord>();
        forRecordTags(
            chunk_, ctx_, *rec, dim,
            [&](const Tag& x) {
              if (x.code == 2) rec->name = ctx_.name(x);
              if (x.code == 70) rec->flags = static_cast<std::int16_t>(ctx_.integer(x));
              rec->extras.push_back(ctx_.raw(x));
            },
            xfrom);
        parseXData(chunk_, xfrom, rec->xdata);
        SymbolTable<TableRecord>* tab = name == "VPORT"  ? &d.vports_
                                        : name == "VIEW" ? &d.views_
                                        : name == "UCS"  ? &d.ucss_
                                        : dim            ? &d.dimStyles_
                                                         : nullptr;
        // VPORT may hold several "*Active" records (tiled views):
        // keep the first only as the lookup, all for writing is not
        // supported, so later duplicates are dropped
        if (tab && !tab->find(rec->name)) tab->add(std::move(rec));
      }
    } catch (const DxfError&) {
      if (!lenient_) throw;
      ctx_.issue(7, DxfError::atLine(recLine) + "无法读取的 " + name + " 记录已舍弃", true);
    }
  }
  fault(3, "表 " + name + " 未结束", line);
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
      fault(3, "此处应为 BLOCK，却是“" + std::string(t.value) + "”", t.line);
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
      fault(102, "BLOCK 没有块名", blockLine);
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
          fault(3, "缺少 ENDBLK", blockLine);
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
        fault(3, "块 " + b->name.str() + " 缺少 ENDBLK", line);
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
  fault(107, std::string(kind) + "“" + name.str() + "”与“" + earlier.str() + "”仅大小写不同，改名为“" + renamed + "”",
        line);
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
      default:
        break;
    }
  };
  for (auto* l : {&d_->model_, &d_->paper_})
    for (auto& e : l->items_) visit(*e, visit);
  for (const auto& b : d_->blocks_)
    for (auto& e : b->entities) visit(*e, visit);
}

}  // namespace dravik::cad
