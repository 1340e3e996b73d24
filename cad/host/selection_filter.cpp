// The selection filters: what each group code of a filter reads of an
// entity, and the answers kept for a pass over many entities.
#include "cad/host/selection_filter.h"

#include <cmath>

#include "cad/db/entities.h"
#include "shell/host/error.h"

namespace dravik::cad::selection {

using host::Raise;

namespace {

// The group 1 of an entity; nullopt for kinds that have none (a code 1
// filter never takes them, whatever its pattern).
std::optional<std::string> EntityText(const Entity& e) {
  if (IsText(e.type())) return static_cast<const Text&>(e).text;
  if (e.type() == EntityType::Other) {
    std::string t;
    bool any = false;
    for (const auto& tag : static_cast<const RawEntity&>(e).tags)
      if (tag.code == 3 || tag.code == 1) {
        t += tag.value;
        any = true;
      }
    if (any) return t;
  }
  return std::nullopt;
}

}  // namespace

bool FilterTest::operator()(const Entity& e) {
  for (std::size_t i = 0; i < f_.codes.size(); ++i) {
    switch (f_.codes[i]) {
      case 0:
        if (!textMatches(i, e.dxfType())) return false;
        break;
      case 1: {
        auto t = EntityText(e);
        if (!t || !matches(i, *t)) return false;
        break;
      }
      case 2:
        // A block reference's block, a hatch's pattern name.
        if (e.type() == EntityType::Insert) {
          if (!nameMatches(i, static_cast<const Insert&>(e).blockName)) return false;
        } else if (e.type() == EntityType::Hatch) {
          if (!textMatches(i, static_cast<const Hatch&>(e).patternName)) return false;
        } else {
          return false;
        }
        break;
      case 6:
        if (!nameMatches(i, e.linetype)) return false;
        break;
      case 8:
        if (!nameMatches(i, e.layer)) return false;
        break;
      case 39:
        if (!numberMatches(i, e.thickness)) return false;
        break;
      case 62:
        if (!numberMatches(i, e.color)) return false;
        break;
      case 1001:
        if (!e.xdata.find(pattern(i))) {
          bool any = false;
          for (const auto& rec : e.xdata.records()) any = any || (!rec.empty() && matches(i, rec[0].text()));
          if (!any) return false;
        }
        break;
      case 1000: {
        bool any = false;
        for (const auto& rec : e.xdata.records())
          for (const auto& it : rec)
            if (it.code == 1000 && matches(i, it.text())) {
              any = true;
              break;
            }
        if (!any) return false;
        break;
      }
      default:
        Raise(host::kInvalidArgument, "不支持的过滤组码: " + std::to_string(f_.codes[i]));
    }
  }
  return true;
}

}  // namespace dravik::cad::selection
