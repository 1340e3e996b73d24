// Reporting the handle repairs a load made (see handle_repair.h).
#include "cad/dxf/handle_repair.h"

#include <string>
#include <unordered_map>

#include "cad/dxf/dxf_error.h"

namespace dravik::cad {

// Only a file that gave a handle twice, or one at the top of the range, is
// looked through, and once however many handles were moved: a sheet pasted
// into itself repeats every handle it holds.
std::vector<long> handleLines(std::string_view text, const std::vector<Renumbering>& renumbered) {
  std::vector<long> lines(renumbered.size(), 0);
  if (renumbered.empty()) return lines;
  struct Wanted {
    int seen = 0;
    std::unordered_map<int, std::size_t> at;  // occurrence -> renumbering
  };
  std::unordered_map<Handle, Wanted, HandleHash> wanted;
  for (std::size_t i = 0; i < renumbered.size(); ++i)
    wanted[renumbered[i].from].at.emplace(renumbered[i].occurrence, i);
  std::size_t left = renumbered.size();
  long line = 0;
  bool handleCode = false, afterSeedName = false;
  std::size_t at = 0;
  for (std::size_t k = 0; at < text.size() && left > 0; ++k) {
    std::size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view v = text.substr(at, nl - at);
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    ++line;
    at = nl + 1;
    if (k % 2 == 0) {
      handleCode = (v == "5" || v == "105") && !afterSeedName;
      afterSeedName = false;
    } else {
      afterSeedName = v == "$HANDSEED";
      if (!handleCode) continue;
      auto w = wanted.find(handleFromHex(v));
      if (w == wanted.end()) continue;
      auto hit = w->second.at.find(++w->second.seen);
      if (hit == w->second.at.end()) continue;
      lines[hit->second] = line;
      --left;
    }
  }
  return lines;
}

void reportRepairs(std::string_view text_, const LoadRepairs& repairs, LoadContext& ctx_) {
  const std::vector<long> lines = handleLines(text_, repairs.renumbered);
  for (std::size_t i = 0; i < repairs.renumbered.size(); ++i) {
    const Renumbering& r = repairs.renumbered[i];
    const long line = lines[i];
    const std::string why = r.atTop ? " 已到句柄范围的尽头" : " 已属于 " + r.holder;
    ctx_.issue(AuditCode::HandleTwice,
               (line > 0 ? DxfError::atLine(line) : std::string()) + r.what + " 的句柄 " + handleToHex(r.from) + why +
                   "，改为 " + handleToHex(r.to),
               true);
  }
  for (const std::string& l : repairs.layouts) ctx_.issue(AuditCode::LayoutUnlinked, l, true);
}

}  // namespace dravik::cad
