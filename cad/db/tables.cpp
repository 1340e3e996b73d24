/*
 * Keeps block definitions in a list that owns them and sets their order, with an index from
 * upper-case name to block beside it. Adding, renaming, taking and inserting change the index and
 * then refresh the remembered model space pointer, which would otherwise go stale.
 */
#include "cad/db/tables.h"

#include <algorithm>

namespace dravik::cad {

bool BlockDef::isPaperSpace() const {
  const std::string& n = name.str();
  return n.size() >= 12 && equalsNoCase(std::string_view(n).substr(0, 12), "*Paper_Space");
}

namespace {
constexpr std::string_view kModelSpace = "*Model_Space";
}  // namespace

BlockDef* BlockTable::find(std::string_view name) const {
  // Model space is looked up for every entity added to it.
  if (modelSpace_ && name.size() == kModelSpace.size() && (name == kModelSpace || equalsNoCase(name, kModelSpace)))
    return modelSpace_;
  auto it = index_.find(upperAscii(name));
  return it == index_.end() ? nullptr : it->second;
}

void BlockTable::noteModelSpace() {
  auto it = index_.find(upperAscii(kModelSpace));
  modelSpace_ = it == index_.end() ? nullptr : it->second;
}

// When the name is taken the block passed in is destroyed, so callers must go on with the returned
// one.
BlockDef& BlockTable::add(std::unique_ptr<BlockDef> b) {
  if (BlockDef* old = find(b->name)) return *old;
  BlockDef* p = b.get();
  index_.emplace(upperAscii(b->name), p);
  blocks_.push_back(std::move(b));
  noteModelSpace();
  return *p;
}

bool BlockTable::rename(BlockDef& b, std::string_view newName) {
  const BlockDef* other = find(newName);
  // Finding the block itself is fine: "Door" may become "DOOR".
  if (other && other != &b) return false;
  // The old key must go while the block still has its old name.
  index_.erase(upperAscii(b.name));
  b.name = Name(newName);
  index_.emplace(upperAscii(b.name), &b);
  noteModelSpace();
  return true;
}

bool BlockTable::remove(std::string_view name) {
  std::size_t place = 0;
  return take(name, place) != nullptr;
}

// Hands ownership to the caller; place is set only when a block is found.
std::unique_ptr<BlockDef> BlockTable::take(std::string_view name, std::size_t& place) {
  auto it = index_.find(upperAscii(name));
  if (it == index_.end()) return nullptr;
  BlockDef* p = it->second;
  index_.erase(it);
  auto at =
      std::find_if(blocks_.begin(), blocks_.end(), [p](const std::unique_ptr<BlockDef>& b) { return b.get() == p; });
  place = static_cast<std::size_t>(at - blocks_.begin());
  std::unique_ptr<BlockDef> taken = std::move(*at);
  blocks_.erase(at);
  noteModelSpace();
  return taken;
}

// The name must be free, as emplace leaves an existing index entry alone. A place past the end
// appends.
void BlockTable::insert(std::unique_ptr<BlockDef> b, std::size_t place) {
  index_.emplace(upperAscii(b->name), b.get());
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(std::min(place, blocks_.size())), std::move(b));
  noteModelSpace();
}

}  // namespace dravik::cad
