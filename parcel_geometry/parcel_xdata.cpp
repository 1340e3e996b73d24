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

bool ParcelXData::Set(int n, const std::string& value) {
  if (n < 1 || !Has(n)) return false;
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
