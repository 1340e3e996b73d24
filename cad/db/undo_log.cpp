#include "cad/db/undo_log.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "cad/db/entities.h"

namespace dravik::cad {

namespace {

// An object removed after a step (or an earlier part of it) first noted
// it goes back where it was removed from, as that first note keeps it:
// what the step made simply goes; a group or image definition changed
// first comes back as its copy; a block definition that grew first, whose
// note keeps only its count of entities, comes back itself, cut to that
// count.
void NoteRemoval(ObjectBefore& first, KeptObject&& removed, std::size_t place) {
  if (first.made) return;
  first.place = place;
  if (!first.before.block) first.before.block = std::move(removed.block);
}

// A later removal of what an earlier part noted first.
template <class Item>
void LaterRemoval(Item& first, Item& later) {
  first.place = later.place;
}
void LaterRemoval(ObjectBefore& first, ObjectBefore& later) {
  NoteRemoval(first, std::move(later.before), later.place);
}

// Of a record, object or variable changed in several parts the oldest
// state counts, and the place it was last removed from.
template <class Item, class Key>
void MergeBefore(std::vector<Item>& whole, std::vector<Item>& part, std::map<Key, std::size_t>& seen,
                 Key (*key)(const Item&)) {
  for (Item& item : part) {
    auto [it, fresh] = seen.emplace(key(item), whole.size());
    if (fresh)
      whole.push_back(std::move(item));
    else if (item.place != RecordBefore::kNotRemoved)
      LaterRemoval(whole[it->second], item);
  }
}

// Steps made inside a group, oldest first, as one: taking it back takes
// back all of them.  What a step made is simply taken away, so copies and
// erasures of entities the group itself made are left out; of an entity
// changed more than once the oldest copy counts.  Properties count only
// when older than any copy of their entity (within a part they are), as
// they are put back last.  Tables and variables go as MergeBefore says.
UndoStep Merge(std::string name, std::vector<UndoStep> parts) {
  UndoStep whole;
  whole.name = std::move(name);
  std::map<std::pair<TableKind, Handle>, std::size_t> records;
  std::map<std::pair<ObjectKind, Handle>, std::size_t> objects;
  std::map<std::string, std::size_t> variables;
  for (UndoStep& part : parts) {
    MergeBefore(
        whole.records, part.records, records, +[](const RecordBefore& r) {
          return std::pair{r.table, r.handle};
        });
    MergeBefore(
        whole.objects, part.objects, objects, +[](const ObjectBefore& o) {
          return std::pair{o.kind, o.handle};
        });
    MergeBefore(
        whole.variables, part.variables, variables, +[](const VariableBefore& v) { return v.name; });
  }
  std::unordered_set<Handle, HandleHash> made, kept, keptProperties;
  for (UndoStep& part : parts)
    for (Handle h : part.added) {
      whole.added.push_back(h);
      made.insert(h);
    }
  for (UndoStep& part : parts) {
    part.properties.each([&](Handle h, const CommonProperties& p) {
      if (!made.count(h) && !kept.count(h) && keptProperties.insert(h).second) whole.properties.add(h, p);
    });
    for (auto& b : part.before)
      if (!made.count(b->handle) && kept.insert(b->handle).second) whole.before.push_back(std::move(b));
    for (Entity* e : part.erased)
      if (!made.count(e->handle)) whole.erased.push_back(e);
  }
  return whole;
}

// What the next trims free is read ahead of them: a step kUndoSteps old
// lies far back in memory, and a long run of strings (a clip sends two for
// every parcel, each a step or two) would otherwise wait on it, and then on
// everything it holds, at every string.  The step freed next had its own
// lines read at the last trim: now what it holds is; the one after it has
// its lines read.
void ReadAhead(const std::deque<UndoStep>& log) {
#if defined(__GNUC__)
  if (log.empty()) return;
  const UndoStep& next = log.front();
  for (const void* p : {static_cast<const void*>(next.added.data()), static_cast<const void*>(next.erased.data()),
                        static_cast<const void*>(next.before.data())})
    if (p) __builtin_prefetch(p);
  for (const auto& b : next.before) __builtin_prefetch(b.get());
  if (log.size() < 2) return;
  const char* after = reinterpret_cast<const char*>(&log[1]);
  for (std::size_t at = 0; at < sizeof(UndoStep); at += 64) __builtin_prefetch(after + at);
#else
  (void)log;
#endif
}

void Trim(DocState& doc) {
  if (doc.undoGroupDepth > 0) return;
  if (doc.undoLog.size() <= kUndoSteps) return;
  while (doc.undoLog.size() > kUndoSteps) doc.undoLog.pop_front();
  ReadAhead(doc.undoLog);
}

}  // namespace

namespace {
// A set of properties' hash: names by the text they share (a name is one
// interned text), the kept tags by their number only.
std::size_t HashOf(const CommonProperties& p) {
  std::size_t h = std::hash<const void*>()(&p.layer.str());
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<const void*>()(&p.linetype.str()));
  mix(std::hash<const void*>()(&p.colorName.str()));
  mix(static_cast<std::uint16_t>(p.color));
  mix(static_cast<std::uint16_t>(p.lineweight));
  mix(static_cast<std::uint32_t>(p.trueColor));
  mix(std::hash<double>()(p.linetypeScale));
  mix(p.invisible);
  mix(p.thickness ? std::hash<double>()(*p.thickness) : 1);
  mix(p.kept.size());
  return h;
}
}  // namespace

void PropertiesBefore::add(Handle h, const CommonProperties& p) {
  // Sets whose hashes are the same (kept tags of one number, other values)
  // are found under the keys after it.
  for (std::size_t key = HashOf(p);; ++key) {
    const auto [at, fresh] = setOf_.try_emplace(key, static_cast<std::uint32_t>(sets_.size()));
    if (fresh) sets_.push_back(p);
    if (fresh || sets_[at->second] == p) {
      notes_.emplace_back(h, at->second);
      return;
    }
  }
}

void PropertiesBefore::clear() {
  notes_.clear();
  sets_.clear();
  setOf_.clear();
}

std::unique_ptr<Entity> UndoCopy(const Entity& e) {
  std::unique_ptr<Entity> c = e.clone();
  // The copy is the entity itself as it was: its own handles, its links.
  c->handle = e.handle;
  c->appData = e.appData;
  switch (e.type()) {
    case EntityType::Insert: {
      const auto& from = static_cast<const Insert&>(e);
      auto& to = static_cast<Insert&>(*c);
      to.seqendHandle = from.seqendHandle;
      for (std::size_t i = 0; i < to.attribs.size() && i < from.attribs.size(); ++i) {
        to.attribs[i]->handle = from.attribs[i]->handle;
        to.attribs[i]->appData = from.attribs[i]->appData;
      }
      break;
    }
    case EntityType::Polyline: {
      const auto& from = static_cast<const Polyline&>(e);
      auto& to = static_cast<Polyline&>(*c);
      to.seqendHandle = from.seqendHandle;
      for (std::size_t i = 0; i < to.vertices.size() && i < from.vertices.size(); ++i)
        to.vertices[i].handle = from.vertices[i].handle;
      break;
    }
    case EntityType::Image:
    case EntityType::Wipeout:
      static_cast<Image&>(*c).imageDefReactor = static_cast<const Image&>(e).imageDefReactor;
      break;
    case EntityType::Hatch: {
      const auto& from = static_cast<const Hatch&>(e);
      auto& to = static_cast<Hatch&>(*c);
      to.associative = from.associative;
      for (std::size_t i = 0; i < to.paths.size() && i < from.paths.size(); ++i)
        to.paths[i].sourceBoundaries = from.paths[i].sourceBoundaries;
      break;
    }
    case EntityType::Other: {
      const auto& from = static_cast<const RawEntity&>(e);
      auto& to = static_cast<RawEntity&>(*c);
      for (std::size_t i = 0; i < to.followers.size() && i < from.followers.size(); ++i) {
        to.followers[i]->handle = from.followers[i]->handle;
        to.followers[i]->appData = from.followers[i]->appData;
      }
      break;
    }
    // Kinds without handles or links of their own beside the entity's.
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
  return c;
}

bool UndoWatch::noting() const { return (doc_.commandDepth > 0 || doc_.undoGroupDepth > 0) && !doc_.undoing; }

void UndoWatch::added(TableKind table, const TableRecord& rec) {
  if (!noting() || !doc_.recordsNoted.emplace(table, rec.handle).second) return;
  doc_.recordsBefore.push_back({table, rec.handle, nullptr});
}

void UndoWatch::changing(TableKind table, const TableRecord& rec) {
  if (!noting() || !doc_.recordsNoted.emplace(table, rec.handle).second) return;
  doc_.recordsBefore.push_back({table, rec.handle, doc_.db().table(table).copy(rec)});
}

void UndoWatch::removed(TableKind table, std::unique_ptr<TableRecord> rec, std::size_t place) {
  if (!noting()) return;
  if (doc_.recordsNoted.emplace(table, rec->handle).second) {
    doc_.recordsBefore.push_back({table, rec->handle, std::move(rec), place});
    return;
  }
  // Noted before in this step: made in it (it simply goes), or changed
  // first (its copy goes back where it was removed from).
  for (RecordBefore& r : doc_.recordsBefore)
    if (r.table == table && r.handle == rec->handle && r.before) r.place = place;
}

void UndoWatch::changing(const std::string& name, const HeaderVars::Var* now, std::size_t place) {
  if (!noting() || !doc_.variablesNoted.insert(name).second) return;
  VariableBefore v{name, std::nullopt, place};
  if (now) v.before = *now;
  doc_.variablesBefore.push_back(std::move(v));
}

void UndoWatch::added(ObjectKind kind, Handle h) {
  if (!noting() || !doc_.objectsNoted.emplace(kind, h).second) return;
  doc_.objectsBefore.push_back({kind, h, true, {}});
}

void UndoWatch::changing(ObjectKind kind, Handle h) {
  if (!noting() || !doc_.objectsNoted.emplace(kind, h).second) return;
  doc_.objectsBefore.push_back({kind, h, false, doc_.db().keepObject(kind, h)});
}

void UndoWatch::removed(ObjectKind kind, Handle h, KeptObject was, std::size_t place) {
  if (!noting()) return;
  if (doc_.objectsNoted.emplace(kind, h).second) {
    doc_.objectsBefore.push_back({kind, h, false, std::move(was), place});
    return;
  }
  for (ObjectBefore& o : doc_.objectsBefore)
    if (o.kind == kind && o.handle == h) NoteRemoval(o, std::move(was), place);
}

void WatchTables(DocState& doc) { doc.db().watch(&doc.undoWatch, &doc.undoWatch, &doc.undoWatch); }

void TakeTableChanges(DocState& doc, UndoStep& step) {
  for (RecordBefore& r : doc.recordsBefore) step.records.push_back(std::move(r));
  for (ObjectBefore& o : doc.objectsBefore) step.objects.push_back(std::move(o));
  for (VariableBefore& v : doc.variablesBefore) step.variables.push_back(std::move(v));
  doc.recordsBefore.clear();
  doc.recordsNoted.clear();
  doc.objectsBefore.clear();
  doc.objectsNoted.clear();
  doc.variablesBefore.clear();
  doc.variablesNoted.clear();
}

void KeepUndoStep(DocState& doc, UndoStep step) {
  if (step.empty()) return;
  doc.undoLog.push_back(std::move(step));
  Trim(doc);
}

void TakeSnapshot(DocState& doc) {
  doc.snapshotErased = doc.db().erasedLog().size();
  doc.snapshotSeed = doc.db().nextHandle();
  doc.snapshotTaken = true;
}

void NoteOutsideChanges(DocState& doc) {
  UndoStep step;
  step.before = std::move(doc.changedBefore);
  doc.changedBefore.clear();
  doc.changedHandles.clear();
  step.properties = std::move(doc.changedProperties);
  doc.changedProperties.clear();
  doc.propertiesHandles.clear();
  TakeTableChanges(doc, step);
  if (doc.snapshotTaken) {
    // Entities never move and handles only grow: what was erased since is
    // the tail of the erase log, what was added since sits at the end of
    // model space with handles from the seed on.
    // Each list is sized before it is filled: a string is noted before
    // every command of a program's (the clip of every parcel).
    const Drawing& db = doc.db();
    const auto& log = db.erasedLog();
    const auto erased = [&](const Entity* e) { return !e->paperSpace && e->handle < doc.snapshotSeed; };
    step.erased.reserve(static_cast<std::size_t>(std::count_if(
        log.begin() + static_cast<std::ptrdiff_t>(std::min(doc.snapshotErased, log.size())), log.end(), erased)));
    for (std::size_t i = doc.snapshotErased; i < log.size(); ++i)
      if (erased(log[i])) step.erased.push_back(log[i]);
    std::size_t added = 0;
    db.modelSpace().visitNewest([&](Entity& e) {
      if (e.handle < doc.snapshotSeed) return false;
      added += !e.erased();
      return true;
    });
    step.added.resize(added);
    db.modelSpace().visitNewest([&](Entity& e) {
      if (e.handle < doc.snapshotSeed) return false;
      if (!e.erased()) step.added[--added] = e.handle;
      return true;
    });
  }
  KeepUndoStep(doc, std::move(step));
  if (!doc.snapshotTaken) TakeSnapshot(doc);
}

namespace {

// What the log keeps of a change to `e`: the entity itself, or the block
// reference of an attribute; nothing for an entity of a block definition or
// one made since the snapshot (it is taken away whole).
const Entity* Kept(const DocState& doc, const Entity& e) {
  const Entity* whole = &e;
  const Drawing& db = doc.db();
  if (e.type() == EntityType::Attrib && !e.paperSpace && e.owner != db.modelSpaceBlock().recordHandle) {
    const Entity* ref = db.entityByHandle(e.owner);
    if (!ref || ref->type() != EntityType::Insert) return nullptr;
    whole = ref;
  }
  if (!whole->paperSpace && whole->owner != db.modelSpaceBlock().recordHandle) return nullptr;
  if (doc.snapshotTaken && whole->handle >= doc.snapshotSeed) return nullptr;
  return whole;
}

}  // namespace

void NoteChanging(DocState& doc, const Entity& e) {
  if (doc.undoGroupDepth == 0) return;
  const Entity* whole = Kept(doc, e);
  if (!whole || !doc.changedHandles.insert(whole->handle)) return;
  doc.changedBefore.push_back(UndoCopy(*whole));
}

void NoteChangingProperties(DocState& doc, const Entity& e) {
  if (doc.undoGroupDepth == 0) return;
  const Entity* whole = Kept(doc, e);
  if (!whole) return;
  // An attribute's properties go back with its block reference, whole.
  if (whole != &e) return NoteChanging(doc, e);
  if (doc.changedHandles.contains(e.handle) || !doc.propertiesHandles.insert(e.handle)) return;
  doc.changedProperties.add(e.handle, e.commonProperties());
}

void StartUndoGroup(DocState& doc, const std::string& name) {
  if (doc.undoGroupDepth++ > 0) return;
  // What happened before the group is a step of its own.
  NoteOutsideChanges(doc);
  TakeSnapshot(doc);
  doc.undoGroupName = name;
  doc.undoGroupStart = doc.undoLog.size();
}

void EndUndoGroup(DocState& doc) {
  if (doc.undoGroupDepth == 0) return;
  if (doc.undoGroupDepth > 1) {
    --doc.undoGroupDepth;
    return;
  }
  NoteOutsideChanges(doc);
  TakeSnapshot(doc);
  doc.undoGroupDepth = 0;
  const std::size_t start = std::min(doc.undoGroupStart, doc.undoLog.size());
  std::vector<UndoStep> parts;
  for (std::size_t i = start; i < doc.undoLog.size(); ++i) parts.push_back(std::move(doc.undoLog[i]));
  doc.undoLog.erase(doc.undoLog.begin() + static_cast<std::ptrdiff_t>(start), doc.undoLog.end());
  if (parts.size() == 1 && !doc.undoGroupName.empty()) parts[0].name = doc.undoGroupName;
  KeepUndoStep(doc, parts.size() == 1 ? std::move(parts[0]) : Merge(doc.undoGroupName, std::move(parts)));
}

std::optional<std::string> UndoLast(DocState& doc) {
  if (doc.undoLog.empty()) return std::nullopt;
  UndoStep step = std::move(doc.undoLog.back());
  doc.undoLog.pop_back();
  doc.undoGroupStart = std::min(doc.undoGroupStart, doc.undoLog.size());
  Drawing& db = doc.db();
  // What U itself changes is no change of a step.
  struct Undoing {
    bool& flag;
    ~Undoing() { flag = false; }
  } undoing{doc.undoing = true};
  for (auto it = step.records.rbegin(); it != step.records.rend(); ++it) {
    if (it->before)
      db.table(it->table).putBack(std::move(it->before), it->place);
    else
      db.table(it->table).takeAway(it->handle);
  }
  for (auto it = step.objects.rbegin(); it != step.objects.rend(); ++it) {
    if (it->made)
      db.takeAwayObject(it->kind, it->handle);
    else
      db.putBackObject(it->kind, it->handle, std::move(it->before), it->place);
  }
  for (auto it = step.variables.rbegin(); it != step.variables.rend(); ++it)
    db.header().putBack(it->name, it->before ? &*it->before : nullptr, it->place);
  for (auto it = step.added.rbegin(); it != step.added.rend(); ++it)
    if (Entity* e = db.entityByHandle(*it)) db.erase(*e);
  for (auto& b : step.before) db.restore(std::move(b));
  for (Entity* e : step.erased) {
    if (!e->erased() || db.entityByHandle(e->handle)) continue;
    std::unique_ptr<Entity> back = UndoCopy(*e);
    db.add(std::move(back));
  }
  step.properties.each([&](Handle h, const CommonProperties& p) {
    Entity* e = db.entityByHandle(h);
    if (!e) return;
    e->setCommonProperties(p);
    db.touch(*e);
  });
  return step.name;
}

}  // namespace dravik::cad
