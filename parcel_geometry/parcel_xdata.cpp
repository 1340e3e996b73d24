#include "parcel_geometry/parcel_xdata.h"

#include "platform/basic_text.h"
#include "shell/command_steps.h"

namespace dravik::parcel_geometry {

host::SelectionFilter ParcelFilter(const char* layers) {
  return shell::Filter(0, std::string("LWPOLYLINE"), 8, std::string(layers));
}

ParcelXData ParcelXData::Read(const host::EntityPtr& entity) { return ParcelXData(shell::ReadFeatureRecord(entity)); }

std::optional<std::string> ParcelXData::Item(int n) const {
  if (!Has(n)) return std::nullopt;
  return host::VarToString(record_.values[n]);
}

std::optional<std::string> ParcelXData::TrimmedItem(int n) const {
  auto item = Item(n);
  if (item) *item = platform::basic::Trim(*item);
  return item;
}

namespace {
bool IsBrace(const host::XDataArrays& r, std::size_t i, const char* brace) {
  return r.types[i] == 1002 && host::VarToString(r.values[i]) == brace;
}

// The brace that pairs with the brace at `at`; npos when it has none.
std::size_t PartnerBrace(const host::XDataArrays& r, std::size_t at) {
  const bool opens = IsBrace(r, at, "{");
  int depth = 0;
  if (opens) {
    for (std::size_t i = at; i < r.size(); ++i) {
      if (IsBrace(r, i, "{"))
        ++depth;
      else if (IsBrace(r, i, "}") && --depth == 0)
        return i;
    }
  } else {
    for (std::size_t i = at + 1; i-- > 0;) {
      if (IsBrace(r, i, "}"))
        ++depth;
      else if (IsBrace(r, i, "{") && --depth == 0)
        return i;
    }
  }
  return std::string::npos;
}
}  // namespace

bool ParcelXData::Set(int n, const std::string& value) {
  if (n < 1 || !Has(n)) return false;
  // An item that was a brace takes its partner with it (the partner
  // becomes an empty text, so no item moves): a brace left without its
  // pair makes a record other readers refuse.
  const auto at = static_cast<std::size_t>(n);
  if (IsBrace(record_, at, "{") || IsBrace(record_, at, "}")) {
    if (const std::size_t partner = PartnerBrace(record_, at); partner != std::string::npos) {
      record_.values[partner] = std::string();
      record_.types[partner] = 1000;
    }
  }
  record_.values[n] = value;
  record_.types[n] = 1000;
  return true;
}

bool ParcelXData::Write(const host::EntityPtr& entity) const {
  return !record_.empty() && shell::WriteFeatureRecord(entity, record_);
}

std::vector<std::string> SplitOwners(std::string_view owners) {
  std::vector<std::string> names;
  if (owners.empty()) return names;
  for (;;) {
    const std::size_t slash = owners.find('/');
    names.push_back(platform::basic::Trim(owners.substr(0, slash)));
    if (slash == std::string_view::npos) return names;
    owners.remove_prefix(slash + 1);
  }
}

}  // namespace dravik::parcel_geometry
