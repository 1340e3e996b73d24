#include "cad/db/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include "cad/dxf/dxf_objects.h"
#include "cad/db/entities.h"
#include "cad/geom/extents.h"
#include "cad/geom/spatial_index.h"
#include "cad/db/threads.h"

namespace dravik::cad {

// --- EntityList -------------------------------------------------------------

void EntityList::compact() const {
    if (erasedCount_ == 0) return;
    std::size_t w = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->erased()) {
            if (graveyard_) graveyard_->push_back(std::move(items_[i]));
            continue;
        }
        if (w != i) items_[w] = std::move(items_[i]);
        items_[w]->slot_ = static_cast<std::uint32_t>(w);
        ++w;
    }
    items_.resize(w);
    erasedCount_ = 0;
}

std::size_t EntityList::size() const { return items_.size() - erasedCount_; }

Entity& EntityList::operator[](std::size_t i) const {
    if (erasedCount_ != 0) {
        // The newest entities are found from the end without compacting, as
        // long as few erased ones lie between them and the end.
        const std::size_t n = size();
        if (i >= n) throw std::out_of_range("EntityList index");
        constexpr std::size_t kTailWalk = 256;
        std::size_t fromEnd = n - 1 - i;  // live entities to pass over
        if (fromEnd < kTailWalk) {
            std::size_t steps = 0;
            for (std::size_t k = items_.size(); k-- > 0 && steps < kTailWalk; ++steps) {
                if (items_[k]->erased()) continue;
                if (fromEnd == 0) return *items_[k];
                --fromEnd;
            }
        }
    }
    compact();
    return *items_.at(i);
}

// --- system variables ---------------------------------------------------------

namespace {

enum class VarKind { Int, Real, Text, Point2, Point3 };

struct KnownVar {
    const char* name;
    VarKind kind;
    int code;          // group code in the header
    bool saved;        // kept in the drawing's header (else a session value)
};

// The system variables the commands use, with their kinds.  Every other
// variable present in the header is readable and settable as it is.
constexpr KnownVar kKnownVars[] = {
    {"ACADVER", VarKind::Text, 1, true},     {"DWGCODEPAGE", VarKind::Text, 3, true},
    {"USERR1", VarKind::Real, 40, true},     {"USERR2", VarKind::Real, 40, true},
    {"USERR3", VarKind::Real, 40, true},     {"USERR4", VarKind::Real, 40, true},
    {"USERR5", VarKind::Real, 40, true},     {"USERI1", VarKind::Int, 70, true},
    {"USERI2", VarKind::Int, 70, true},      {"USERI3", VarKind::Int, 70, true},
    {"USERI4", VarKind::Int, 70, true},      {"USERI5", VarKind::Int, 70, true},
    {"OSMODE", VarKind::Int, 70, true},      {"PDMODE", VarKind::Int, 70, true},
    {"PDSIZE", VarKind::Real, 40, true},     {"TEXTSTYLE", VarKind::Text, 7, true},
    {"TEXTSIZE", VarKind::Real, 40, true},   {"CLAYER", VarKind::Text, 8, true},
    {"CECOLOR", VarKind::Int, 62, true},     {"CELTYPE", VarKind::Text, 6, true},
    {"CELWEIGHT", VarKind::Int, 370, true},  {"CELTSCALE", VarKind::Real, 40, true},
    {"LTSCALE", VarKind::Real, 40, true},    {"PLINEWID", VarKind::Real, 40, true},
    {"VIEWCTR", VarKind::Point3, 10, true},  {"VIEWSIZE", VarKind::Real, 40, true},
    {"INSBASE", VarKind::Point3, 10, true},  {"EXTMIN", VarKind::Point3, 10, true},
    {"EXTMAX", VarKind::Point3, 10, true},   {"LIMMIN", VarKind::Point2, 10, true},
    {"LIMMAX", VarKind::Point2, 10, true},   {"ANGBASE", VarKind::Real, 50, true},
    {"ANGDIR", VarKind::Int, 70, true},      {"LUNITS", VarKind::Int, 70, true},
    {"LUPREC", VarKind::Int, 70, true},      {"AUNITS", VarKind::Int, 70, true},
    {"AUPREC", VarKind::Int, 70, true},      {"ORTHOMODE", VarKind::Int, 70, true},
    {"FILLMODE", VarKind::Int, 70, true},    {"MIRRTEXT", VarKind::Int, 70, true},
    {"INSUNITS", VarKind::Int, 70, true},    {"MEASUREMENT", VarKind::Int, 70, true},
    {"HANDSEED", VarKind::Text, 5, true},
    {"FILEDIA", VarKind::Int, 70, false},    {"SCREENSIZE", VarKind::Point2, 10, false},
    {"PALETTEOPAQUE", VarKind::Int, 70, false}, {"CMDECHO", VarKind::Int, 70, false},
    {"PICKFIRST", VarKind::Int, 70, false},  {"CMDDIA", VarKind::Int, 70, false},
    {"DWGNAME", VarKind::Text, 1, false},    {"DWGPREFIX", VarKind::Text, 1, false},
    {"EXPERT", VarKind::Int, 70, false},     {"HIGHLIGHT", VarKind::Int, 70, false},
};

const KnownVar* knownVar(std::string_view name) {
    std::string n = upperAscii(name);
    if (!n.empty() && n[0] == '$') n.erase(0, 1);
    for (const KnownVar& k : kKnownVars)
        if (n == k.name) return &k;
    return nullptr;
}

VarValue defaultOf(const KnownVar& k) {
    std::string_view n = k.name;
    if (n == "FILEDIA" || n == "CMDECHO" || n == "PICKFIRST" || n == "CMDDIA" || n == "HIGHLIGHT")
        return std::int32_t{1};
    if (n == "SCREENSIZE") return Point2{1600, 900};
    switch (k.kind) {
        case VarKind::Int: return std::int32_t{0};
        case VarKind::Real: return 0.0;
        case VarKind::Text: return std::string();
        case VarKind::Point2: return Point2{};
        case VarKind::Point3: return Point3{};
    }
    return {};
}

// Converts a value to the variable's kind; monostate when it does not fit.
VarValue coerce(const KnownVar& k, const VarValue& v) {
    switch (k.kind) {
        case VarKind::Int:
            if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
            if (auto* d = std::get_if<double>(&v))
                if (*d == static_cast<double>(static_cast<std::int32_t>(*d))) return static_cast<std::int32_t>(*d);
            return {};
        case VarKind::Real:
            if (auto* d = std::get_if<double>(&v)) return *d;
            if (auto* i = std::get_if<std::int32_t>(&v)) return static_cast<double>(*i);
            return {};
        case VarKind::Text:
            if (auto* s = std::get_if<std::string>(&v)) return *s;
            return {};
        case VarKind::Point2:
            if (auto* p = std::get_if<Point2>(&v)) return *p;
            if (auto* p = std::get_if<Point3>(&v)) return p->xy();
            return {};
        case VarKind::Point3:
            if (auto* p = std::get_if<Point3>(&v)) return *p;
            if (auto* p = std::get_if<Point2>(&v)) return Point3{p->x, p->y, 0};
            return {};
    }
    return {};
}

// A long straight polyline goes into the spatial index as runs of a few
// segments each: a contour of hundreds of vertices then costs a small probe
// inside its loop nothing, and a probe near it only the runs it meets.
constexpr std::size_t kIndexRun = Drawing::kIndexRun;

std::vector<Box> indexParts(const Entity& e) {
    if (e.type() != EntityType::LwPolyline) return {};
    const auto& p = static_cast<const LwPolyline&>(e);
    const std::size_t n = p.points.size();
    const bool plain = p.extrusion.x == 0 && p.extrusion.y == 0 && p.extrusion.z > 0;
    if (n <= 4 * kIndexRun || !plain || p.hasBulges()) return {};
    const std::size_t segments = p.closed ? n : n - 1;
    std::vector<Box> parts;
    parts.reserve(segments / kIndexRun + 1);
    for (std::size_t first = 0; first < segments; first += kIndexRun) {
        Box b;
        const std::size_t last = std::min(first + kIndexRun, segments);
        for (std::size_t i = first; i <= last; ++i) b.extend(Point3{p.points[i % n].x, p.points[i % n].y, p.elevation});
        parts.push_back(b);
    }
    return parts;
}

}  // namespace

// --- Drawing -----------------------------------------------------------------

Drawing::Drawing(Bare) : index_(std::make_unique<SpatialIndex>()) {
    model_.graveyard_ = &graveyard_;
    paper_.graveyard_ = &graveyard_;
}

Drawing::Drawing() : Drawing(Bare{}) {
    header_.set("$ACADVER", std::string("AC1024"), 1);
    header_.set("$DWGCODEPAGE", std::string("ANSI_936"), 3);
    header_.set("$INSBASE", Point3{}, 10);
    header_.set("$EXTMIN", Point3{1e20, 1e20, 1e20}, 10);
    header_.set("$EXTMAX", Point3{-1e20, -1e20, -1e20}, 10);
    header_.set("$LIMMIN", Point2{0, 0}, 10);
    header_.set("$LIMMAX", Point2{420, 297}, 10);
    header_.set("$ORTHOMODE", std::int32_t{0}, 70);
    header_.set("$FILLMODE", std::int32_t{1}, 70);
    header_.set("$LTSCALE", 1.0, 40);
    header_.set("$TEXTSIZE", 2.5, 40);
    header_.set("$TEXTSTYLE", std::string("Standard"), 7);
    header_.set("$CLAYER", std::string("0"), 8);
    header_.set("$CELTYPE", std::string("ByLayer"), 6);
    header_.set("$CECOLOR", std::int32_t{256}, 62);
    header_.set("$CELTSCALE", 1.0, 40);
    header_.set("$LUNITS", std::int32_t{2}, 70);
    header_.set("$LUPREC", std::int32_t{4}, 70);
    header_.set("$AUNITS", std::int32_t{0}, 70);
    header_.set("$AUPREC", std::int32_t{0}, 70);
    header_.set("$MIRRTEXT", std::int32_t{0}, 70);
    header_.set("$OSMODE", std::int32_t{4133}, 70);
    header_.set("$PDMODE", std::int32_t{0}, 70);
    header_.set("$PDSIZE", 0.0, 40);
    header_.set("$PLINEWID", 0.0, 40);
    for (const char* v : {"$USERI1", "$USERI2", "$USERI3", "$USERI4", "$USERI5"}) header_.set(v, std::int32_t{0}, 70);
    for (const char* v : {"$USERR1", "$USERR2", "$USERR3", "$USERR4", "$USERR5"}) header_.set(v, 0.0, 40);
    header_.set("$ANGBASE", 0.0, 50);
    header_.set("$ANGDIR", std::int32_t{0}, 70);
    header_.set("$CELWEIGHT", std::int32_t{-1}, 370);
    header_.set("$MEASUREMENT", std::int32_t{1}, 70);
    header_.set("$INSUNITS", std::int32_t{6}, 70);
    header_.set("$VIEWCTR", Point2{210, 148.5}, 10);
    header_.set("$VIEWSIZE", 297.0, 40);
    ensureDefaults();
    assignMissingHandles();
}

Drawing::~Drawing() = default;

std::string Drawing::dxfVersion() const { return header_.getString("$ACADVER", "AC1024"); }

Handle Drawing::newHandle() { return seed_++; }

void Drawing::reserveHandle(Handle h) {
    if (h >= seed_) seed_ = h + 1;
}

void Drawing::assignSubHandles(Entity& e) {
    if (e.type() == EntityType::Polyline) {
        auto& p = static_cast<Polyline&>(e);
        for (PolyVertex& v : p.vertices)
            if (v.handle == 0) v.handle = newHandle();
        if (p.seqendHandle == 0) p.seqendHandle = newHandle();
    } else if (e.type() == EntityType::Insert) {
        auto& ins = static_cast<Insert&>(e);
        for (auto& a : ins.attribs) {
            Entity* holder = byHandle_.get(a->handle);
            if (a->handle == 0 || (holder && holder != a.get())) {
                a->handle = newHandle();
            }
            a->owner = e.handle;
            byHandle_.set(a->handle, a.get());
        }
        if (!ins.attribs.empty() && ins.seqendHandle == 0) ins.seqendHandle = newHandle();
    } else if (e.type() == EntityType::Other) {
        auto& r = static_cast<RawEntity&>(e);
        for (auto& f : r.followers)
            if (f->handle == 0) f->handle = newHandle();
    }
}

void Drawing::registerHandle(Entity& e) {
    byHandle_.set(e.handle, &e);
    if (e.type() == EntityType::Insert)
        for (auto& a : static_cast<Insert&>(e).attribs) byHandle_.set(a->handle, a.get());
}

void Drawing::unregisterHandle(const Entity& e) {
    if (byHandle_.get(e.handle) == &e) byHandle_.erase(e.handle);
    if (e.type() == EntityType::Insert)
        for (auto& a : static_cast<const Insert&>(e).attribs) {
            if (byHandle_.get(a->handle) == a.get()) byHandle_.erase(a->handle);
        }
}

Entity& Drawing::add(std::unique_ptr<Entity> e) {
    if (e->handle == 0 || byHandle_.contains(e->handle)) e->handle = newHandle();
    else reserveHandle(e->handle);
    assignSubHandles(*e);
    EntityList& list = e->paperSpace ? paper_ : model_;
    BlockDef* space = blocks_.find(e->paperSpace ? "*Paper_Space" : "*Model_Space");
    e->owner = space ? space->recordHandle : 0;
    e->erased_ = false;
    Entity& ref = *e;
    ref.slot_ = static_cast<std::uint32_t>(list.items_.size());
    list.items_.push_back(std::move(e));
    registerHandle(ref);
    if (ref.type() == EntityType::Image && ref.handle) {
        auto& img = static_cast<Image&>(ref);
        if (img.imageDef && img.imageDefReactor == 0) {
            img.imageDefReactor = newHandle();
            objects_.push_back(makeImageDefReactor(img.imageDefReactor, img.handle));
        }
    }
    if (!ref.paperSpace && indexReady_) index_->set(&ref, boundingBox(ref, this), indexParts(ref));
    return ref;
}

Entity& Drawing::addCopy(const Entity& e) {
    std::unique_ptr<Entity> c = e.clone();
    return add(std::move(c));
}

void Drawing::applyCurrentProperties(Entity& e) const {
    e.layer = Name(header_.getString("$CLAYER", "0"));
    e.color = static_cast<std::int16_t>(header_.getInt("$CECOLOR", 256));
    e.linetype = Name(header_.getString("$CELTYPE", "ByLayer"));
    e.lineweight = static_cast<std::int16_t>(header_.getInt("$CELWEIGHT", -1));
    if (e.type() == EntityType::Text || e.type() == EntityType::Attrib)
        static_cast<Text&>(e).style = Name(header_.getString("$TEXTSTYLE", "Standard"));
}

bool Drawing::erase(Entity& e) {
    if (e.erased_) return false;
    EntityList& list = e.paperSpace ? paper_ : model_;
    if (e.slot_ >= list.items_.size() || list.items_[e.slot_].get() != &e) return false;
    e.erased_ = true;
    ++list.erasedCount_;
    erasedLog_.push_back(&e);
    unregisterHandle(e);
    if (indexReady_) index_->remove(&e);
    return true;
}

void Drawing::touch(Entity& e) {
    if (e.erased_) return;
    assignSubHandles(e);
    if (e.paperSpace) return;
    if (indexReady_ && e.slot_ < model_.items_.size() && model_.items_[e.slot_].get() == &e)
        index_->set(&e, boundingBox(e, this), indexParts(e));
}

Entity* Drawing::entityByHandle(Handle h) const {
    Entity* e = byHandle_.get(h);
    return e && !e->erased() ? e : nullptr;
}

bool Drawing::wasErased(Handle h) const {
    for (const auto& g : graveyard_)
        if (g->handle == h) return true;
    for (const EntityList* l : {&model_, &paper_})
        for (const auto& e : l->items_)
            if (e->erased() && e->handle == h) return true;
    return false;
}

void Drawing::setXData(Entity& e, const std::vector<XItem>& items) {
    for (const std::string& app : e.xdata.set(items)) registerApp(app);
}

std::vector<Entity*> Drawing::query(const Box& box) const {
    ensureIndex();
    std::vector<const Entity*> raw;
    index_->query(box, raw);
    std::vector<Entity*> out;
    out.reserve(raw.size());
    for (const Entity* e : raw)
        if (!e->erased()) out.push_back(const_cast<Entity*>(e));
    std::sort(out.begin(), out.end(), [](const Entity* a, const Entity* b) { return a->slot_ < b->slot_; });
    out.erase(std::unique(out.begin(), out.end()), out.end());  // an entity met by several of its parts
    return out;
}

bool Drawing::runsMeeting(const Entity& e, const Box& box, std::vector<std::uint32_t>& runs) const {
    ensureIndex();
    return index_->partsMeeting(&e, box, runs);
}

Box Drawing::extents() const {
    if (indexReady_) return index_->extents();
    // Opening a drawing asks for its extents (the first view) long before,
    // if ever, a query needs the index; one pass over the boxes costs far
    // less than building the tree, which would take longer than reading
    // the file.  A large drawing's boxes are found on a few threads at once.
    const auto& items = model_.items_;
    const std::size_t n = threadsFor(items.size(), 16384);
    std::vector<Box> boxes(n);
    onThreads(n, [&](std::size_t k) {
        for (std::size_t i = items.size() * k / n, end = items.size() * (k + 1) / n; i < end; ++i)
            if (const Entity& e = *items[i]; !e.erased())
                SpatialIndex::extendExtents(boxes[k], boundingBox(e, this), indexParts(e));
    });
    Box b;
    for (const Box& part : boxes) b.extend(part);
    return b;
}

// --- tables ---------------------------------------------------------------

namespace {
// The record of that name in `table`, made (with a handle of the drawing)
// when there is none.
template <class T>
T& addRecord(SymbolTable<T>& table, std::string_view name, Handle handle) {
    if (T* r = table.find(name)) return *r;
    auto r = std::make_unique<T>();
    r->name = Name(name);
    r->handle = handle;
    r->owner = table.handle;
    return table.add(std::move(r));
}
}  // namespace

Layer& Drawing::addLayer(std::string_view name) {
    return layers_.find(name) ? *layers_.find(name) : addRecord(layers_, name, newHandle());
}

TextStyle& Drawing::addTextStyle(std::string_view name) {
    return styles_.find(name) ? *styles_.find(name) : addRecord(styles_, name, newHandle());
}

Linetype& Drawing::addLinetype(std::string_view name) {
    return linetypes_.find(name) ? *linetypes_.find(name) : addRecord(linetypes_, name, newHandle());
}

AppId& Drawing::registerApp(std::string_view name) {
    return appIds_.find(name) ? *appIds_.find(name) : addRecord(appIds_, name, newHandle());
}

BlockDef& Drawing::addBlock(std::string_view name, Point3 base) {
    if (BlockDef* b = blocks_.find(name)) return *b;
    auto b = std::make_unique<BlockDef>();
    b->name = Name(name);
    b->base = base;
    b->recordHandle = newHandle();
    b->blockHandle = newHandle();
    b->endHandle = newHandle();
    return blocks_.add(std::move(b));
}

Entity& Drawing::addToBlock(BlockDef& b, std::unique_ptr<Entity> e) {
    if (e->handle == 0 || byHandle_.contains(e->handle)) e->handle = newHandle();
    assignSubHandles(*e);
    e->owner = b.recordHandle;
    Entity& ref = *e;
    b.entities.push_back(std::move(e));
    registerHandle(ref);
    return ref;
}

BlockDef& Drawing::modelSpaceBlock() const {
    BlockDef* b = blocks_.find("*Model_Space");
    return *b;  // ensureDefaults made it
}

Group* Drawing::findGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->name.sameNoCase(name)) return g.get();
    return nullptr;
}

Group& Drawing::addGroup(std::string_view name) {
    if (Group* g = findGroup(name)) return *g;
    auto g = std::make_unique<Group>();
    g->name = Name(name);
    g->handle = newHandle();
    groups_.push_back(std::move(g));
    return *groups_.back();
}

bool Drawing::removeGroup(std::string_view name) {
    return std::erase_if(groups_, [&](const std::unique_ptr<Group>& g) { return g->name.sameNoCase(name); }) > 0;
}

ImageDef* Drawing::imageDef(Handle h) const {
    for (const auto& d : imageDefs_)
        if (d->handle == h) return d.get();
    return nullptr;
}

ImageDef* Drawing::findImageDef(std::string_view name) const {
    for (const auto& d : imageDefs_)
        if (d->name.sameNoCase(name)) return d.get();
    return nullptr;
}

ImageDef& Drawing::addImageDef(std::string_view name, std::string_view fileName, Point2 sizePixels) {
    if (ImageDef* d = findImageDef(name)) return *d;
    // the image dictionary of the root dictionary lists the definitions
    DxfObject* root = object(rootDictionary);
    bool haveDict = false;
    if (root)
        for (const auto& [n, h] : dictionaryEntries(*root))
            if (n == "ACAD_IMAGE_DICT" && object(h)) haveDict = true;
    if (root && !haveDict) {
        Handle h = newHandle();
        objects_.push_back(makeDictionary(h, rootDictionary));
        objectIndexSize_ = static_cast<std::size_t>(-1);
        dictionarySet(*object(rootDictionary), "ACAD_IMAGE_DICT", h);
    }
    auto d = std::make_unique<ImageDef>();
    d->name = Name(name);
    d->fileName = std::string(fileName);
    d->sizePixels = sizePixels;
    d->handle = newHandle();
    imageDefs_.push_back(std::move(d));
    return *imageDefs_.back();
}

// --- variables ---------------------------------------------------------------

VarValue Drawing::getVariable(std::string_view name) const {
    const KnownVar* k = knownVar(name);
    std::string n = upperAscii(name);
    if (!n.empty() && n[0] == '$') n.erase(0, 1);
    if (n == "DWGNAME" || n == "DWGPREFIX") {
        std::filesystem::path p(fileName.empty() ? std::string("Drawing1.dwg") : fileName);
        if (n == "DWGNAME") return p.filename().string();
        std::string dir = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
        return dir;
    }
    if (n == "EXTMIN" || n == "EXTMAX") {
        Box b = extents();
        if (!b.empty()) return n == "EXTMIN" ? b.min : b.max;
    }
    if (n == "HANDSEED") return handleToHex(seed_);
    if (k && !k->saved) {
        for (const auto& [name2, v] : session_)
            if (name2 == k->name) return v;
        return defaultOf(*k);
    }
    VarValue v = header_.get(n);
    if (std::holds_alternative<std::monostate>(v)) return k ? defaultOf(*k) : VarValue{};
    if (k) {
        VarValue c = coerce(*k, v);
        if (!std::holds_alternative<std::monostate>(c)) return c;
    }
    return v;
}

bool Drawing::setVariable(std::string_view name, const VarValue& value) {
    const KnownVar* k = knownVar(name);
    std::string n = upperAscii(name);
    if (!n.empty() && n[0] == '$') n.erase(0, 1);
    if (k) {
        if (n == "ACADVER" || n == "HANDSEED" || n == "DWGNAME" || n == "DWGPREFIX" || n == "SCREENSIZE")
            return false;  // read-only
        VarValue c = coerce(*k, value);
        if (std::holds_alternative<std::monostate>(c)) return false;
        if (!k->saved) {
            for (auto& [name2, v] : session_)
                if (name2 == k->name) { v = c; return true; }
            session_.emplace_back(k->name, c);
            return true;
        }
        if (k->kind == VarKind::Point3 && n == "VIEWCTR") {
            Point3 p = std::get<Point3>(c);
            header_.set("$VIEWCTR", Point2{p.x, p.y}, 10);
            return true;
        }
        header_.set("$" + n, c, k->code);
        return true;
    }
    const HeaderVars::Var* existing = header_.find(n);
    if (!existing || existing->tags.empty()) return false;
    VarValue old = varValueFromTags(existing->tags);
    if (old.index() != value.index()) {
        if (std::holds_alternative<double>(old) && std::holds_alternative<std::int32_t>(value)) {
            header_.set("$" + n, static_cast<double>(std::get<std::int32_t>(value)), existing->tags.front().code);
            return true;
        }
        return false;
    }
    header_.set("$" + n, value, existing->tags.front().code);
    return true;
}

std::optional<Drawing::View> Drawing::savedView() const {
    VarValue ctr = header_.get("VIEWCTR"), size = header_.get("VIEWSIZE");
    if (std::holds_alternative<std::monostate>(size)) {
        // releases from R2000 on keep the view in the active viewport only
        if (const TableRecord* active = vports_.find("*Active")) {
            Point2 c;
            double height = 0;
            for (const RawTag& t : active->extras) {
                const double v = std::strtod(t.value.c_str(), nullptr);
                if (t.code == 12) c.x = v;
                if (t.code == 22) c.y = v;
                if (t.code == 40) height = v;
            }
            ctr = c;
            size = height;
        }
    }
    const double* h = std::get_if<double>(&size);
    if (!h || !(*h > 0) || !std::isfinite(*h)) return std::nullopt;
    Point2 c;
    if (auto* p = std::get_if<Point2>(&ctr)) c = *p;
    else if (auto* p3 = std::get_if<Point3>(&ctr)) c = p3->xy();
    else return std::nullopt;
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return std::nullopt;
    return View{c, *h};
}

void Drawing::setView(Point2 center, double height) {
    if (!(height > 0) || !std::isfinite(height) || !std::isfinite(center.x) || !std::isfinite(center.y)) return;
    header_.set("$VIEWCTR", center, 10);
    header_.set("$VIEWSIZE", height, 40);
}

// --- draw order ------------------------------------------------------------------

std::vector<Entity*> Drawing::drawOrder() const {
    std::vector<Entity*> out;
    for (Entity& e : model_) out.push_back(&e);
    if (drawRank_.empty()) return out;
    auto rank = [&](const Entity* e) {
        auto it = drawRank_.find(e->handle);
        return it == drawRank_.end() ? 0L : it->second;
    };
    std::stable_sort(out.begin(), out.end(), [&](const Entity* a, const Entity* b) { return rank(a) < rank(b); });
    return out;
}

void Drawing::bringToFront(const std::vector<Handle>& hs) {
    if (hs.empty()) return;
    ensureSortTable();
    for (Handle h : hs) drawRank_[h] = ++frontRank_;
}

void Drawing::sendToBack(const std::vector<Handle>& hs) {
    if (hs.empty()) return;
    ensureSortTable();
    for (auto it = hs.rbegin(); it != hs.rend(); ++it) drawRank_[*it] = --backRank_;
}

std::vector<std::pair<Handle, Handle>> Drawing::sortHandles() const {
    // the entities' own handles, dealt out again in drawing order: readers
    // that draw by ascending sort handle draw the same order
    std::vector<Entity*> order = drawOrder();
    std::vector<Handle> keys;
    keys.reserve(order.size());
    for (const Entity* e : order) keys.push_back(e->handle);
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<Handle, Handle>> out;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i]->handle != keys[i]) out.emplace_back(order[i]->handle, keys[i]);
    return out;
}

namespace {
Handle extensionDictionaryOf(const RawTags& appData) {
    for (std::size_t i = 0; i + 1 < appData.size(); ++i)
        if (appData[i].code == 102 && appData[i].value == "{ACAD_XDICTIONARY" && appData[i + 1].code == 360)
            return handleFromHex(appData[i + 1].value);
    return 0;
}
}  // namespace

void Drawing::ensureSortTable() {
    if (sortTable_ && object(sortTable_)) return;
    BlockDef& ms = modelSpaceBlock();
    Handle dict = extensionDictionaryOf(ms.recordAppData);
    if (!dict || !object(dict)) {
        dict = newHandle();
        objects_.push_back(makeDictionary(dict, ms.recordHandle));
        objectIndexSize_ = static_cast<std::size_t>(-1);
        RawTags& a = ms.recordAppData;
        for (std::size_t i = 0; i + 1 < a.size(); ++i)
            if (a[i].code == 102 && a[i].value == "{ACAD_XDICTIONARY") {
                std::size_t j = i;
                while (j < a.size() && !(a[j].code == 102 && a[j].value == "}")) ++j;
                a.erase(a.begin() + static_cast<std::ptrdiff_t>(i),
                        a.begin() + static_cast<std::ptrdiff_t>(std::min(j + 1, a.size())));
                break;
            }
        a.insert(a.end(), {{102, "{ACAD_XDICTIONARY"}, {360, handleToHex(dict)}, {102, "}"}});
    }
    for (const auto& [n, h] : dictionaryEntries(*object(dict)))
        if (n == "ACAD_SORTENTS" && object(h) && object(h)->type == "SORTENTSTABLE") {
            sortTable_ = h;
            return;
        }
    Handle h = newHandle();
    DxfObject t;
    t.type = "SORTENTSTABLE";
    t.handle = h;
    t.owner = dict;
    t.tags = {{5, handleToHex(h)},
              {102, "{ACAD_REACTORS"}, {330, handleToHex(dict)}, {102, "}"},
              {330, handleToHex(dict)},
              {100, "AcDbSortentsTable"},
              {330, handleToHex(ms.recordHandle)}};
    objects_.push_back(std::move(t));
    objectIndexSize_ = static_cast<std::size_t>(-1);
    dictionarySet(*object(dict), "ACAD_SORTENTS", h);
    sortTable_ = h;
}

// Reads model space's sort table: entities draw by ascending sort handle,
// those the table does not list by their own handle.
void Drawing::readSortTable() {
    BlockDef* ms = blocks_.find("*Model_Space");
    if (!ms) return;
    Handle dict = extensionDictionaryOf(ms->recordAppData);
    const DxfObject* d = dict ? object(dict) : nullptr;
    if (!d) return;
    const DxfObject* table = nullptr;
    for (const auto& [n, h] : dictionaryEntries(*d))
        if (n == "ACAD_SORTENTS" && object(h) && object(h)->type == "SORTENTSTABLE") table = object(h);
    if (!table) return;
    sortTable_ = table->handle;
    std::unordered_map<Handle, Handle> sortOf;
    const RawTags& t = table->tags;
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].code == 331 && t[i + 1].code == 5) {
            Handle e = handleFromHex(t[i].value), k = handleFromHex(t[i + 1].value);
            if (e && k) sortOf[e] = k;
            ++i;
        }
    std::vector<Entity*> order;
    for (Entity& e : model_) order.push_back(&e);
    auto key = [&](const Entity* e) {
        auto it = sortOf.find(e->handle);
        return it == sortOf.end() ? e->handle : it->second;
    };
    std::stable_sort(order.begin(), order.end(), [&](const Entity* a, const Entity* b) { return key(a) < key(b); });
    drawRank_.clear();
    frontRank_ = 0;
    backRank_ = -static_cast<long>(order.size()) - 1;
    // all behind what is drawn later (rank 0), in the order read
    for (std::size_t i = 0; i < order.size(); ++i)
        drawRank_[order[i]->handle] = backRank_ + 1 + static_cast<long>(i);
}

// --- objects -------------------------------------------------------------------

DxfObject* Drawing::object(Handle h) {
    if (objectIndexSize_ != objects_.size()) {
        objectIndex_.clear();
        for (std::size_t i = 0; i < objects_.size(); ++i) objectIndex_[objects_[i].handle] = i;
        objectIndexSize_ = objects_.size();
    }
    auto it = objectIndex_.find(h);
    if (it == objectIndex_.end() || it->second >= objects_.size() || objects_[it->second].handle != h) {
        for (DxfObject& o : objects_)
            if (o.handle == h) return &o;
        return nullptr;
    }
    return &objects_[it->second];
}

const DxfObject* Drawing::object(Handle h) const { return const_cast<Drawing*>(this)->object(h); }

// --- loading support -----------------------------------------------------------

namespace {

std::unique_ptr<TableRecord> genericRecord(std::string_view name, std::initializer_list<RawTag> body) {
    auto r = std::make_unique<TableRecord>();
    r->name = Name(name);
    r->extras = body;
    return r;
}

}  // namespace

void Drawing::ensureDefaults() {
    if (!header_.find("$ACADVER")) header_.set("$ACADVER", std::string("AC1024"), 1);
    if (!header_.find("$DWGCODEPAGE")) header_.set("$DWGCODEPAGE", std::string("ANSI_1252"), 3);

    auto lt = [&](const char* n, const char* desc) {
        if (linetypes_.find(n)) return;
        auto l = std::make_unique<Linetype>();
        l->name = Name(n);
        l->description = desc;
        linetypes_.add(std::move(l));
    };
    lt("ByBlock", "");
    lt("ByLayer", "");
    lt("Continuous", "Solid line");
    if (!layers_.find("0")) {
        auto l = std::make_unique<Layer>();
        l->name = Name("0");
        layers_.add(std::move(l));
    }
    if (!styles_.find("Standard")) {
        auto s = std::make_unique<TextStyle>();
        s->name = Name("Standard");
        styles_.add(std::move(s));
    }
    if (!appIds_.find("ACAD")) {
        auto a = std::make_unique<AppId>();
        a->name = Name("ACAD");
        appIds_.add(std::move(a));
    }
    if (!dimStyles_.find("Standard"))
        dimStyles_.add(genericRecord("Standard", {{100, "AcDbSymbolTableRecord"},
                                                  {100, "AcDbDimStyleTableRecord"},
                                                  {2, "Standard"},
                                                  {70, "0"}}));
    if (!vports_.find("*Active"))
        vports_.add(genericRecord("*Active", {{100, "AcDbSymbolTableRecord"}, {100, "AcDbViewportTableRecord"},
                                              {2, "*Active"}, {70, "0"},
                                              {10, "0.0"}, {20, "0.0"}, {11, "1.0"}, {21, "1.0"},
                                              {12, "210.0"}, {22, "148.5"}, {13, "0.0"}, {23, "0.0"},
                                              {14, "10.0"}, {24, "10.0"}, {15, "10.0"}, {25, "10.0"},
                                              {16, "0.0"}, {26, "0.0"}, {36, "1.0"},
                                              {17, "0.0"}, {27, "0.0"}, {37, "0.0"},
                                              {40, "297.0"}, {41, "1.7777777777777777"}, {42, "50.0"},
                                              {43, "0.0"}, {44, "0.0"}, {50, "0.0"}, {51, "0.0"},
                                              {71, "0"}, {72, "1000"}, {73, "1"}, {74, "3"}, {75, "0"},
                                              {76, "0"}, {77, "0"}, {78, "0"}, {281, "0"}, {65, "1"},
                                              {110, "0.0"}, {120, "0.0"}, {130, "0.0"},
                                              {111, "1.0"}, {121, "0.0"}, {131, "0.0"},
                                              {112, "0.0"}, {122, "1.0"}, {132, "0.0"},
                                              {79, "0"}, {146, "0.0"}}));
    for (const char* n : {"*Model_Space", "*Paper_Space"}) {
        if (blocks_.find(n)) continue;
        auto b = std::make_unique<BlockDef>();
        b->name = Name(n);
        blocks_.add(std::move(b));
    }
}

void Drawing::assignMissingHandles(LoadRepairs* repairs) {
    // the seed first moves above every handle in use
    auto reserve = [&](Handle h) { reserveHandle(h); };
    Handle seedVar = handleFromHex(header_.getString("$HANDSEED"));
    reserve(seedVar ? seedVar - 1 : 0);
    // An entity's own handle and those of what follows it (vertices,
    // attributes, the sequence end), in model space and in blocks alike.
    std::function<void(const Entity&)> reserveEntity = [&](const Entity& e) {
        reserve(e.handle);
        if (e.type() == EntityType::Polyline) {
            for (const PolyVertex& v : static_cast<const Polyline&>(e).vertices) reserve(v.handle);
            reserve(static_cast<const Polyline&>(e).seqendHandle);
        } else if (e.type() == EntityType::Insert) {
            for (const auto& a : static_cast<const Insert&>(e).attribs) reserveEntity(*a);
            reserve(static_cast<const Insert&>(e).seqendHandle);
        } else if (e.type() == EntityType::Other) {
            for (const auto& f : static_cast<const RawEntity&>(e).followers) reserveEntity(*f);
        }
    };
    for (auto* l : {&model_, &paper_})
        for (const auto& e : l->items_) reserveEntity(*e);
    for (const auto& b : blocks_) {
        reserve(b->recordHandle);
        reserve(b->blockHandle);
        reserve(b->endHandle);
        reserve(b->layout);
        for (const auto& e : b->entities) reserveEntity(*e);
    }
    auto reserveTable = [&](auto& t) {
        reserve(t.handle);
        for (const auto& r : t) reserve(r->handle);
    };
    reserveTable(layers_);
    reserveTable(linetypes_);
    reserveTable(styles_);
    reserveTable(appIds_);
    reserveTable(vports_);
    reserveTable(views_);
    reserveTable(ucss_);
    reserveTable(dimStyles_);
    reserve(blocks_.handle);
    for (const DxfObject& o : objects_) reserve(o.handle);
    for (const auto& g : groups_) reserve(g->handle);
    for (const auto& d : imageDefs_) reserve(d->handle);

    // a handle the file gave twice goes to its first holder only
    if (repairs) claimHandles(*repairs);

    // then everything without a handle gets one
    byHandle_.reserve(model_.items_.size() + paper_.items_.size() + 1024);
    auto fillTable = [&](auto& t) {
        if (!t.handle) t.handle = newHandle();
        for (const auto& r : t) {
            if (!r->handle) r->handle = newHandle();
            r->owner = t.handle;
        }
    };
    fillTable(vports_);
    fillTable(linetypes_);
    fillTable(layers_);
    fillTable(styles_);
    fillTable(views_);
    fillTable(ucss_);
    fillTable(appIds_);
    fillTable(dimStyles_);
    if (!blocks_.handle) blocks_.handle = newHandle();
    for (const auto& b : blocks_) {
        if (!b->recordHandle) b->recordHandle = newHandle();
        if (!b->blockHandle) b->blockHandle = newHandle();
        if (!b->endHandle) b->endHandle = newHandle();
        for (auto& e : b->entities) {
            if (!e->handle || byHandle_.contains(e->handle)) e->handle = newHandle();
            e->owner = b->recordHandle;
            assignSubHandles(*e);
            registerHandle(*e);
        }
    }
    Handle modelRecord = blocks_.find("*Model_Space")->recordHandle;
    Handle paperRecord = blocks_.find("*Paper_Space")->recordHandle;
    // Once the load's claims are made no two objects share a handle; a
    // drawing completed without them may still hold one twice.
    const bool claimed = repairs != nullptr;
    for (auto* l : {&model_, &paper_}) {
        const auto& items = l->items_;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Entity& e = *items[i];
            Entity* holder = claimed ? nullptr : byHandle_.get(e.handle);
            if (!e.handle || (holder && holder != &e)) e.handle = newHandle();
            e.owner = l == &model_ ? modelRecord : paperRecord;
            e.slot_ = static_cast<std::uint32_t>(i);
            assignSubHandles(e);
            registerHandle(e);
        }
    }
    for (const auto& g : groups_)
        if (!g->handle) g->handle = newHandle();
    for (const auto& d : imageDefs_)
        if (!d->handle) d->handle = newHandle();
    for (DxfObject& o : objects_)
        if (!o.handle) {
            o.handle = newHandle();
            objectIndexSize_ = static_cast<std::size_t>(-1);
        }

    // the objects every drawing of R2000 and later has: the root
    // dictionary with the group dictionary and the layouts
    DxfObject* root = rootDictionary ? object(rootDictionary) : nullptr;
    if (!root) {
        rootDictionary = newHandle();
        objects_.insert(objects_.begin(), makeDictionary(rootDictionary, 0, false));
        objectIndexSize_ = static_cast<std::size_t>(-1);
        root = object(rootDictionary);
    }
    auto ensureDict = [&](const char* name) -> Handle {
        for (const auto& [n, h] : dictionaryEntries(*object(rootDictionary)))
            if (n == name && h && object(h) && object(h)->type == "DICTIONARY") return h;
        Handle h = newHandle();
        objects_.push_back(makeDictionary(h, rootDictionary));
        objectIndexSize_ = static_cast<std::size_t>(-1);
        dictionarySet(*object(rootDictionary), name, h);
        return h;
    };
    ensureDict("ACAD_GROUP");
    linkLayouts(ensureDict("ACAD_LAYOUT"), repairs);
}

namespace {
// The block record a LAYOUT object shows: the pointer of its AcDbLayout part.
RawTag* layoutBlockPointer(DxfObject& o) {
    bool inLayout = false;
    for (RawTag& t : o.tags) {
        if (t.code == 100) inLayout = t.value == "AcDbLayout";
        else if (inLayout && t.code == 330) return &t;
    }
    return nullptr;
}
std::string layoutName(const DxfObject& o) {
    bool inLayout = false;
    for (const RawTag& t : o.tags) {
        if (t.code == 100) inLayout = t.value == "AcDbLayout";
        else if (inLayout && t.code == 1) return t.value;
    }
    return {};
}
bool retarget(RawTag& t, Handle from, Handle to) {
    if (t.value.empty() || handleFromHex(t.value) != from) return false;
    t.value = handleToHex(to);
    return true;
}
}  // namespace

// Layouts and the block records they show name each other: a LAYOUT whose
// block record the file lacks (a table rebuilt without its handles) is
// given the layout block it stands for; a layout block without its LAYOUT
// gets one, never a second one beside a LAYOUT that only lost its link.
void Drawing::linkLayouts(Handle layoutDict, LoadRepairs* repairs) {
    std::unordered_map<Handle, BlockDef*> byRecord;
    for (const auto& b : blocks_) byRecord[b->recordHandle] = b.get();
    std::unordered_map<const BlockDef*, Handle> shownBy;
    std::vector<std::size_t> orphans;  // positions in objects_
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        DxfObject& o = objects_[i];
        if (o.type != "LAYOUT") continue;
        RawTag* ptr = layoutBlockPointer(o);
        auto it = ptr ? byRecord.find(handleFromHex(ptr->value)) : byRecord.end();
        if (it != byRecord.end() && it->second->isLayout() && !shownBy.count(it->second)) {
            shownBy[it->second] = o.handle;
            continue;
        }
        orphans.push_back(i);
    }
    std::vector<char> dropped(objects_.size(), 0);
    for (std::size_t i : orphans) {
        DxfObject& o = objects_[i];
        const std::string name = layoutName(o);
        BlockDef* target = nullptr;
        if (o.handle && name == "Model") {
            target = &modelSpaceBlock();
            if (shownBy.count(target)) target = nullptr;
        } else if (o.handle) {
            for (const auto& b : blocks_)
                if (b->isPaperSpace() && !shownBy.count(b.get())) {
                    target = b.get();
                    break;
                }
        }
        if (!target) {
            if (repairs) repairs->layouts.push_back("布局“" + name + "”没有所属的块记录，已舍弃");
            for (Handle dict : {o.owner, layoutDict}) {
                DxfObject* d = object(dict);
                if (!d || d->type != "DICTIONARY") continue;
                auto entries = dictionaryEntries(*d);
                if (std::erase_if(entries, [&](const auto& e) { return e.second == o.handle; }) > 0)
                    dictionaryAssign(*d, entries);
            }
            dropped[i] = 1;
            continue;
        }
        if (RawTag* ptr = layoutBlockPointer(o)) ptr->value = handleToHex(target->recordHandle);
        else o.tags.push_back({330, handleToHex(target->recordHandle)});
        if (repairs)
            repairs->layouts.push_back("布局“" + name + "”与块记录“" + target->name.str() + "”已重新关联");
        shownBy[target] = o.handle;
    }
    if (std::find(dropped.begin(), dropped.end(), 1) != dropped.end()) {
        std::size_t k = 0;
        std::erase_if(objects_, [&](const DxfObject&) { return dropped[k++] != 0; });
        objectIndexSize_ = static_cast<std::size_t>(-1);
    }
    auto entries = dictionaryEntries(*object(layoutDict));
    int tab = 1;
    for (const auto& b : blocks_) {
        auto shown = shownBy.find(b.get());
        if (shown != shownBy.end()) {
            b->layout = shown->second;
            continue;
        }
        const DxfObject* named = b->layout ? object(b->layout) : nullptr;
        if (named && named->type != "LAYOUT") named = nullptr;
        if (!b->isModelSpace() && !b->name.sameNoCase("*Paper_Space")) {
            if (!named) b->layout = 0;  // a pointer to nothing is no layout
            continue;
        }
        Handle h = newHandle();
        bool model = b->isModelSpace();
        std::string lname = model ? "Model" : "Layout1";
        for (const auto& [n, eh] : entries)
            if (n == lname) lname += "_";
        objects_.push_back(makeLayout(h, layoutDict, lname, b->recordHandle, model ? 0 : tab++, model));
        objectIndexSize_ = static_cast<std::size_t>(-1);
        dictionarySet(*object(layoutDict), lname, h);
        b->layout = h;
    }
}

namespace {
// Handles seen so far: a bitmap while they are dense (as every CAD gives
// them out), a set beyond.
class HandleClaims {
public:
    explicit HandleClaims(Handle bound) {
        if (bound <= (Handle{1} << 25)) bits_.assign(static_cast<std::size_t>(bound / 64 + 1), 0);
    }
    // true when h was free (it is now taken)
    bool claim(Handle h) {
        if (h / 64 < bits_.size()) {
            std::uint64_t& word = bits_[static_cast<std::size_t>(h / 64)];
            const std::uint64_t bit = std::uint64_t{1} << (h % 64);
            if (word & bit) return false;
            word |= bit;
            return true;
        }
        return others_.insert(h).second;
    }

private:
    std::vector<std::uint64_t> bits_;
    std::unordered_set<Handle> others_;
};

enum class Holder { Entity, Object, Other };
}  // namespace

// Every handle of the file once: walking the objects in file order, the
// first holder of a handle keeps it and each later one gets a new handle.
void Drawing::claimHandles(LoadRepairs& repairs) {
    // visits every handle an object holds, in file order, with what holds it
    auto walk = [&](const auto& visit) {
        auto table = [&](auto& t) {
            visit(t.handle, Holder::Other, [&] { return "表 " + t.dxfName(); });
            for (const auto& r : t)
                visit(r->handle, Holder::Other, [&] { return t.dxfName() + "“" + r->name.str() + "”"; });
        };
        table(vports_);
        table(linetypes_);
        table(layers_);
        table(styles_);
        table(views_);
        table(ucss_);
        table(appIds_);
        table(dimStyles_);
        visit(blocks_.handle, Holder::Other, [] { return std::string("表 BLOCK_RECORD"); });
        for (const auto& b : blocks_)
            visit(b->recordHandle, Holder::Other, [&] { return "BLOCK_RECORD“" + b->name.str() + "”"; });
        std::function<void(Entity&)> entity = [&](Entity& e) {
            visit(e.handle, Holder::Entity, [&] { return std::string(e.dxfType()); });
            if (e.type() == EntityType::Polyline) {
                auto& p = static_cast<Polyline&>(e);
                for (PolyVertex& v : p.vertices) visit(v.handle, Holder::Other, [] { return std::string("VERTEX"); });
                visit(p.seqendHandle, Holder::Other, [] { return std::string("SEQEND"); });
            } else if (e.type() == EntityType::Insert) {
                auto& ins = static_cast<Insert&>(e);
                for (auto& a : ins.attribs) entity(*a);
                visit(ins.seqendHandle, Holder::Other, [] { return std::string("SEQEND"); });
            } else if (e.type() == EntityType::Other) {
                for (auto& f : static_cast<RawEntity&>(e).followers) entity(*f);
            }
        };
        for (const auto& b : blocks_) {
            visit(b->blockHandle, Holder::Other, [&] { return "BLOCK“" + b->name.str() + "”"; });
            for (auto& e : b->entities) entity(*e);
            visit(b->endHandle, Holder::Other, [&] { return "ENDBLK“" + b->name.str() + "”"; });
        }
        for (auto* l : {&model_, &paper_})
            for (auto& e : l->items_) entity(*e);
        for (DxfObject& o : objects_) visit(o.handle, Holder::Object, [&] { return o.type; });
        for (auto& g : groups_) visit(g->handle, Holder::Object, [&] { return "GROUP“" + g->name.str() + "”"; });
        for (auto& d : imageDefs_) visit(d->handle, Holder::Object, [] { return std::string("IMAGEDEF"); });
    };

    HandleClaims claims(seed_);
    std::unordered_map<Handle, int> holders;  // handles held twice: holders so far
    struct Moved {
        Renumbering r;
        Holder kind;
    };
    std::vector<Moved> moved;
    walk([&](Handle& h, Holder kind, const auto& describe) {
        if (h == 0 || claims.claim(h)) return;
        int& n = holders[h];
        n = std::max(n, 1) + 1;
        Renumbering r;
        r.from = h;
        r.to = newHandle();
        r.occurrence = n;
        r.what = describe();
        h = r.to;
        moved.push_back({std::move(r), kind});
    });
    if (moved.empty()) return;
    objectIndexSize_ = static_cast<std::size_t>(-1);
    for (Moved& m : moved) {
        Holder keeper = Holder::Other;
        walk([&](Handle& h, Holder kind, const auto& describe) {
            if (h != m.r.from || !m.r.holder.empty()) return;
            m.r.holder = describe();
            keeper = kind;
        });
        carryReferences(m.r, m.kind == Holder::Entity && keeper != Holder::Entity,
                        m.kind == Holder::Object && keeper != Holder::Object);
        repairs.renumbered.push_back(m.r);
    }
    if (const DxfObject* root = object(rootDictionary); !root || root->type != "DICTIONARY")
        for (const DxfObject& o : objects_)
            if (o.type == "DICTIONARY") {
                rootDictionary = o.handle;
                break;
            }
}

// What names a renumbered object as its own follows it: the objects it owns
// (an entity's extension dictionary, an image's reactor) and, where the
// object that kept the handle cannot be meant (an entity's handle in a sort
// table or a group, an object's in a dictionary), the references to it.
void Drawing::carryReferences(const Renumbering& r, bool entity, bool object) {
    auto owned = [&](Handle h) {
        DxfObject* o = this->object(h);
        if (!o || o->owner != r.from) return;
        o->owner = r.to;
        for (RawTag& t : o->tags)
            if (t.code == 330) retarget(t, r.from, r.to);
    };
    Entity* moved = nullptr;
    for (auto* l : {&model_, &paper_})
        for (auto& e : l->items_)
            if (e->handle == r.to) moved = e.get();
    for (const auto& b : blocks_)
        for (auto& e : b->entities)
            if (e->handle == r.to) moved = e.get();
    if (moved) {
        for (const RawTag& t : moved->appData)
            if (t.code == 360) owned(handleFromHex(t.value));
        if (moved->type() == EntityType::Image) owned(static_cast<Image*>(moved)->imageDefReactor);
    }
    if (entity) {
        for (DxfObject& o : objects_)
            if (o.type == "SORTENTSTABLE")
                for (RawTag& t : o.tags)
                    if (t.code == 331) retarget(t, r.from, r.to);
        for (auto& g : groups_)
            for (Handle& h : g->entities)
                if (h == r.from) h = r.to;
    }
    if (this->object(r.to)) {
        DxfObject& self = *this->object(r.to);
        for (const RawTag& t : self.tags)
            if (t.code == 350 || t.code == 360) owned(handleFromHex(t.value));
        if (object) {
            for (DxfObject& o : objects_)
                if (&o != &self)
                    for (RawTag& t : o.tags)
                        if (t.code == 350 || t.code == 360) retarget(t, r.from, r.to);
            auto appData = [&](RawTags& a) {
                for (RawTag& t : a)
                    if (t.code == 360) retarget(t, r.from, r.to);
            };
            for (auto* l : {&model_, &paper_})
                for (auto& e : l->items_) appData(e->appData);
            for (const auto& b : blocks_) {
                appData(b->recordAppData);
                for (auto& e : b->entities) appData(e->appData);
            }
        }
    }
}

void Drawing::fillMissingHandles() {
    auto fillTable = [&](auto& t) {
        if (!t.handle) t.handle = newHandle();
        for (const auto& r : t)
            if (!r->handle) {
                r->handle = newHandle();
                r->owner = t.handle;
            }
    };
    fillTable(vports_);
    fillTable(linetypes_);
    fillTable(layers_);
    fillTable(styles_);
    fillTable(views_);
    fillTable(ucss_);
    fillTable(appIds_);
    fillTable(dimStyles_);
    if (!blocks_.handle) blocks_.handle = newHandle();
    auto fillEntity = [&](Entity& e) {
        if (!e.handle) {
            e.handle = newHandle();
            registerHandle(e);
        }
        assignSubHandles(e);
    };
    for (const auto& b : blocks_) {
        if (!b->recordHandle) b->recordHandle = newHandle();
        if (!b->blockHandle) b->blockHandle = newHandle();
        if (!b->endHandle) b->endHandle = newHandle();
        for (auto& e : b->entities) fillEntity(*e);
    }
    for (auto* l : {&model_, &paper_})
        for (auto& e : l->items_)
            if (!e->erased()) fillEntity(*e);
    for (const auto& g : groups_)
        if (!g->handle) g->handle = newHandle();
    for (const auto& d : imageDefs_)
        if (!d->handle) d->handle = newHandle();
}

LoadRepairs Drawing::finishLoading() {
    LoadRepairs repairs;
    ensureDefaults();
    assignMissingHandles(&repairs);
    readSortTable();
    indexReady_ = false;
    return repairs;
}

void Drawing::ensureIndex() const {
    if (indexReady_) return;
    const_cast<Drawing*>(this)->indexAll();
    indexReady_ = true;
}

void Drawing::indexAll() {
    index_->clear();
    index_->reserve(model_.items_.size());
    for (const auto& e : model_.items_)
        if (!e->erased()) index_->add(e.get(), boundingBox(*e, this), indexParts(*e));
    index_->build();
}

}  // namespace dravik::cad
