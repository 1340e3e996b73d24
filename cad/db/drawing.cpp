#include "cad/db/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>
#include <utility>

#include "cad/db/entities.h"
#include "cad/db/objects.h"

namespace dravik::cad {

// --- EntityList -------------------------------------------------------------

void EntityList::compact() const {
  if (erasedCount_ == 0) return;
  if (owner_) owner_->expectNoReaders("EntityList::compact");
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

// --- Drawing -----------------------------------------------------------------

template <class Visit>
void Drawing::forEachTable(Visit&& visit) {
  visit(layers_, TableKind::Layer);
  visit(linetypes_, TableKind::Linetype);
  visit(styles_, TableKind::TextStyle);
  visit(appIds_, TableKind::AppId);
  visit(vports_, TableKind::VPort);
  visit(views_, TableKind::View);
  visit(ucss_, TableKind::Ucs);
  visit(dimStyles_, TableKind::DimStyle);
}

Drawing::Drawing(Bare) {
  model_.graveyard_ = &graveyard_;
  paper_.graveyard_ = &graveyard_;
  model_.owner_ = paper_.owner_ = this;
  forEachTable([this](auto& t, TableKind kind) { t.bind(this, kind); });
}

Drawing::Drawing() : Drawing(Bare{}) {
  header_.set("$ACADVER", std::string("AC1024"), 1);
  header_.set("$DWGCODEPAGE", std::string(kSystemCodepage), 3);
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
  LoadRepairs none;
  assignMissingHandles(none);
}

Drawing::~Drawing() { expectNoReaders("Drawing::~Drawing"); }

void Drawing::readyForReaders() {
  // A second reader finds the drawing ready: nothing has changed it since
  // the first registered, for a change waits until no reader runs.
  if (readers() != 0) return;
  handles();
  object(rootDictionary);
  model_.compact();
  paper_.compact();
}

std::string Drawing::dxfVersion() const { return header_.getString("$ACADVER", "AC1024"); }

Entity& Drawing::add(std::unique_ptr<Entity> e) {
  Entity& ref = place(std::move(e));
  if (!ref.paperSpace) reindex(ref);
  return ref;
}

Entity& Drawing::place(std::unique_ptr<Entity> e) {
  expectNoReaders("Drawing::add");
  takeHandle(*e);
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
  return ref;
}

Entity& Drawing::addCopy(const Entity& e) {
  Entity& c = place(e.clone());
  // The copy lies where its source lies: its boxes need no measuring (an
  // outer line of many vertices copied once per parcel it clips).
  if (!c.paperSpace && spatial_) {
    if (!e.erased() && !e.paperSpace)
      spatial_->copied(c, e);
    else
      spatial_->changed(c);
  }
  return c;
}

void Drawing::applyCurrentProperties(Entity& e) const {
  if (!current_ || current_->version != header_.version())
    current_ = CurrentProperties{header_.version(),
                                 Name(header_.getString("$CLAYER", "0")),
                                 Name(header_.getString("$CELTYPE", "ByLayer")),
                                 Name(header_.getString("$TEXTSTYLE", "Standard")),
                                 static_cast<std::int16_t>(header_.getInt("$CECOLOR", 256)),
                                 static_cast<std::int16_t>(header_.getInt("$CELWEIGHT", -1))};
  e.layer = current_->layer;
  e.color = current_->color;
  e.linetype = current_->linetype;
  e.lineweight = current_->lineweight;
  if (IsText(e.type())) static_cast<Text&>(e).style = current_->textStyle;
}

bool Drawing::erase(Entity& e) {
  expectNoReaders("Drawing::erase");
  if (e.erased_) return false;
  EntityList& list = e.paperSpace ? paper_ : model_;
  if (e.slot_ >= list.items_.size() || list.items_[e.slot_].get() != &e) return false;
  e.erased_ = true;
  ++list.erasedCount_;
  erasedLog_.push_back(&e);
  unregisterHandle(e);
  unindex(e);
  return true;
}

void Drawing::discard(const std::vector<Entity*>& erased) {
  expectNoReaders("Drawing::discard");
  for (Entity* e : erased) {
    if (!e || !e->erased_) continue;
    if (!FreedWhenUsedUp(e->type())) continue;
    // Its entry in the erase log lies near the end: it went in this command.
    if (auto it = std::find(erasedLog_.rbegin(), erasedLog_.rend(), e); it != erasedLog_.rend())
      erasedLog_.erase(std::next(it).base());
    EntityList& list = e->paperSpace ? paper_ : model_;
    auto& items = list.items_;
    if (e->slot_ < items.size() && items[e->slot_].get() == e) {
      const std::size_t slot = e->slot_;
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(slot));
      --list.erasedCount_;
      for (std::size_t i = slot; i < items.size(); ++i) items[i]->slot_ = static_cast<std::uint32_t>(i);
    } else {
      auto it = std::find_if(graveyard_.rbegin(), graveyard_.rend(), [&](const auto& g) { return g.get() == e; });
      if (it != graveyard_.rend()) graveyard_.erase(std::next(it).base());
    }
  }
}

void Drawing::touch(Entity& e) {
  expectNoReaders("Drawing::touch");
  if (e.erased_) return;
  assignSubHandles(e);
  if (e.paperSpace) return;
  if (e.slot_ < model_.items_.size() && model_.items_[e.slot_].get() == &e) reindex(e);
}

Entity& Drawing::restore(std::unique_ptr<Entity> e) {
  expectNoReaders("Drawing::restore");
  Entity* live = entityByHandle(e->handle);
  EntityList* list = live ? (live->paperSpace ? &paper_ : &model_) : nullptr;
  if (!live || live->paperSpace != e->paperSpace || live->slot_ >= list->items_.size() ||
      list->items_[live->slot_].get() != live) {
    if (live) erase(*live);
    return add(std::move(e));
  }
  unregisterHandle(*live);
  if (!live->paperSpace) unindex(*live);
  e->owner = live->owner;
  e->appData = live->appData;
  e->erased_ = false;
  e->slot_ = live->slot_;
  Entity& ref = *e;
  // The changed object is no erase of the drawing's (the erase log is what
  // commands and the undo log read): it is only kept alive.
  live->erased_ = true;
  graveyard_.push_back(std::exchange(list->items_[ref.slot_], std::move(e)));
  assignSubHandles(ref);
  registerHandle(ref);
  if (!ref.paperSpace) reindex(ref);
  return ref;
}

Entity* Drawing::entityByHandle(Handle h) const {
  Entity* e = handles().get(h);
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
  expectNoReaders("Drawing::setXData");
  for (const std::string& app : e.xdata.set(items)) registerApp(app);
}

// --- tables ---------------------------------------------------------------

namespace {
// The record of that name in `table`, made (with a handle of the drawing)
// when there is none.
template <class T>
const T& addRecord(SymbolTable<T>& table, std::string_view name, Handle handle) {
  if (const T* r = table.find(name)) return *r;
  auto r = std::make_unique<T>();
  r->name = Name(name);
  r->handle = handle;
  r->owner = table.handle;
  return table.add(std::move(r));
}
}  // namespace

const Layer& Drawing::addLayer(std::string_view name) {
  return layers_.find(name) ? *layers_.find(name) : addRecord(layers_, name, newHandle());
}

const TextStyle& Drawing::addTextStyle(std::string_view name) {
  return styles_.find(name) ? *styles_.find(name) : addRecord(styles_, name, newHandle());
}

const Linetype& Drawing::addLinetype(std::string_view name) {
  return linetypes_.find(name) ? *linetypes_.find(name) : addRecord(linetypes_, name, newHandle());
}

const AppId& Drawing::registerApp(std::string_view name) {
  if (const AppId* known = appIds_.find(name)) return *known;
  return addRecord(appIds_, name, newHandle());
}

UndoableTable& Drawing::table(TableKind kind) {
  switch (kind) {
    case TableKind::Layer:
      return layers_;
    case TableKind::Linetype:
      return linetypes_;
    case TableKind::TextStyle:
      return styles_;
    case TableKind::AppId:
      return appIds_;
    case TableKind::VPort:
      return vports_;
    case TableKind::View:
      return views_;
    case TableKind::Ucs:
      return ucss_;
    case TableKind::DimStyle:
      return dimStyles_;
  }
  return layers_;
}

void Drawing::watch(TableWatch* tables, HeaderVars::Watch* header, ObjectWatch* objects) {
  forEachTable([tables](auto& t, TableKind) { t.setWatch(tables); });
  header_.setWatch(header);
  objectWatch_ = objects;
}

BlockDef& Drawing::addBlock(std::string_view name, Point3 base) {
  if (BlockDef* b = blocks_.find(name)) return *b;
  auto b = std::make_unique<BlockDef>();
  b->name = Name(name);
  b->base = base;
  b->recordHandle = newHandle();
  b->blockHandle = newHandle();
  b->endHandle = newHandle();
  BlockDef& added = blocks_.add(std::move(b));
  if (objectWatch_) objectWatch_->added(ObjectKind::Block, added.recordHandle);
  return added;
}

Entity& Drawing::addToBlock(BlockDef& b, std::unique_ptr<Entity> e) {
  changingObject(ObjectKind::Block, b.recordHandle);
  takeHandle(*e);
  assignSubHandles(*e);
  e->owner = b.recordHandle;
  Entity& ref = *e;
  b.entities.push_back(std::move(e));
  registerHandle(ref);
  return ref;
}

bool Drawing::removeBlock(std::string_view name) {
  expectNoReaders("Drawing::removeBlock");
  const BlockDef* b = blocks_.find(name);
  if (!b || b->isLayout()) return false;
  // the handle index keeps block entities too: they leave it before they go
  if (handlesIndexed_)
    for (const auto& e : b->entities) unregisterHandle(*e);
  const Handle h = b->recordHandle;
  KeptObject was;
  std::size_t place = 0;
  was.block = blocks_.take(name, place);
  was.blockEntities = was.block->entities.size();
  if (objectWatch_) objectWatch_->removed(ObjectKind::Block, h, std::move(was), place);
  return true;
}

void Drawing::cutBlock(BlockDef& b, std::size_t count) {
  while (b.entities.size() > count) {
    std::unique_ptr<Entity> e = std::move(b.entities.back());
    b.entities.pop_back();
    if (handlesIndexed_) unregisterHandle(*e);
    e->erased_ = true;
    graveyard_.push_back(std::move(e));
  }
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
  if (objectWatch_) objectWatch_->added(ObjectKind::Group, groups_.back()->handle);
  return *groups_.back();
}

bool Drawing::removeGroup(std::string_view name) {
  expectNoReaders("Drawing::removeGroup");
  auto it = std::find_if(groups_.begin(), groups_.end(),
                         [&](const std::unique_ptr<Group>& g) { return g->name.sameNoCase(name); });
  if (it == groups_.end()) return false;
  const std::size_t place = static_cast<std::size_t>(it - groups_.begin());
  KeptObject was;
  was.group = std::move(*it);
  groups_.erase(it);
  const Handle h = was.group->handle;
  if (objectWatch_) objectWatch_->removed(ObjectKind::Group, h, std::move(was), place);
  return true;
}

Group& Drawing::editGroup(const Group& g) {
  expectNoReaders("Drawing::editGroup");
  changingObject(ObjectKind::Group, g.handle);
  return const_cast<Group&>(g);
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
    if (objectWatch_) objectWatch_->added(ObjectKind::ImageDictionary, h);
  }
  auto d = std::make_unique<ImageDef>();
  d->name = Name(name);
  d->fileName = std::string(fileName);
  d->sizePixels = sizePixels;
  d->handle = newHandle();
  imageDefs_.push_back(std::move(d));
  if (objectWatch_) objectWatch_->added(ObjectKind::ImageDef, imageDefs_.back()->handle);
  return *imageDefs_.back();
}

ImageDef& Drawing::editImageDef(const ImageDef& d) {
  expectNoReaders("Drawing::editImageDef");
  changingObject(ObjectKind::ImageDef, d.handle);
  return const_cast<ImageDef&>(d);
}

// --- block definitions, groups and image definitions for the undo log ----------

namespace {
// A group or image definition back among `items`: the live one of its
// handle gets its values, or it goes back at `place`, unless its name was
// taken since (what holds the name stays).
template <class T>
void PutBackIn(std::vector<std::unique_ptr<T>>& items, std::unique_ptr<T> was, std::size_t place) {
  for (auto& live : items)
    if (live->handle == was->handle) {
      *live = std::move(*was);
      return;
    }
  for (const auto& other : items)
    if (other->name.sameNoCase(was->name)) return;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(place, items.size())), std::move(was));
}

template <class T>
T* WithHandle(const std::vector<std::unique_ptr<T>>& items, Handle h) {
  for (const auto& item : items)
    if (item->handle == h) return item.get();
  return nullptr;
}
}  // namespace

KeptObject Drawing::keepObject(ObjectKind kind, Handle h) const {
  KeptObject kept;
  switch (kind) {
    case ObjectKind::Block:
      for (const auto& b : blocks_)
        if (b->recordHandle == h) kept.blockEntities = b->entities.size();
      break;
    case ObjectKind::Group:
      if (const Group* g = WithHandle(groups_, h)) kept.group = std::make_unique<Group>(*g);
      break;
    case ObjectKind::ImageDef:
      if (const ImageDef* d = WithHandle(imageDefs_, h)) kept.imageDef = std::make_unique<ImageDef>(*d);
      break;
    case ObjectKind::ImageDictionary:
      break;  // only ever made: nothing of it to keep
  }
  return kept;
}

void Drawing::takeAwayObject(ObjectKind kind, Handle h) {
  expectNoReaders("Drawing::takeAwayObject");
  switch (kind) {
    case ObjectKind::Block:
      for (const auto& b : blocks_)
        if (b->recordHandle == h) {
          cutBlock(*b, 0);
          removeBlock(std::string(b->name.str()));
          return;
        }
      return;
    case ObjectKind::Group:
      std::erase_if(groups_, [h](const std::unique_ptr<Group>& g) { return g->handle == h; });
      return;
    case ObjectKind::ImageDef:
      std::erase_if(imageDefs_, [h](const std::unique_ptr<ImageDef>& d) { return d->handle == h; });
      return;
    case ObjectKind::ImageDictionary:
      if (DxfObject* root = object(rootDictionary))
        for (const auto& [name, entry] : dictionaryEntries(*root))
          if (entry == h) {
            dictionaryRemove(*root, name);
            break;
          }
      // (the object index is made again for the list's new size)
      std::erase_if(objects_, [h](const DxfObject& o) { return o.handle == h; });
      return;
  }
}

void Drawing::putBackObject(ObjectKind kind, Handle h, KeptObject was, std::size_t place) {
  expectNoReaders("Drawing::putBackObject");
  switch (kind) {
    case ObjectKind::Block: {
      BlockDef* b = nullptr;
      if (was.block) {
        if (blocks_.find(was.block->name)) return;  // its name was taken since: what holds it stays
        b = was.block.get();
        blocks_.insert(std::move(was.block), place);
        if (handlesIndexed_)
          for (const auto& e : b->entities) registerHandle(*e);
      } else {
        for (const auto& live : blocks_)
          if (live->recordHandle == h) b = live.get();
      }
      if (b) cutBlock(*b, was.blockEntities);
      return;
    }
    case ObjectKind::Group:
      if (was.group) PutBackIn(groups_, std::move(was.group), place);
      return;
    case ObjectKind::ImageDef:
      if (was.imageDef) PutBackIn(imageDefs_, std::move(was.imageDef), place);
      return;
    case ObjectKind::ImageDictionary:
      return;  // only ever made, and so only ever taken away
  }
}

// --- objects -------------------------------------------------------------------

DxfObject* Drawing::object(Handle h) {
  if (objectIndexSize_ != objects_.size()) {
    expectNoReaders("Drawing::object (its index made)");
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
}  // namespace dravik::cad
