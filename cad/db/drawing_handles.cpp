// Handles: giving them out, and making every handle of a loaded drawing
// unique.
#include "cad/db/drawing.h"

#include <algorithm>
#include <future>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "cad/db/entities.h"
#include "cad/db/objects.h"
#include "cad/db/threads.h"

namespace dravik::cad {

Handle Drawing::newHandle() {
  expectNoReaders("Drawing::newHandle");
  // FFFFFFFFFFFFFFFF is never given: one more would run the seed to 0
  if (seed_ >= ~Handle{0}) throw HandlesSpent();
  return seed_++;
}

void Drawing::reserveHandle(Handle h) {
  if (h >= seed_ && h <= kLastFileHandle) seed_ = h + 1;
}

HandleMap& Drawing::handles() const {
  if (handlesIndexed_) return byHandle_;
  expectNoReaders("Drawing::handles (its index made)");
  // every handle is unique by now (claimHandles): the order of entering
  // them does not matter
  const std::size_t n = entitiesHeld();
  byHandle_ = HandleMap();
  // the memory made ahead, grown below should the drawing have grown since
  if (handleIndexRoom_.valid()) byHandle_ = handleIndexRoom_.get();
  const auto& model = model_.items_;
  const std::size_t parts = threadsFor(model.size(), 20000);
  byHandle_.reserve(handleIndexRoom(n), parts);
  auto enter = [](auto& into, Entity& e) {
    if (e.erased()) return;
    into(e.handle, &e);
    if (e.type() == EntityType::Insert)
      for (auto& a : static_cast<Insert&>(e).attribs) into(a->handle, a.get());
  };
  auto set = [this](Handle h, Entity* e) { byHandle_.set(h, e); };
  try {
    for (const auto& b : blocks_)
      for (const auto& e : b->entities) enter(set, *e);
    // A large sheet's model space on a few threads: each entry is a miss
    // in the table and one in the entity, and a drawing read waits for
    // this index before it is shown.
    if (parts > 1) {
      HandleMap::Concurrent concurrent(byHandle_);
      auto into = [&concurrent](Handle h, Entity* e) { concurrent.enter(h, e); };
      onThreads(parts, [&](std::size_t k) {
        for (std::size_t i = model.size() * k / parts, end = model.size() * (k + 1) / parts; i < end; ++i)
          enter(into, *model[i]);
      });
      concurrent.finish();
    } else {
      for (const auto& e : model) enter(set, *e);
    }
    for (const auto& e : paper_.items_) enter(set, *e);
  } catch (...) {
    // (memory ran out) no index rather than one that misses entities: it
    // is made afresh when next asked for
    byHandle_ = HandleMap();
    throw;
  }
  handlesIndexed_ = true;
  return byHandle_;
}

std::size_t Drawing::entitiesHeld() const {
  std::size_t n = model_.items_.size() + paper_.items_.size() + attributesRead_;
  for (const auto& b : blocks_) n += b->entities.size();
  return n;
}

void Drawing::makeHandleIndexRoom() {
  const std::size_t slots = handleIndexRoom(entitiesHeld());
  const std::size_t threads = threadsFor(model_.items_.size(), 20000);
  if (threads < 2 || handleIndexRoom_.valid()) return;
  try {
    handleIndexRoom_ = std::async(std::launch::async, [slots, threads] {
      HandleMap room;
      room.reserve(slots, threads);
      return room;
    });
  } catch (const std::system_error&) {
    // no thread to spare: the index makes its memory itself
  }
}

void Drawing::takeHandle(Entity& e) {
  Entity* holder = handles().get(e.handle);
  if (e.handle == 0 || e.handle > kLastFileHandle || (holder && holder != &e))
    e.handle = newHandle();
  else
    reserveHandle(e.handle);
}

void Drawing::assignSubHandles(Entity& e, bool indexed) {
  if (e.type() == EntityType::Polyline) {
    auto& p = static_cast<Polyline&>(e);
    for (PolyVertex& v : p.vertices)
      if (v.handle == 0) v.handle = newHandle();
    if (p.seqendHandle == 0) p.seqendHandle = newHandle();
  } else if (e.type() == EntityType::Insert) {
    auto& ins = static_cast<Insert&>(e);
    for (auto& a : ins.attribs) {
      Entity* holder = indexed ? handles().get(a->handle) : nullptr;
      if (a->handle == 0 || (holder && holder != a.get())) {
        a->handle = newHandle();
      }
      a->owner = e.handle;
      if (indexed) handles().set(a->handle, a.get());
    }
    if (!ins.attribs.empty() && ins.seqendHandle == 0) ins.seqendHandle = newHandle();
  } else if (e.type() == EntityType::Other) {
    auto& r = static_cast<RawEntity&>(e);
    for (auto& f : r.followers)
      if (f->handle == 0) f->handle = newHandle();
  }
}

bool Drawing::handlesWhole(const Entity& e, bool indexed) const {
  if (!e.handle || (indexed && byHandle_.get(e.handle) != &e)) return false;
  if (e.type() == EntityType::Polyline) {
    const auto& p = static_cast<const Polyline&>(e);
    return p.seqendHandle &&
           std::none_of(p.vertices.begin(), p.vertices.end(), [](const PolyVertex& v) { return v.handle == 0; });
  }
  if (e.type() == EntityType::Insert) {
    const auto& ins = static_cast<const Insert&>(e);
    return (ins.attribs.empty() || ins.seqendHandle) &&
           std::all_of(ins.attribs.begin(), ins.attribs.end(),
                       [&](const auto& a) { return a->handle && (!indexed || byHandle_.get(a->handle) == a.get()); });
  }
  if (e.type() == EntityType::Other) {
    const auto& r = static_cast<const RawEntity&>(e);
    return std::none_of(r.followers.begin(), r.followers.end(), [](const auto& f) { return f->handle == 0; });
  }
  return true;
}

void Drawing::registerHandle(Entity& e) {
  expectNoReaders("Drawing::registerHandle");
  HandleMap& map = handles();
  map.set(e.handle, &e);
  if (e.type() == EntityType::Insert)
    for (auto& a : static_cast<Insert&>(e).attribs) map.set(a->handle, a.get());
}

void Drawing::unregisterHandle(const Entity& e) {
  expectNoReaders("Drawing::unregisterHandle");
  HandleMap& map = handles();
  if (map.get(e.handle) == &e) map.erase(e.handle);
  if (e.type() == EntityType::Insert)
    for (auto& a : static_cast<const Insert&>(e).attribs) {
      if (map.get(a->handle) == a.get()) map.erase(a->handle);
    }
}

// Visits every handle an object of the drawing holds, in file order, with
// what kind of object holds it, the entity when it is one, and a
// description of the holder for the load report (made only when asked).
template <class Visit>
void Drawing::visitHandles(Visit&& visit) {
  auto table = [&](auto& t) {
    visit(t.handle, Holder::Other, nullptr, [&] { return "表 " + t.dxfName(); });
    for (const auto& r : t.items())
      visit(r->handle, Holder::Other, nullptr, [&] { return t.dxfName() + "“" + r->name.str() + "”"; });
  };
  table(vports_);
  table(linetypes_);
  table(layers_);
  table(styles_);
  table(views_);
  table(ucss_);
  table(appIds_);
  table(dimStyles_);
  visit(blocks_.handle, Holder::Other, nullptr, [] { return std::string("表 BLOCK_RECORD"); });
  for (const auto& b : blocks_)
    visit(b->recordHandle, Holder::Other, nullptr, [&] { return "BLOCK_RECORD“" + b->name.str() + "”"; });
  // an entity and what follows it (vertices, attributes, the sequence
  // end); attributes and followers hold nothing that follows them
  auto entity = [&](Entity& e, const auto& self) -> void {
    visit(e.handle, Holder::Entity, &e, [&] { return std::string(e.dxfType()); });
    if (e.type() == EntityType::Polyline) {
      auto& p = static_cast<Polyline&>(e);
      for (PolyVertex& v : p.vertices) visit(v.handle, Holder::Other, nullptr, [] { return std::string("VERTEX"); });
      visit(p.seqendHandle, Holder::Other, nullptr, [] { return std::string("SEQEND"); });
    } else if (e.type() == EntityType::Insert) {
      auto& ins = static_cast<Insert&>(e);
      for (auto& a : ins.attribs) self(*a, self);
      visit(ins.seqendHandle, Holder::Other, nullptr, [] { return std::string("SEQEND"); });
    } else if (e.type() == EntityType::Other) {
      for (auto& f : static_cast<RawEntity&>(e).followers) self(*f, self);
    }
  };
  for (const auto& b : blocks_) {
    visit(b->blockHandle, Holder::Other, nullptr, [&] { return "BLOCK“" + b->name.str() + "”"; });
    for (auto& e : b->entities) entity(*e, entity);
    visit(b->endHandle, Holder::Other, nullptr, [&] { return "ENDBLK“" + b->name.str() + "”"; });
  }
  for (auto* l : {&model_, &paper_})
    for (auto& e : l->items_) entity(*e, entity);
  for (DxfObject& o : objects_) visit(o.handle, Holder::Object, nullptr, [&] { return o.type; });
  for (auto& g : groups_) visit(g->handle, Holder::Object, nullptr, [&] { return "GROUP“" + g->name.str() + "”"; });
  for (auto& d : imageDefs_) visit(d->handle, Holder::Object, nullptr, [] { return std::string("IMAGEDEF"); });
}

void Drawing::assignMissingHandles(LoadRepairs& repairs) {
  // the seed first moves above every handle in use (those at the top of
  // the range stay out of it: their holders are renumbered below)
  const Handle seedVar = handleFromHex(header_.getString("$HANDSEED"));
  if (seedVar) reserveHandle(seedVar - 1);
  for (const auto& b : blocks_) reserveHandle(b->layout);
  visitHandles([&](Handle& h, Holder, Entity*, const auto&) { reserveHandle(h); });

  // a handle the file gave twice goes to its first holder only
  claimHandles(repairs);

  // then everything without a handle gets one; the index of handles is
  // made when first asked for
  fillMissingHandles(false);
  byHandle_ = HandleMap();
  handlesIndexed_ = false;

  // the objects every drawing of R2000 and later has: the root
  // dictionary with the group dictionary and the layouts.  A file's
  // first object is its root dictionary, also when it came without a
  // handle (R12 files of some writers) and has only now been given one.
  if (!rootDictionary && !objects_.empty() && objects_.front().type == "DICTIONARY")
    rootDictionary = objects_.front().handle;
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
  linkLayouts(ensureDict("ACAD_LAYOUT"), &repairs);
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
  std::unordered_set<Handle, HandleHash> others_;
};
}  // namespace

// Every handle of the file once: walking the objects in file order, the
// first holder of a handle keeps it and each later one gets a new handle,
// as does every holder of a handle at the top of the range.  Two walks
// over the drawing and one over the moved objects, however many moved.
void Drawing::claimHandles(LoadRepairs& repairs) {
  HandleClaims claims(seed_);
  std::unordered_map<Handle, int, HandleHash> holders;  // handles moved: holders so far
  std::vector<Moved> moved;
  visitHandles([&](Handle& h, Holder kind, Entity* e, const auto& describe) {
    if (h == 0) return;
    const bool atTop = h > kLastFileHandle;
    if (!atTop && claims.claim(h)) return;
    int& n = holders[h];
    n = std::max(n, atTop ? 0 : 1) + 1;
    Moved m;
    m.r.from = h;
    m.r.to = newHandle();
    m.r.occurrence = n;
    m.r.atTop = atTop;
    m.r.what = describe();
    m.kind = kind;
    m.entity = e;
    h = m.r.to;
    moved.push_back(std::move(m));
  });
  if (moved.empty()) return;
  objectIndexSize_ = static_cast<std::size_t>(-1);
  // the holders that kept the handles given twice
  std::unordered_map<Handle, std::pair<std::string, Holder>, HandleHash> keepers;
  for (const Moved& m : moved)
    if (!m.r.atTop) keepers.emplace(m.r.from, std::pair<std::string, Holder>{});
  visitHandles([&](Handle& h, Holder kind, Entity*, const auto& describe) {
    auto it = keepers.find(h);
    if (it == keepers.end() || !it->second.first.empty()) return;
    it->second = {describe(), kind};
  });
  for (Moved& m : moved) {
    if (m.r.atTop) continue;
    const auto& [holder, keeper] = keepers[m.r.from];
    m.r.holder = holder;
    m.keeper = keeper;
  }
  carryReferences(moved);
  for (Moved& m : moved) repairs.renumbered.push_back(std::move(m.r));
  if (const DxfObject* root = object(rootDictionary); !root || root->type != "DICTIONARY")
    for (const DxfObject& o : objects_)
      if (o.type == "DICTIONARY") {
        rootDictionary = o.handle;
        break;
      }
}

namespace {

// What a pointer of a kept tag names, as far as its code (and the type
// holding it) says: an object (a dictionary's entries, an extension
// dictionary, a style, a definition), an entity (a sort table's, a
// leader's annotation, a hatch's boundary) or either.
enum class Names { Entity, Object, Any };

bool isPointerCode(int code) {
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 || code == 481 || code == 1005;
}

Names pointerNames(std::string_view type, int code) {
  if ((code >= 350 && code <= 369) || (code >= 390 && code <= 399) || code == 347 || code == 348) return Names::Object;
  if (code == 331 && type == "SORTENTSTABLE") return Names::Entity;
  if (code == 340) {
    if (type == "LEADER" || type == "VIEWPORT" || type == "GROUP") return Names::Entity;
    if (type == "IMAGE" || type == "WIPEOUT" || type == "MLINE" || type == "MULTILEADER" ||
        type.ends_with("UNDERLAY") || type == "ACDBDICTIONARYWDFLT")
      return Names::Object;
  }
  if (code == 330 && type == "HATCH") return Names::Entity;
  return Names::Any;
}

}  // namespace

// Every pointer of the drawing follows the object it names when loading
// renumbered that object: a handle at the top of the range was kept by
// nothing, so every pointer to it follows its first holder; a handle given
// twice stays with its first holder, unless the pointer names a kind of
// object (an entity, an object) that holder is not and the moved one is.
// The objects a renumbered object owns (an entity's extension dictionary,
// an image's reactor) name it as their owner whatever kept the handle.
class Drawing::PointerCarry {
 public:
  explicit PointerCarry(const std::vector<Moved>& moved) {
    for (const Moved& m : moved) byFrom_[m.r.from].push_back(&m);
  }
  // The handle a pointer to `h` names now; 0: it stays.
  Handle target(Handle h, Names names) const {
    if (h == 0) return 0;
    auto it = byFrom_.find(h);
    if (it == byFrom_.end()) return 0;
    for (const Moved* m : it->second) {
      if (m->r.atTop) return m->r.to;
      const Holder want = names == Names::Entity ? Holder::Entity : Holder::Object;
      if (names != Names::Any && m->kind == want && m->keeper != want) return m->r.to;
    }
    return 0;
  }
  void handle(Handle& h, Names names) const {
    if (Handle to = target(h, names)) h = to;
  }
  template <class Tags>  // RawTags or KeptTags
  void tags(Tags& tags, std::string_view type) const {
    for (RawTag& t : tags) {
      if (!isPointerCode(t.code) || t.value.empty()) continue;
      if (Handle to = target(handleFromHex(t.value), pointerNames(type, t.code))) t.value = handleToHex(to);
    }
  }
  void xdata(XData& x) const {
    bool any = false;
    for (const XItemView& it : x)
      if (it.code == 1005) any = true;
    if (!any) return;
    std::vector<XItem> items = x.all();
    bool changed = false;
    for (XItem& it : items)
      if (it.code == 1005)
        if (Handle to = target(handleFromHex(it.text()), Names::Any)) {
          it.value = handleToHex(to);
          changed = true;
        }
    if (changed) x.set(items);
  }

 private:
  std::unordered_map<Handle, std::vector<const Moved*>, HandleHash> byFrom_;
};

void Drawing::carryReferences(const std::vector<Moved>& moved) {
  const PointerCarry carry(moved);
  carryOwners(moved);
  for (auto* l : {&model_, &paper_})
    for (auto& e : l->items_) carryEntity(carry, *e);
  for (const auto& b : blocks_) {
    for (auto& e : b->entities) carryEntity(carry, *e);
    carry.handle(b->layout, Names::Object);
    carry.tags(b->recordAppData, "BLOCK_RECORD");
    carry.tags(b->recordExtras, "BLOCK_RECORD");
    carry.tags(b->blockAppData, "BLOCK");
    carry.tags(b->blockExtras, "BLOCK");
    carry.xdata(b->recordXData);
    carry.xdata(b->blockXData);
  }
  carryRecordsAndObjects(carry);
}

// What a moved object owns names it as its owner.
void Drawing::carryOwners(const std::vector<Moved>& moved) {
  for (const Moved& m : moved) {
    auto owned = [&](Handle h) {
      DxfObject* o = object(h);
      if (!o || o->owner != m.r.from) return;
      o->owner = m.r.to;
      for (RawTag& t : o->tags)
        if (t.code == 330 && !t.value.empty() && handleFromHex(t.value) == m.r.from) t.value = handleToHex(m.r.to);
    };
    if (m.entity) {
      for (const RawTag& t : m.entity->appData)
        if (t.code == 360) owned(handleFromHex(t.value));
      if (m.entity->type() == EntityType::Image) owned(static_cast<Image*>(m.entity)->imageDefReactor);
    }
    if (m.kind == Holder::Object)
      if (const DxfObject* self = object(m.r.to))
        for (const RawTag& t : self->tags)
          if (t.code == 350 || t.code == 360) owned(handleFromHex(t.value));
  }
}

void Drawing::carryEntity(const PointerCarry& carry, Entity& e) {
  const std::string_view type = e.dxfType();
  carry.tags(e.appData, type);
  carry.tags(e.extras, type);
  carry.xdata(e.xdata);
  switch (e.type()) {
    case EntityType::Image:
    case EntityType::Wipeout: {
      auto& img = static_cast<Image&>(e);
      carry.handle(img.imageDef, Names::Object);
      carry.handle(img.imageDefReactor, Names::Object);
      break;
    }
    case EntityType::Insert:
      for (auto& a : static_cast<Insert&>(e).attribs) carryEntity(carry, *a);
      break;
    case EntityType::Polyline:
      for (PolyVertex& v : static_cast<Polyline&>(e).vertices) {
        carry.tags(v.extras, "VERTEX");
        carry.xdata(v.xdata);
      }
      break;
    case EntityType::Hatch: {
      auto& h = static_cast<Hatch&>(e);
      carry.tags(h.rawBody, type);
      for (HatchPath& p : h.paths)
        for (Handle& b : p.sourceBoundaries) carry.handle(b, Names::Entity);
      break;
    }
    case EntityType::Other: {
      auto& r = static_cast<RawEntity&>(e);
      carry.tags(r.tags, type);
      for (auto& f : r.followers) carryEntity(carry, *f);
      break;
    }
    case EntityType::Line:
    case EntityType::LwPolyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::Point:
    case EntityType::Solid:
    case EntityType::Region:
    case EntityType::Attrib:
      break;
  }
}

void Drawing::carryRecordsAndObjects(const PointerCarry& carry) {
  auto table = [&](auto& t) {
    for (const auto& r : t.items()) {
      carry.tags(r->appData, t.dxfName());
      carry.tags(r->extras, t.dxfName());
      carry.xdata(r->xdata);
    }
  };
  table(vports_);
  table(linetypes_);
  table(layers_);
  table(styles_);
  table(views_);
  table(ucss_);
  table(appIds_);
  table(dimStyles_);
  for (const auto& l : layers_.items()) {
    carry.handle(l->plotStyle, Names::Object);
    carry.handle(l->material, Names::Object);
  }
  // objects: an object's own entries name the object it was
  for (DxfObject& o : objects_) {
    carry.handle(o.owner, Names::Any);
    for (RawTag& t : o.tags) {
      if (t.code == 5 || !isPointerCode(t.code) || t.value.empty()) continue;
      const Handle to = carry.target(handleFromHex(t.value), pointerNames(o.type, t.code));
      if (to && !((t.code == 350 || t.code == 360) && to == o.handle)) t.value = handleToHex(to);
    }
  }
  for (auto& g : groups_) {
    for (Handle& h : g->entities) carry.handle(h, Names::Entity);
    carry.tags(g->appData, "GROUP");
    carry.xdata(g->xdata);
  }
  // the header's pointers (visual styles ...)
  for (const HeaderVars::Var& v : header_.vars()) {
    RawTags tags = v.tags;
    bool changed = false;
    for (RawTag& t : tags)
      if (t.code != 5 && isPointerCode(t.code) && !t.value.empty())
        if (Handle to = carry.target(handleFromHex(t.value), Names::Object)) {
          t.value = handleToHex(to);
          changed = true;
        }
    if (changed) header_.setRaw(v.name, std::move(tags));
  }
}

void Drawing::fillMissingHandles(bool indexed) {
  // Every record is owned by its table and every entity by its space or
  // block, whatever it was made with: the file names them so.
  auto fillTable = [&](auto& t) {
    if (!t.handle) t.handle = newHandle();
    for (const auto& r : t.items()) {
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
  // (not indexed: every handle given is unique, claimHandles saw to it,
  // and the index is made afresh when first asked for)
  auto fillEntity = [&](Entity& e, Handle owner) {
    Entity* holder = indexed ? handles().get(e.handle) : nullptr;
    if (!e.handle || (holder && holder != &e)) e.handle = newHandle();
    e.owner = owner;
    assignSubHandles(e, indexed);
    if (indexed && holder != &e) registerHandle(e);
  };
  for (const auto& b : blocks_) {
    if (!b->recordHandle) b->recordHandle = newHandle();
    if (!b->blockHandle) b->blockHandle = newHandle();
    if (!b->endHandle) b->endHandle = newHandle();
    for (auto& e : b->entities)
      if (!e->erased()) fillEntity(*e, b->recordHandle);
  }
  const Handle modelRecord = blocks_.find("*Model_Space")->recordHandle;
  const Handle paperRecord = blocks_.find("*Paper_Space")->recordHandle;
  if (indexed) handles();  // made before the threads below only look in it
  // An entity whose handles are all given and indexed to it only takes its
  // slot and owner; a large sheet's are shared out over threads (each
  // entity is a cache miss, and a drawing read waits for this pass before
  // it is shown).  The few that want a handle get theirs afterwards, in
  // order, so the handles given are those one pass would give.
  for (auto* l : {&model_, &paper_}) {
    const auto& items = l->items_;
    const Handle owner = l == &model_ ? modelRecord : paperRecord;
    const std::size_t parts = threadsFor(items.size(), 20000);
    std::vector<std::vector<std::size_t>> wanting(parts);
    onThreads(parts, [&](std::size_t k) {
      for (std::size_t i = items.size() * k / parts, end = items.size() * (k + 1) / parts; i < end; ++i) {
        Entity& e = *items[i];
        e.slot_ = static_cast<std::uint32_t>(i);
        if (e.erased()) continue;
        if (!handlesWhole(e, indexed)) {
          wanting[k].push_back(i);
          continue;
        }
        e.owner = owner;
        if (e.type() == EntityType::Insert)
          for (auto& a : static_cast<Insert&>(e).attribs) a->owner = e.handle;
      }
    });
    for (const auto& some : wanting)
      for (const std::size_t i : some) fillEntity(*items[i], owner);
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
}

}  // namespace dravik::cad
