// The draw order of model space and the sort table that saves it.
#include "cad/db/drawing.h"

#include <algorithm>

#include "cad/db/entities.h"
#include "cad/db/objects.h"

namespace dravik::cad {

// --- draw order ------------------------------------------------------------------

std::vector<Entity*> Drawing::drawOrder() const {
  // Starts from the order of model space, which is also the answer when nothing was ever moved.
  std::vector<Entity*> out;
  for (Entity& e : model_) out.push_back(&e);
  if (drawRank_.empty()) return out;
  // An entity without a rank counts as 0, between those sent back (negative) and those brought
  // forward (positive). The sort is stable, so unranked entities keep their order: A, B, C with B
  // at 1 and C at -4 draw as C, A, B.
  auto rank = [&](const Entity* e) {
    auto it = drawRank_.find(e->handle);
    return it == drawRank_.end() ? 0L : it->second;
  };
  std::stable_sort(out.begin(), out.end(), [&](const Entity* a, const Entity* b) { return rank(a) < rank(b); });
  return out;
}

// The last handle given ends on top: from a front rank of 0, {A, B} makes A 1 and B 2. An entity
// moved before simply gets a new rank.
void Drawing::bringToFront(const std::vector<Handle>& hs) {
  expectNoReaders("Drawing::bringToFront");
  if (hs.empty()) return;
  ensureSortTable();
  for (Handle h : hs) drawRank_[h] = ++frontRank_;
}

// Goes through the list backwards so that its own order survives: from a back rank of -4, {A, B}
// makes B -5 and A -6, and A draws first.
void Drawing::sendToBack(const std::vector<Handle>& hs) {
  expectNoReaders("Drawing::sendToBack");
  if (hs.empty()) return;
  ensureSortTable();
  for (auto it = hs.rbegin(); it != hs.rend(); ++it) drawRank_[*it] = --backRank_;
}

std::vector<std::pair<Handle, Handle>> Drawing::sortHandles() const {
  // the entities' own handles, dealt out again in drawing order: readers
  // that draw by ascending sort handle draw the same order
  std::vector<Entity*> order = drawOrder();
  // Drawing order 30, 10, 20 gives the sorted keys 10, 20, 30 and so the pairs (30, 10), (10, 20),
  // (20, 30). An entity whose key is its own handle is left out, because readSortTable() falls
  // back to just that.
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
// The 360 must directly follow the opening 102 tag to be taken; otherwise the answer is 0, meaning
// no dictionary.
Handle extensionDictionaryOf(const RawTags& appData) {
  for (std::size_t i = 0; i + 1 < appData.size(); ++i)
    if (appData[i].code == 102 && appData[i].value == "{ACAD_XDICTIONARY" && appData[i + 1].code == 360)
      return handleFromHex(appData[i + 1].value);
  return 0;
}
}  // namespace

// Finds or makes the chain from model space's block record through its extension dictionary to the
// sort table, reusing each link that still leads to an object.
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
        // Cuts out the stale group up to and including its closing brace, or to the end of the
        // tags if it is never closed, so that the new group appended below is the only one found.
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
  // The new table lists no entities: the order itself lives in drawRank_, and sortHandles() works
  // out the pairs from it.
  t.tags = {{5, handleToHex(h)},      {102, "{ACAD_REACTORS"},    {330, handleToHex(dict)},           {102, "}"},
            {330, handleToHex(dict)}, {100, "AcDbSortentsTable"}, {330, handleToHex(ms.recordHandle)}};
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
  std::unordered_map<Handle, Handle, HandleHash> sortOf;
  const RawTags& t = table->tags;
  // A pair is a 331 with the entity's handle and, right after it, a 5 with its sort handle. The
  // table's own handle is also a 5, but no 331 precedes it. Pairs with a zero handle are ignored,
  // and the last pair for an entity wins.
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
  // Three entities give a back rank of -4 and the ranks -3, -2, -1. New entities, at 0, thus draw
  // over them, and the next one sent to the back gets -5.
  backRank_ = -static_cast<long>(order.size()) - 1;
  // all behind what is drawn later (rank 0), in the order read
  for (std::size_t i = 0; i < order.size(); ++i) drawRank_[order[i]->handle] = backRank_ + 1 + static_cast<long>(i);
}

}  // namespace dravik::cad
