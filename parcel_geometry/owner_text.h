// Small text steps the parcel commands apply to owner names.
#pragma once

#include <string>
#include <string_view>

namespace dravik::parcel_geometry {

// Every occurrence of `what` (exact, anywhere, left to right) replaced by
// `with`; an empty `what` changes nothing.
inline std::string ReplaceAll(std::string text, std::string_view what, std::string_view with = {}) {
  if (what.empty()) return text;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// The organisation-type word dropped from owner names in wordings.
inline constexpr const char* kCooperativeWord = "经济合作社";

}  // namespace dravik::parcel_geometry
