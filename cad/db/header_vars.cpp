/*
 * Keeps header variables as an ordered array of raw text tags beside an index from name to array
 * position, and converts the tags to numbers or points only when they are read. Names are brought
 * to one stored form before a lookup, so the index needs no case handling of its own. A change
 * follows a fixed order: the watcher is told while the old value still stands, the version moves
 * on, and only then are the array and index altered.
 */
#include "cad/db/header_vars.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "cad/db/raw_tags.h"

namespace dravik::cad {

namespace {
std::string normalise(std::string_view name) {
  std::string n = upperAscii(name);
  if (n.empty() || n[0] != '$') n.insert(n.begin(), '$');
  return n;
}

// from_chars accepts no leading plus, so it is skipped here. Text that doesn't start with a number
// gives 0, and whatever follows the number is ignored: "+12abc" gives 12.
double toReal(const std::string& s) {
  double d = 0;
  const char* b = s.data();
  if (!s.empty() && *b == '+') ++b;
  std::from_chars(b, s.data() + s.size(), d);
  return d;
}

std::string realText(double v) {
  char buf[40];
  return std::string(buf, formatReal(v, buf));
}
}  // namespace

VarValue varValueFromTags(const RawTags& tags) {
  if (tags.empty()) return std::monostate{};
  const RawTag& t = tags.front();
  // The second tag is taken as y whatever its code, but the third counts as z only under code 30.
  // A lone code 10 tag falls through to the switch.
  if (t.code == 10 && tags.size() >= 2) {
    double x = toReal(tags[0].value), y = toReal(tags[1].value);
    if (tags.size() >= 3 && tags[2].code == 30) return Point3{x, y, toReal(tags[2].value)};
    return Point2{x, y};
  }
  switch (codeKind(t.code)) {
    case CodeKind::Real:
      return toReal(t.value);
    case CodeKind::Int:
    case CodeKind::Bool:
      return static_cast<std::int32_t>(toReal(t.value));
    default:
      return t.value;
  }
}

const HeaderVars::Var* HeaderVars::find(std::string_view name) const {
  const auto it = index_.find(normalise(name));
  return it == index_.end() ? nullptr : &vars_[it->second];
}

VarValue HeaderVars::get(std::string_view name) const {
  const Var* v = find(name);
  return v ? varValueFromTags(v->tags) : VarValue{};
}

void HeaderVars::changed() {
  // The counter is shared by all instances, so two copies changed separately get different
  // versions. The first number handed out is 1, which leaves 0 to a set never changed.
  static std::atomic<std::uint64_t> last{0};
  version_ = ++last;
}

// Expects the name already normalised. An absent variable is reported at the place where setRaw
// would append it.
void HeaderVars::noteChanging(const std::string& name) const {
  if (!watch_) return;
  const auto it = index_.find(name);
  if (it == index_.end())
    watch_->changing(name, nullptr, vars_.size());
  else
    watch_->changing(name, &vars_[it->second], it->second);
}

void HeaderVars::reindex() {
  index_.clear();
  for (std::size_t i = 0; i < vars_.size(); ++i) index_.emplace(vars_[i].name, i);
}

void HeaderVars::putBack(const std::string& name, const Var* before, std::size_t place) {
  if (!before) {
    remove(name);
    return;
  }
  noteChanging(name);
  changed();
  if (const auto it = index_.find(name); it != index_.end()) {
    vars_[it->second].tags = before->tags;
    return;
  }
  // The array may be shorter than when the place was noted: place 5 among three variables inserts
  // at 3.
  vars_.insert(vars_.begin() + static_cast<std::ptrdiff_t>(std::min(place, vars_.size())), *before);
  reindex();
}

void HeaderVars::setRaw(std::string_view name, RawTags tags) {
  std::string n = normalise(name);
  noteChanging(n);
  changed();
  if (const auto it = index_.find(n); it != index_.end()) {
    vars_[it->second].tags = std::move(tags);
    return;
  }
  // Indexed before the push, while the array's size is still the new position and `n` has not been
  // moved from.
  index_.emplace(n, vars_.size());
  vars_.push_back({std::move(n), std::move(tags)});
}

void HeaderVars::set(std::string_view name, const VarValue& value, int code) {
  RawTags tags;
  if (auto* p3 = std::get_if<Point3>(&value)) {
    tags = {{10, realText(p3->x)}, {20, realText(p3->y)}, {30, realText(p3->z)}};
  } else if (auto* p2 = std::get_if<Point2>(&value)) {
    tags = {{10, realText(p2->x)}, {20, realText(p2->y)}};
  } else if (auto* d = std::get_if<double>(&value)) {
    tags = {{code, realText(*d)}};
  } else if (auto* i = std::get_if<std::int32_t>(&value)) {
    tags = {{code, std::to_string(*i)}};
  } else if (auto* s = std::get_if<std::string>(&value)) {
    tags = {{code, *s}};
  } else {
    return;
  }
  setRaw(name, std::move(tags));
}

bool HeaderVars::remove(std::string_view name) {
  std::string n = normalise(name);
  // Removing an absent variable neither tells the watcher nor changes the version.
  if (!index_.count(n)) return false;
  noteChanging(n);
  changed();
  std::erase_if(vars_, [&](const Var& v) { return v.name == n; });
  reindex();
  return true;
}

std::string HeaderVars::getString(std::string_view name, std::string_view dflt) const {
  const Var* v = find(name);
  if (!v || v->tags.empty()) return std::string(dflt);
  return v->tags.front().value;
}

double HeaderVars::getReal(std::string_view name, double dflt) const {
  const Var* v = find(name);
  // The default covers a missing or tagless variable only; unreadable text gives 0.
  if (!v || v->tags.empty()) return dflt;
  return toReal(v->tags.front().value);
}

std::int32_t HeaderVars::getInt(std::string_view name, std::int32_t dflt) const {
  const Var* v = find(name);
  if (!v || v->tags.empty()) return dflt;
  return static_cast<std::int32_t>(toReal(v->tags.front().value));
}

}  // namespace dravik::cad
