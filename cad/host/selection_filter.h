// The selection filters of the automation interface (group codes and
// values, ANDed) tested against entities, for the selection engine
// (host_selection.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cad/db/entity.h"
#include "cad/db/types.h"
#include "cad/host/host_wcmatch.h"
#include "shell/host/automation.h"

namespace dravik::cad::selection {

// A filter made ready for a pass over many entities.  Each pair's value is
// read once, when an entity first reaches the pair (a value that cannot be
// read fails there, as it always did), and the answers for names (entity
// types, layers, linetypes, block and pattern names) are kept: a drawing
// has few of each, and matching a pattern costs far more than finding an
// answer kept.
class FilterTest {
 public:
  explicit FilterTest(const host::SelectionFilter& f) : f_(f), pairs_(f.codes.size()) {}
  bool empty() const { return f_.codes.empty(); }
  // Whether the entity passes every pair (ANDed); throws HostError
  // (kInvalidArgument) for a group code the filter does not know.
  bool operator()(const Entity& e);

 private:
  // Answers kept for at most this many names of one pair.
  static constexpr std::size_t kKept = 4096;
  struct Pair {
    std::optional<std::string> pattern;
    std::optional<double> number;
    std::unordered_map<const std::string*, bool> byName;  // by interned name
    std::vector<std::pair<std::string, bool>> byText;     // by text, few
  };
  const std::string& pattern(std::size_t i) {
    auto& p = pairs_[i].pattern;
    if (!p) p = host::VarToString(f_.values[i]);
    return *p;
  }
  bool matches(std::size_t i, std::string_view text) { return WcMatch(text, pattern(i), /*caseInsensitive=*/true); }
  bool nameMatches(std::size_t i, const Name& name) {
    auto& kept = pairs_[i].byName;
    if (auto it = kept.find(&name.str()); it != kept.end()) return it->second;
    const bool yes = matches(i, name.str());
    if (kept.size() < kKept) kept.emplace(&name.str(), yes);
    return yes;
  }
  bool textMatches(std::size_t i, std::string_view text) {
    auto& kept = pairs_[i].byText;
    for (const auto& [t, yes] : kept)
      if (t == text) return yes;
    const bool yes = matches(i, text);
    if (kept.size() < 64) kept.emplace_back(std::string(text), yes);
    return yes;
  }
  bool numberMatches(std::size_t i, double value) {
    auto& n = pairs_[i].number;
    if (!n) n = host::VarToDouble(f_.values[i]);
    return std::abs(value - *n) < 1e-10;
  }

  const host::SelectionFilter& f_;
  std::vector<Pair> pairs_;
};

}  // namespace dravik::cad::selection
