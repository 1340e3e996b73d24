// Reading a drawing from DXF text.
//
// Stage 1 (dxf_tags): lines -> tags with line numbers.
// Stage 2 (here): tags -> sections -> chunks (one object or entity each,
//   the tags up to the next group code 0).
// Stage 3: chunks -> table records, blocks, entities, objects.
// Stage 4: the drawing completes itself (finishLoading): required tables
//   and objects, handles for objects that had none, the spatial index.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/text_file.h"
#include "cad/dxf/audit.h"
#include "cad/db/drawing.h"
#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/entity_bodies.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/dxf_objects.h"
#include "cad/dxf/dxf_tags.h"
#include "cad/dxf/handle_repair.h"
#include "cad/db/entities.h"
#include "cad/db/entity_factory.h"
#include "cad/db/threads.h"

namespace dravik::cad {

/// Name of the xdata application under which regions made by this
/// database keep their outline (see dxf_writer.cpp).

class DrawingLoader {
public:
    DrawingLoader(std::string_view text, const ReadOptions& opt, LoadReport* report, long firstLine = 0)
        : text_(text), r_(text, opt.lenient, firstLine), ctx_(opt.lenient, report), lenient_(opt.lenient) {
        ctx_.setTextSize(text.size());
    }

    std::unique_ptr<Drawing> load();
    /// Called now and then with an offset below which the text is no longer
    /// looked at (lets a memory-mapped file drop the pages it has read).
    std::function<void(std::size_t)> release;
    /// The same for a part [from, to) of the text read by one of several
    /// threads: its pages may be dropped, and those after it brought in.
    std::function<void(std::size_t from, std::size_t to, std::size_t end)> releasePart;

private:
    using Chunk = std::vector<Tag>;

    bool next(Tag& t) { return r_.next(t); }
    // Reads the tags up to (not including) the next group code 0.
    void readChunk(Chunk& c);
    [[noreturn]] void fail(const std::string& what, long line) { throw DxfStructureError(what, line); }
    // strict: throws; lenient: records the repair
    void fault(int code, const std::string& what, long line);
    // Returns the type of the next (0, X) tag without consuming it, or ""
    // at the end of the text.
    std::string_view peekType(long* line = nullptr);

    void loadSection(std::string_view name);
    static bool isSectionName(std::string_view name);
    void loadHeader();
    void loadClasses();
    void loadTables();
    void loadTable(std::string_view name, long line);
    void loadBlocks();
    void loadEntities();
    bool loadEntitiesOnThreads();
    // What a part of the ENTITIES section holds, in file order, each space
    // apart: the part's reader has every entity at hand, so the join need
    // not look at them again.
    struct PartEntities {
        std::vector<std::unique_ptr<Entity>> model, paper;
    };
    // Reads every entity of the text (a part of an ENTITIES section).
    void readAllEntities(PartEntities& out);
    void loadObjects();
    void loadRawSection(std::string name);
    bool atSectionEnd(const Tag& t);

    // entity building
    std::unique_ptr<Entity> readEntity(std::string_view type, long line);
    std::unique_ptr<Entity> buildEntity(std::string_view type, const Chunk& c);
    void readFollowers(Entity& e);
    PolyVertex buildVertex(const Chunk& c);
    void parseXData(const Chunk& c, std::size_t from, XData& out);

    std::string_view text_;
    TagReader r_;
    LoadContext ctx_;
    bool lenient_;
    std::string codepage_ = "ANSI_1252";
    std::unique_ptr<Drawing> d_;
    Chunk chunk_;
    int acVersion_ = 1009;
    std::size_t released_ = 0;
};

void DrawingLoader::fault(int code, const std::string& what, long line) {
    if (!lenient_) fail(what, line);
    ctx_.issue(code, (line > 0 ? DxfError::atLine(line) : std::string()) + what, true);
}

void DrawingLoader::readChunk(Chunk& c) {
    c.clear();
    Tag t;
    while (next(t)) {
        if (t.code == 0) {
            r_.pushBack(t);
            return;
        }
        c.push_back(t);
    }
}

std::string_view DrawingLoader::peekType(long* line) {
    Tag t;
    if (!next(t)) return {};
    r_.pushBack(t);
    if (line) *line = t.line;
    return t.code == 0 ? t.value : std::string_view{};
}

bool DrawingLoader::atSectionEnd(const Tag& t) {
    if (t.code != 0) return false;
    if (t.value == "ENDSEC") return true;
    if (t.value == "SECTION" || t.value == "EOF") {
        fault(3, std::string(t.value) + " 之前缺少 ENDSEC", t.line);
        r_.pushBack(t);
        return true;
    }
    return false;
}

std::unique_ptr<Drawing> DrawingLoader::load() {
    d_.reset(new Drawing(Drawing::Bare{}));
    Tag t;
    bool sawEof = false;
    while (next(t)) {
        if (t.code == 2 && isSectionName(t.value)) {
            // a section whose "0 SECTION" line was lost: what follows is
            // plainly that section, and is read as such
            fault(3, "段 " + std::string(t.value) + " 之前缺少 SECTION", t.line);
            loadSection(t.value);
            continue;
        }
        if (t.code != 0) {
            fault(3, "此处应为组码 0 (SECTION)，却是组码 " + std::to_string(t.code), t.line);
            continue;
        }
        if (t.value == "EOF") {
            sawEof = true;
            break;
        }
        if (t.value != "SECTION") {
            fault(3, "此处应为 SECTION，却是“" + std::string(t.value) + "”", t.line);
            readChunk(chunk_);
            continue;
        }
        Tag name;
        if (!next(name) || name.code != 2) {
            fault(3, "此处应为段名 (组码 2)", name.line ? name.line : t.line);
            if (name.code == 0) r_.pushBack(name);
            continue;
        }
        loadSection(name.value);
    }
    if (!sawEof) fault(3, "文件末尾缺少 EOF", r_.line());
    if (r_.skippedPairs() > 0)
        ctx_.issue(4, "跳过了 " + std::to_string(r_.skippedPairs()) + " 对无法识别的行", true);
    reportRepairs(text_, d_->finishLoading(), ctx_);
    // references to what the file lacks are repaired as the CAD does when
    // it opens a drawing (missing layers created, unknown linetypes and
    // styles reset); the repairs are reported
    LoadReport own;
    audit(*d_, ctx_.report() ? *ctx_.report() : own, true);
    return std::move(d_);
}

void DrawingLoader::loadSection(std::string_view name) {
    if (name == "HEADER") loadHeader();
    else if (name == "CLASSES") loadClasses();
    else if (name == "TABLES") loadTables();
    else if (name == "BLOCKS") loadBlocks();
    else if (name == "ENTITIES") loadEntities();
    else if (name == "OBJECTS") loadObjects();
    else loadRawSection(std::string(name));
}

bool DrawingLoader::isSectionName(std::string_view name) {
    for (std::string_view known : {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS", "THUMBNAILIMAGE",
                                   "ACDSDATA"})
        if (name == known) return true;
    return false;
}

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

void pushExtra(RawTags& extras, std::string_view subclass, RawTag t) {
    // find the last marker in extras
    std::string_view last;
    bool anyMarker = false;
    for (auto it = extras.rbegin(); it != extras.rend(); ++it)
        if (it->code == 100) {
            last = it->value;
            anyMarker = true;
            break;
        }
    if (!subclass.empty() && (!anyMarker || last != subclass)) extras.push_back({100, std::string(subclass)});
    extras.push_back(std::move(t));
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
        if (x.code == 5 || x.code == 105) head = ctx_.handle(x);
        else if (x.code == 330 || x.code == 70 || (x.code == 100 && x.value == "AcDbSymbolTable")) continue;
        else headExtras.push_back(ctx_.raw(x));
    }
    auto setHead = [&](auto& table) {
        table.handle = head;
        table.headExtras = std::move(headExtras);
    };
    if (name == "LAYER") setHead(d.layers_);
    else if (name == "LTYPE") setHead(d.linetypes_);
    else if (name == "STYLE") setHead(d.styles_);
    else if (name == "APPID") setHead(d.appIds_);
    else if (name == "VPORT") setHead(d.vports_);
    else if (name == "VIEW") setHead(d.views_);
    else if (name == "UCS") setHead(d.ucss_);
    else if (name == "DIMSTYLE") setHead(d.dimStyles_);
    else if (name == "BLOCK_RECORD") setHead(d.blocks_);
    else ctx_.issue(6, "未知的表 " + name + " 已舍弃", false);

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
                forRecordTags(chunk_, ctx_, *rec, false, [&](const Tag& x) {
                    switch (x.code) {
                        case 100: return;
                        case 2: rec->name = ctx_.name(x); return;
                        case 70: rec->flags = static_cast<std::int16_t>(ctx_.integer(x)); return;
                        case 62: {
                            int c = ctx_.color(x, -255, 255, 7, " 7 号色");
                            rec->off = c < 0;
                            rec->color = static_cast<std::int16_t>(c < 0 ? -c : c);
                            colorSeen = true;
                            return;
                        }
                        case 420: rec->trueColor = ctx_.integer(x); return;
                        case 6: rec->linetype = ctx_.name(x); return;
                        case 290: rec->plot = ctx_.integer(x) != 0; return;
                        case 370: rec->lineweight = static_cast<std::int16_t>(ctx_.integer(x)); return;
                        case 390: rec->plotStyle = ctx_.handle(x); return;
                        case 347: rec->material = ctx_.handle(x); return;
                        default: pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x));
                    }
                }, xfrom);
                (void)colorSeen;
                parseXData(chunk_, xfrom, rec->xdata);
                if (d.layers_.find(rec->name)) fault(101, "图层“" + rec->name.str() + "”重复定义", recLine);
                else d.layers_.add(std::move(rec));
            } else if (name == "LTYPE") {
                auto rec = std::make_unique<Linetype>();
                bool inPattern = false;
                forRecordTags(chunk_, ctx_, *rec, false, [&](const Tag& x) {
                    if (x.code == 100) return;
                    if (!inPattern) {
                        switch (x.code) {
                            case 2: rec->name = ctx_.name(x); return;
                            case 70: rec->flags = static_cast<std::int16_t>(ctx_.integer(x)); return;
                            case 3: rec->description = ctx_.text(x); return;
                            case 72: inPattern = true; break;
                            default: pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x)); return;
                        }
                    }
                    if (x.code == 40 && rec->pattern.size() <= 2) rec->patternLength = ctx_.real(x);
                    if (x.code == 49) rec->dashes.push_back(ctx_.real(x));
                    rec->pattern.push_back(ctx_.raw(x));
                }, xfrom);
                parseXData(chunk_, xfrom, rec->xdata);
                if (!d.linetypes_.find(rec->name)) d.linetypes_.add(std::move(rec));
            } else if (name == "STYLE") {
                auto rec = std::make_unique<TextStyle>();
                forRecordTags(chunk_, ctx_, *rec, false, [&](const Tag& x) {
                    switch (x.code) {
                        case 100: return;
                        case 2: rec->name = ctx_.name(x); return;
                        case 70: rec->flags = static_cast<std::int16_t>(ctx_.integer(x)); return;
                        case 40: rec->fixedHeight = ctx_.real(x); return;
                        case 41: rec->widthFactor = ctx_.real(x); return;
                        case 50: rec->oblique = ctx_.real(x); return;
                        case 71: rec->generation = static_cast<std::int16_t>(ctx_.integer(x)); return;
                        case 42: rec->lastHeight = ctx_.real(x); return;
                        case 3: rec->font = ctx_.text(x); return;
                        case 4: rec->bigFont = ctx_.text(x); return;
                        default: pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x));
                    }
                }, xfrom);
                parseXData(chunk_, xfrom, rec->xdata);
                // shape files have an empty name: keep them all
                if (rec->name.empty()) rec->name = Name("*shape" + handleToHex(rec->handle) + "_" + rec->font);
                if (!d.styles_.find(rec->name)) d.styles_.add(std::move(rec));
            } else if (name == "APPID") {
                auto rec = std::make_unique<AppId>();
                forRecordTags(chunk_, ctx_, *rec, false, [&](const Tag& x) {
                    switch (x.code) {
                        case 100: return;
                        case 2: rec->name = ctx_.name(x); return;
                        case 70: rec->flags = static_cast<std::int16_t>(ctx_.integer(x)); return;
                        default: pushExtra(rec->extras, ctx_.subclass, ctx_.raw(x));
                    }
                }, xfrom);
                parseXData(chunk_, xfrom, rec->xdata);
                if (!d.appIds_.find(rec->name)) d.appIds_.add(std::move(rec));
            } else if (name == "BLOCK_RECORD") {
                TableRecord tmp;
                auto b = std::make_unique<BlockDef>();
                forRecordTags(chunk_, ctx_, tmp, false, [&](const Tag& x) {
                    switch (x.code) {
                        case 100: return;
                        case 2: b->name = ctx_.name(x); return;
                        case 70: b->insertUnits = static_cast<std::int16_t>(ctx_.integer(x)); return;
                        case 280: b->explodable = ctx_.integer(x) != 0; return;
                        case 281: b->scalable = ctx_.integer(x) != 0; return;
                        case 340: b->layout = ctx_.handle(x); return;
                        default: pushExtra(b->recordExtras, ctx_.subclass, ctx_.raw(x));
                    }
                }, xfrom);
                parseXData(chunk_, xfrom, b->recordXData);
                b->recordHandle = tmp.handle;
                b->recordAppData = std::move(tmp.appData);
                // A record without a name can be referenced by nothing and
                // would make a file no reader opens: it is left out.
                if (b->name.empty())
                    ctx_.issue(102, DxfError::atLine(recLine) + "BLOCK_RECORD 没有块名，已舍弃", true);
                else if (!d.blocks_.find(b->name))
                    d.blocks_.add(std::move(b));
            } else {
                bool dim = name == "DIMSTYLE";
                auto rec = std::make_unique<TableRecord>();
                forRecordTags(chunk_, ctx_, *rec, dim, [&](const Tag& x) {
                    if (x.code == 2) rec->name = ctx_.name(x);
                    if (x.code == 70) rec->flags = static_cast<std::int16_t>(ctx_.integer(x));
                    rec->extras.push_back(ctx_.raw(x));
                }, xfrom);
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
            if (x.code >= 1000) { xfrom = i; break; }
            switch (x.code) {
                case 5: tmp->blockHandle = ctx_.handle(x); break;
                case 330: if (!ownerSeen) { ownerSeen = true; owner = ctx_.handle(x); break; } [[fallthrough]];
                default:
                    if (x.code == 102 && !x.value.empty() && x.value.front() == '{') {
                        for (; i < chunk_.size(); ++i) {
                            tmp->blockAppData.push_back(ctx_.raw(chunk_[i]));
                            if (chunk_[i].code == 102 && chunk_[i].value == "}") break;
                        }
                        break;
                    }
                    if (x.code == 100) { ctx_.subclass = x.value; break; }
                    switch (x.code) {
                        case 8: tmp->layer = ctx_.name(x); break;
                        case 2: tmp->name = ctx_.name(x); break;
                        case 3: break;  // the name again
                        case 70: tmp->blockFlags = static_cast<std::int16_t>(ctx_.integer(x)); break;
                        case 10: tmp->base.x = ctx_.real(x); break;
                        case 20: tmp->base.y = ctx_.real(x); break;
                        case 30: tmp->base.z = ctx_.real(x); break;
                        case 1: tmp->xrefPath = ctx_.text(x); break;
                        case 4: tmp->description = ctx_.text(x); break;
                        case 67: break;
                        default: pushExtra(tmp->blockExtras, ctx_.subclass, ctx_.raw(x));
                    }
            }
        }
        parseXData(chunk_, xfrom, tmp->blockXData);
        // R12 names the two layout blocks $MODEL_SPACE and $PAPER_SPACE;
        // they are the layouts, not two more blocks.
        if (tmp->name.sameNoCase("$MODEL_SPACE")) tmp->name = Name("*Model_Space");
        else if (tmp->name.sameNoCase("$PAPER_SPACE")) tmp->name = Name("*Paper_Space");
        if (tmp->name.empty()) {
            fault(102, "BLOCK 没有块名", blockLine);
        }
        BlockDef* b = d.blocks_.find(tmp->name);
        if (!b) {
            auto nb = std::make_unique<BlockDef>();
            nb->name = tmp->name;
            b = &d.blocks_.add(std::move(nb));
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
                    if (x.code == 5) b->endHandle = ctx_.handle(x);
                    else if (x.code == 330 || x.code == 8 || x.code == 67 ||
                             (x.code == 100 && (x.value == "AcDbEntity" || x.value == "AcDbBlockEnd")))
                        continue;
                    else b->endExtras.push_back(ctx_.raw(x));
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

// --- ENTITIES ------------------------------------------------------------------

void DrawingLoader::loadEntities() {
    Drawing& d = *d_;
    loadEntitiesOnThreads();
    Tag t;
    while (next(t)) {
        if (atSectionEnd(t)) break;
        if (t.code != 0) continue;
        std::unique_ptr<Entity> e = readEntity(t.value, t.line);
        if (!e) continue;
        (e->paperSpace ? d.paper_ : d.model_).items_.push_back(std::move(e));
        if (release && r_.position() > released_ + (8u << 20)) {
            released_ = r_.position() - (1u << 16);
            release(released_);
        }
    }
}

namespace {

// The start of the line after the one holding `from` (or `from` itself at a
// line start), and the end of the line that starts at `at`, its CR aside.
std::size_t nextLineStart(std::string_view text, std::size_t from) {
    if (from == 0 || from >= text.size()) return std::min(from, text.size());
    if (text[from - 1] == '\n') return from;
    const std::size_t nl = text.find('\n', from);
    return nl == std::string_view::npos ? text.size() : nl + 1;
}
std::string_view lineAt(std::string_view text, std::size_t at) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}
bool isGroupCodeZero(std::string_view line) {
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string_view::npos || line[i] != '0') return false;
    return line.find_first_not_of(" \t", i + 1) == std::string_view::npos;
}
bool startsWithLetter(std::string_view line) {
    return !line.empty() && ((line[0] >= 'A' && line[0] <= 'Z') || (line[0] >= 'a' && line[0] <= 'z'));
}

// The offset of the first group code 0 at or after `from` that starts an
// entity of its own (not a vertex, attribute or sequence end, which belong
// to the entity before them), or of "ENDSEC"; npos when there is none.
// Lines pair up as code and value, so a line "0" followed by one that
// begins with a letter is a group code 0: were the "0" a value, the line
// after it would be a group code, which is a number.
std::size_t entityStart(std::string_view text, std::size_t from, bool* endsec) {
    for (std::size_t at = nextLineStart(text, from); at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) break;
        if (isGroupCodeZero(lineAt(text, at)) && nl + 1 < text.size()) {
            const std::string_view type = lineAt(text, nl + 1);
            if (startsWithLetter(type) && type != "VERTEX" && type != "SEQEND" && type != "ATTRIB") {
                *endsec = type == "ENDSEC";
                return at;
            }
        }
        at = nl + 1;
    }
    return std::string_view::npos;
}

// A thread's heap grows a page at a time as it fills, each step changing
// the process's memory map under a lock that every page fault and every
// other thread's growth also take; readers on several threads then spend
// more time queueing than reading.  Growing the heap to about what the
// thread's next part will need, and handing that back, leaves the room
// mapped so the reading that follows no longer takes the lock.  It is done
// before each part a thread takes: the threads share the parts as they come
// free, so what one of them reads is not known beforehand, and room already
// there costs only the allocations.
//
// The pages the part will surely fill (`populate` bytes) are also brought
// in at once: one call instead of a fault for each page, which is what the
// reading would otherwise spend most of its time on.  The last block stays
// taken until the part is read (the returned pointer, to be freed then), so
// the free room below it is not handed back to the system before the part
// uses it; once freed, what the part left unused is.
void* growThreadHeap(std::size_t bytes, std::size_t populate) {
    constexpr std::size_t kBlock = 96u << 10;  // below the size served by a mapping of its own
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 2);
    for (std::size_t got = 0; got < bytes; got += kBlock) blocks.push_back(std::malloc(kBlock));
    void* fence = std::malloc(kBlock);
#ifdef MADV_POPULATE_WRITE
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t done = 0;
    for (void* b : blocks) {
        if (!b || done >= populate) break;
        // whole pages inside the block (its first bytes hold the heap's own
        // bookkeeping, which is written anyway)
        const auto from = (reinterpret_cast<std::uintptr_t>(b) + page - 1) / page * page;
        const auto to = (reinterpret_cast<std::uintptr_t>(b) + kBlock) / page * page;
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);  // failure is harmless
        done += kBlock;
    }
#else
    (void)populate;
#endif
    for (void* b : blocks) std::free(b);
    return fence;
}

}  // namespace

// A large ENTITIES section of a sound drawing is read on several threads,
// each taking a run of whole entities; the entities join the drawing in
// file order.  Whatever goes wrong on any thread (a fault, an unexpected
// layout) makes the section be read again by the one reader, so messages
// and repairs are exactly those of reading in one pass.  Returns whether
// the section was read; the reader then stands at its ENDSEC.
bool DrawingLoader::loadEntitiesOnThreads() {
    constexpr std::size_t kPartMin = 2u << 20;  // smaller sections are not worth threads
    const std::size_t start = r_.position();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (lenient_ || r_.hasPushedBack() || text_.size() - start < 2 * kPartMin || cores < 2) return false;

    // The section's end: the first line "ENDSEC" after a group code 0,
    // looked for on all threads at once (which also brings the file's pages
    // in side by side).
    auto isEndsecAt = [&](std::size_t at) {
        if (at < 2 || text_[at - 1] != '\n' || lineAt(text_, at) != "ENDSEC") return std::string_view::npos;
        const std::size_t before = text_.rfind('\n', at - 2);
        const std::size_t codeLine = before == std::string_view::npos ? 0 : before + 1;
        return codeLine >= start && isGroupCodeZero(lineAt(text_, codeLine)) ? codeLine : std::string_view::npos;
    };
    const std::size_t searchers = std::min<std::size_t>(cores, 8);
    std::vector<std::size_t> ends(searchers, std::string_view::npos);
    {
        const std::size_t span = text_.size() - start;
        onThreads(searchers, [&](std::size_t k) {
                const std::size_t from = start + span * k / searchers;
                const std::size_t to = std::min(text_.size(), start + span * (k + 1) / searchers + 5);
                for (std::size_t at = from; at + 6 <= to;) {
                    const void* p = ::memmem(text_.data() + at, to - at, "ENDSEC", 6);
                    if (!p) break;
                    at = static_cast<std::size_t>(static_cast<const char*>(p) - text_.data());
                    if ((ends[k] = isEndsecAt(at)) != std::string_view::npos) break;
                    at += 6;
                }
            });
    }
    std::size_t end = std::string_view::npos;
    for (std::size_t e : ends)
        if (e != std::string_view::npos) {
            end = e;
            break;
        }
    if (end == std::string_view::npos || end - start < 2 * kPartMin) return false;

    // Parts of about a megabyte, taken in turn by a few readers: some
    // entities cost more per byte than others, and small parts keep the
    // readers busy until the end.
    constexpr std::size_t kPart = 1u << 20;
    const std::size_t readers = std::min<std::size_t>(cores, 8);
    const std::size_t parts = std::max<std::size_t>(readers, (end - start) / kPart);
    std::vector<std::size_t> bounds{start};
    for (std::size_t k = 1; k < parts; ++k) {
        bool isEnd = false;
        const std::size_t at = entityStart(text_, start + (end - start) * k / parts, &isEnd);
        if (at == std::string_view::npos || isEnd || at >= end) break;
        if (at > bounds.back()) bounds.push_back(at);
    }
    bounds.push_back(end);
    const std::size_t n = bounds.size() - 1;
    if (n < 2) return false;

    // Each part numbers its lines from its own start; a part that has
    // anything to report is read again in one pass, so every message
    // names the line of the whole file.
    std::vector<PartEntities> found(n);
    std::vector<long> lines(n, 0);
    std::vector<char> failed(n, 0);
    std::atomic<std::size_t> nextPart{0};
    auto readPart = [&](std::size_t k) {
        try {
            LoadReport report;
            DrawingLoader part(text_.substr(bounds[k], bounds[k + 1] - bounds[k]), ReadOptions{}, &report);
            part.ctx_.setTextSize(text_.size());
            part.ctx_.version = ctx_.version;
            part.ctx_.setEncoding(acVersion_, codepage_);
            if (releasePart)
                part.release = [&, k](std::size_t offset) { releasePart(bounds[k], bounds[k] + offset, bounds[k + 1]); };
            part.readAllEntities(found[k]);
            lines[k] = part.r_.line();
            if (!report.fixed.empty() || !report.unfixed.empty()) failed[k] = 1;
        } catch (...) {
            failed[k] = 1;
        }
    };
    onThreads(std::min(readers, n), [&](std::size_t) {
        for (std::size_t k; (k = nextPart.fetch_add(1)) < n;) {
            // a sheet's objects take about 1.7 times their text, some parts up to 2.5
            const std::size_t text = bounds[k + 1] - bounds[k];
            void* fence = growThreadHeap(text * 3, text * 3 / 2);
            readPart(k);
            std::free(fence);
        }
    });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return false;

    Drawing& d = *d_;
    auto join = [&](EntityList& list, auto spaceOf) {
        std::size_t total = list.items_.size();
        for (auto& part : found) total += spaceOf(part).size();
        list.items_.reserve(total);
        for (auto& part : found) std::move(spaceOf(part).begin(), spaceOf(part).end(), std::back_inserter(list.items_));
    };
    join(d.model_, [](PartEntities& p) -> auto& { return p.model; });
    join(d.paper_, [](PartEntities& p) -> auto& { return p.paper; });
    long line = r_.line();
    for (long l : lines) line += l;
    r_.seek(end, line);
    released_ = end;
    if (release) release(end);
    return true;
}

void DrawingLoader::readAllEntities(PartEntities& out) {
    Tag t;
    std::size_t released = 0;
    while (next(t)) {
        if (t.code != 0) continue;
        // a section boundary inside the part: the single reader decides
        if (t.value == "SECTION" || t.value == "ENDSEC" || t.value == "EOF")
            throw DxfStructureError("段结构有误", t.line);
        std::unique_ptr<Entity> e = readEntity(t.value, t.line);
        if (e) (e->paperSpace ? out.paper : out.model).push_back(std::move(e));
        if (release && r_.position() > released + (1u << 20)) {
            released = r_.position() - (1u << 16);
            release(released);
        }
    }
    if (release) release(r_.position());  // the part is read: its pages may go
}

std::unique_ptr<Entity> DrawingLoader::readEntity(std::string_view type, long line) {
    std::string typeName(type);
    readChunk(chunk_);
    std::unique_ptr<Entity> e;
    try {
        if (typeName == "VERTEX" || typeName == "SEQEND" || typeName == "ATTRIB") {
            fault(103, "不属于任何 POLYLINE 或 INSERT 的 " + typeName + " 已舍弃", line);
            return nullptr;
        }
        e = buildEntity(typeName, chunk_);
        readFollowers(*e);
    } catch (const DxfError& err) {
        if (!lenient_) throw;
        ctx_.issue(8, DxfError::atLine(line) + typeName + " 已舍弃: " + err.what(), true);
        return nullptr;
    }
    return e;
}

void DrawingLoader::parseXData(const Chunk& c, std::size_t from, XData& out) {
    XData::Record rec;
    bool have = false;
    for (std::size_t i = from; i < c.size(); ++i) {
        const Tag& t = c[i];
        int code = t.code;
        if (code == 1001) {
            if (have) out.appendRecord(std::move(rec));
            rec = XData::Record();
            // room for the record's items (a point takes three tags), so
            // that the many short records of a sheet hold no spare items
            std::size_t tags = 1;
            while (i + tags < c.size() && c[i + tags].code != 1001) ++tags;
            rec.reserve(tags);
            rec.emplace_back(1001, ctx_.text(t));
            have = true;
            continue;
        }
        if (!have) {
            fault(201, "没有应用名 (1001) 的扩展数据已舍弃", t.line);
            continue;
        }
        switch (xdataKind(code)) {
            case XKind::String:
                rec.emplace_back(code, (code == 1004 || code == 1005) ? std::string(t.value) : ctx_.text(t));
                break;
            case XKind::Real: rec.emplace_back(code, ctx_.real(t)); break;
            case XKind::Int16:
            case XKind::Int32: rec.emplace_back(code, ctx_.integer(t)); break;
            case XKind::Point: {
                Point3 p{ctx_.real(t), 0, 0};
                if (i + 1 < c.size() && c[i + 1].code == code + 10) p.y = ctx_.real(c[++i]);
                if (i + 1 < c.size() && c[i + 1].code == code + 20) p.z = ctx_.real(c[++i]);
                rec.emplace_back(code, p);
                break;
            }
            case XKind::Invalid:
                fault(202, "组码 " + std::to_string(code) + " 不能用于扩展数据", t.line);
                break;
        }
    }
    if (have) out.appendRecord(std::move(rec));
}

std::unique_ptr<Entity> DrawingLoader::buildEntity(std::string_view type, const Chunk& c) {
    std::unique_ptr<Entity> e = createEntity(type);
    Entity& en = *e;
    const bool raw = en.type() == EntityType::Other;
    EntityBodyLoader body(en);
    ctx_.subclass = {};
    bool common = true;  // inside the common (AcDbEntity) part
    bool ownerSeen = false;
    std::string_view lastExtraMarker;
    bool extraMarker = false;
    std::size_t n = c.size();
    std::size_t i = 0;
    for (; i < n; ++i) {
        const Tag& t = c[i];
        int code = t.code;
        if (code >= 1000) break;  // extended data
        if (code == 100) {
            ctx_.subclass = t.value;
            if (t.value != "AcDbEntity") common = false;
            if (raw && !common) body.take(t, ctx_, false);
            continue;
        }
        if (code == 102 && common && !t.value.empty() && t.value.front() == '{') {
            for (; i < n; ++i) {
                en.appData.push_back(ctx_.raw(c[i]));
                if (c[i].code == 102 && c[i].value == "}") break;
            }
            continue;
        }
        if (code == 67 && !raw) {
            // the paper-space flag, wherever a writer put it (some put it
            // after the entity's own subclass marker)
            en.paperSpace = ctx_.integer(t) != 0;
            continue;
        }
        if (common) {
            if (code == 5) {
                en.handle = ctx_.handle(t);
                continue;
            }
            if (code == 330 && !ownerSeen) {
                en.owner = ctx_.handle(t);
                ownerSeen = true;
                continue;
            }
            if (loadCommonTag(en, t, ctx_)) continue;
        }
        if (code == 39 && en.hasThickness()) {
            en.thickness = ctx_.real(t);
            continue;
        }
        // in the common part: a tag of the type's own where a writer left
        // out the type's marker
        if (body.take(t, ctx_, !raw && common && ctx_.subclass == "AcDbEntity")) continue;
        std::string_view marker = ctx_.subclass;
        if (!marker.empty() && (!extraMarker || marker != lastExtraMarker)) {
            en.extras.push_back({100, std::string(marker)});
            lastExtraMarker = marker;
            extraMarker = true;
        }
        en.extras.push_back(ctx_.raw(t));
    }
    parseXData(c, i, en.xdata);
    body.done(ctx_);
    // our own outline record (regions made by this database)
    if (en.type() == EntityType::Region) takeRegionOutline(static_cast<Region&>(en));
    return e;
}

PolyVertex DrawingLoader::buildVertex(const Chunk& c) {
    PolyVertex v;
    ctx_.subclass = {};
    bool ownerSeen = false;
    std::size_t i = 0;
    for (; i < c.size(); ++i) {
        const Tag& t = c[i];
        if (t.code >= 1000) break;
        switch (t.code) {
            case 100: ctx_.subclass = t.value; continue;
            case 5: v.handle = ctx_.handle(t); continue;
            case 330: if (!ownerSeen) { ownerSeen = true; continue; } break;
            case 8: v.layer = ctx_.name(t); continue;
            case 10: v.location.x = ctx_.real(t); continue;
            case 20: v.location.y = ctx_.real(t); continue;
            case 30: v.location.z = ctx_.real(t); continue;
            case 40: v.startWidth = ctx_.real(t); continue;
            case 41: v.endWidth = ctx_.real(t); continue;
            case 42: v.bulge = ctx_.real(t); continue;
            case 70: v.flags = static_cast<std::int16_t>(ctx_.integer(t)); continue;
            case 50: v.tangent = ctx_.real(t); continue;
            case 71: case 72: case 73: case 74: v.faceIndex[t.code - 71] = ctx_.integer(t); continue;
            case 67: continue;
            default: break;
        }
        if (t.code == 102 && !t.value.empty() && t.value.front() == '{') {
            for (; i < c.size(); ++i)
                if (c[i].code == 102 && c[i].value == "}") break;
            continue;  // reactors of vertices are not kept
        }
        std::string_view sub = ctx_.subclass;
        // keep with the subclass the writer writes them under
        std::string_view key = sub == "AcDbEntity" || sub.empty() ? sub : std::string_view("AcDb2dVertex");
        if (sub == "AcDb3dPolylineVertex" || sub == "AcDbPolyFaceMeshVertex" || sub == "AcDbPolygonMeshVertex" ||
            sub == "AcDbFaceRecord" || sub == "AcDbVertex")
            key = sub;
        pushExtra(v.extras, key, ctx_.raw(t));
    }
    parseXData(c, i, v.xdata);
    return v;
}

void DrawingLoader::readFollowers(Entity& e) {
    bool isPolyline = e.type() == EntityType::Polyline;
    bool isInsert = e.type() == EntityType::Insert;
    if (!isPolyline && !isInsert) return;
    Tag t;
    for (;;) {
        long line = 0;
        std::string_view type = peekType(&line);
        if (isPolyline && type == "VERTEX") {
            next(t);
            readChunk(chunk_);
            static_cast<Polyline&>(e).vertices.push_back(buildVertex(chunk_));
            continue;
        }
        if (isInsert && (type == "ATTRIB")) {
            next(t);
            std::string ty(t.value);
            readChunk(chunk_);
            std::unique_ptr<Entity> a = buildEntity(ty, chunk_);
            static_cast<Insert&>(e).attribs.emplace_back(static_cast<Attrib*>(a.release()));
            continue;
        }
        if (type == "SEQEND") {
            next(t);
            readChunk(chunk_);
            Handle h = 0;
            Name layer = names::zero();
            RawTags extras;
            for (const Tag& x : chunk_) {
                if (x.code == 5) h = ctx_.handle(x);
                else if (x.code == 8) layer = ctx_.name(x);
                else if (x.code == 330 || x.code == 100 || x.code == 67) continue;
                else extras.push_back(ctx_.raw(x));
            }
            if (isPolyline) {
                auto& p = static_cast<Polyline&>(e);
                p.seqendHandle = h;
                p.seqendLayer = layer;
                p.seqendExtras = std::move(extras);
            } else {
                auto& ins = static_cast<Insert&>(e);
                ins.seqendHandle = h;
                ins.seqendLayer = layer;
                ins.seqendExtras = std::move(extras);
            }
            return;
        }
        // no SEQEND: an INSERT without attributes has none
        if (isPolyline || !static_cast<Insert&>(e).attribs.empty())
            fault(104, std::string(e.dxfType()) + " 之后缺少 SEQEND", line);
        return;
    }
}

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
        bool ownerSeen = false;
        int depth = 0;
        for (const Tag& x : chunk_) {
            if (x.code == 5 && o.handle == 0) o.handle = ctx_.handle(x);
            if (x.code == 102) depth += (!x.value.empty() && x.value.front() == '{') ? 1 : -1;
            if (x.code == 330 && !ownerSeen && depth == 0) {
                o.owner = ctx_.handle(x);
                ownerSeen = true;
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
                if (depth > 0) { g->appData.push_back(x); continue; }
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
                    case 300: g->description = x.value; break;
                    case 70: g->unnamed = x.value != "0"; break;
                    case 71: g->selectable = x.value != "0"; break;
                    case 340: g->entities.push_back(handleFromHex(x.value)); break;
                    default: break;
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
                    case 90: def->classVersion = ctx_.integer(tg); break;
                    case 1: def->fileName = x.value; break;
                    case 10: def->sizePixels.x = ctx_.real(tg); break;
                    case 20: def->sizePixels.y = ctx_.real(tg); break;
                    case 11: def->pixelSize.x = ctx_.real(tg); break;
                    case 21: def->pixelSize.y = ctx_.real(tg); break;
                    case 280: def->loaded = ctx_.integer(tg) != 0; break;
                    case 281: def->resolutionUnits = static_cast<std::int16_t>(ctx_.integer(tg)); break;
                    default: break;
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

void DrawingLoader::loadRawSection(std::string name) {
    RawSection s;
    s.name = std::move(name);
    Tag t;
    while (next(t)) {
        if (atSectionEnd(t)) break;
        s.tags.push_back(ctx_.raw(t));
    }
    d_->rawSections_.push_back(std::move(s));
}

// --- entry points -------------------------------------------------------------------

namespace {
void checkKind(std::string_view text) {
    if (text.find_first_not_of(" \t\r\n\xEF\xBB\xBF") == std::string_view::npos)
        throw DxfStructureError("文件是空的，其中没有图形");
    if (text.substr(0, 18) == "AutoCAD Binary DXF")
        throw DxfVersionError("不支持二进制 DXF 文件，请将图形另存为 ASCII DXF");
    if (text.size() >= 6 && text[0] == 'A' && text[1] == 'C' && text[2] == '1' && acVersionNumber(text.substr(0, 6)))
        throw DxfVersionError("这是 DWG 文件，只能打开 DXF 图形");
}
}  // namespace

std::unique_ptr<Drawing> readDxfString(std::string_view text, const ReadOptions& opt, LoadReport* report) {
    checkKind(text);
    DrawingLoader loader(text, opt, report);
    return loader.load();
}

namespace {
// The file mapped read-only for the time of loading.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw DxfFileError("无法打开 " + path + ": " + platform::SystemErrorText(errno));
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            throw DxfFileError("无法读取 " + path + ": 不是普通文件");
        }
        size_ = static_cast<std::size_t>(st.st_size);
        if (size_ > 0) {
            void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
            if (p == MAP_FAILED) {
                ::close(fd_);
                throw DxfFileError("无法读取 " + path + ": " + platform::SystemErrorText(errno));
            }
            data_ = static_cast<const char*>(p);
            ::madvise(p, size_, MADV_SEQUENTIAL);
            populate(0);
        }
    }
    ~MappedFile() {
        if (data_) ::munmap(const_cast<char*>(data_), size_);
        ::close(fd_);
    }
    std::string_view text() const { return {data_ ? data_ : "", size_}; }
    // Drops the pages before `offset` from this process (they are read
    // again from the file should anything look at them), and maps the
    // next window in one go rather than page by page.
    void release(std::size_t offset) {
        std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::size_t end = offset / page * page;
        if (end > released_) {
            ::madvise(const_cast<char*>(data_) + released_, end - released_, MADV_DONTNEED);
            released_ = end;
        }
        populate(offset);
    }
    // The same for one of several readers, which has read [from, upTo) of
    // its part [from, partEnd): only whole pages inside the part are
    // dropped, and the part's next few megabytes are brought in.
    void releasePart(std::size_t from, std::size_t upTo, std::size_t partEnd) const {
        const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        const std::size_t start = (from + page - 1) / page * page, end = upTo / page * page;
        if (end > start) ::madvise(const_cast<char*>(data_) + start, end - start, MADV_DONTNEED);
#ifdef MADV_POPULATE_READ
        const std::size_t ahead = upTo / page * page, aheadEnd = std::min(partEnd, upTo + (1u << 20));
        if (aheadEnd > ahead) ::madvise(const_cast<char*>(data_) + ahead, aheadEnd - ahead, MADV_POPULATE_READ);
#else
        (void)partEnd;
#endif
    }
    static constexpr std::size_t kWindow = 16u << 20;

private:
    void populate(std::size_t from) {
#ifdef MADV_POPULATE_READ
        std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::size_t start = std::max(from / page * page, populated_);
        std::size_t end = std::min(size_, from + kWindow);
        if (end > start) {
            ::madvise(const_cast<char*>(data_) + start, end - start, MADV_POPULATE_READ);  // failure is harmless
            populated_ = end;
        }
#else
        (void)from;
#endif
    }
    std::size_t populated_ = 0;
    int fd_ = -1;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t released_ = 0;
};
}  // namespace

std::unique_ptr<Drawing> readDxfFile(const std::string& path, const ReadOptions& opt, LoadReport* report) {
    MappedFile file(path);
    checkKind(file.text());
    DrawingLoader loader(file.text(), opt, report);
    loader.release = [&file](std::size_t offset) { file.release(offset); };
    loader.releasePart = [&file](std::size_t from, std::size_t upTo, std::size_t partEnd) {
        file.releasePart(from, upTo, partEnd);
    };
    std::unique_ptr<Drawing> d = loader.load();
    d->fileName = path;
    return d;
}

namespace {

// Whether any line of the file reads "SECTION" (blanks aside): the least a
// DXF drawing holds.
bool HasSectionLine(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char line[256];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        std::string_view v(line);
        while (!v.empty() && (v.back() == '\n' || v.back() == '\r' || v.back() == ' ' || v.back() == '\t'))
            v.remove_suffix(1);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
        found = v == "SECTION";
    }
    std::fclose(f);
    return found;
}

}  // namespace

namespace {
// Each repair once, in the order first made.
void addOnce(std::vector<AuditIssue>& list, AuditIssue issue) {
    for (const AuditIssue& i : list)
        if (i.code == issue.code && i.message == issue.message) return;
    list.push_back(std::move(issue));
}
}  // namespace

std::unique_ptr<Drawing> recoverDxfFile(const std::string& path, LoadReport& report, bool* repaired) {
    if (repaired) *repaired = false;
    try {
        std::unique_ptr<Drawing> d = readDxfFile(path, {}, &report);
        // a sound file whose audit repaired something: the user is told too
        if (repaired) *repaired = !report.fixed.empty();
        return d;
    } catch (const DxfFileError&) {
        throw;
    } catch (const DxfVersionError&) {
        throw;
    } catch (const DxfError& strict) {
        // Recovery mends damaged drawings; a file with no section at all is
        // no drawing, and opening it as an empty one would hide that.
        if (!HasSectionLine(path)) throw;
        // The strict reader's finding comes first (the lenient reading
        // makes the same repair there, said once); then every other
        // repair the lenient reading made.
        LoadReport lenient;
        std::unique_ptr<Drawing> d = readDxfFile(path, {true}, &lenient);
        report = {};
        report.recovered = true;
        const std::string first = strict.what();
        auto same = [&](const AuditIssue& i) { return i.message == first; };
        auto at = std::find_if(lenient.fixed.begin(), lenient.fixed.end(), same);
        if (at != lenient.fixed.end()) addOnce(report.fixed, *at);
        else report.fixed.push_back({0, first});
        for (AuditIssue& i : lenient.fixed) addOnce(report.fixed, std::move(i));
        for (AuditIssue& i : lenient.unfixed) addOnce(report.unfixed, std::move(i));
        if (repaired) *repaired = true;
        return d;
    }
}

std::string recoveryMessage(const std::string& fileName, const LoadReport& report) {
    std::string text = report.recovered ? "图形文件“" + fileName + "”已损坏，已按修复方式打开。修复了 " +
                                              std::to_string(report.fixed.size()) + " 处:"
                                        : "打开图形文件“" + fileName + "”时修复了 " +
                                              std::to_string(report.fixed.size()) + " 处:";
    for (const AuditIssue& i : report.fixed) text += "\n  " + i.message;
    if (!report.unfixed.empty()) {
        text += "\n未能修复 " + std::to_string(report.unfixed.size()) + " 处:";
        for (const AuditIssue& i : report.unfixed) text += "\n  " + i.message;
    }
    return text;
}

}  // namespace dravik::cad
