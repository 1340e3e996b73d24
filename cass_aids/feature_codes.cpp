#include "cass_aids/feature_codes.h"

#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/error.h"
#include "shell/maimod_text.h"
#include "shell/pinyin.h"

namespace dravik::cass_aids {

namespace basic = platform::basic;

namespace {

std::vector<std::string> BuiltInRows() { return {FeatureRows().begin(), FeatureRows().end()}; }

// A comma field of a row; nullopt when the row has no such field (a line
// someone wrote into the table file without a comma).
std::optional<std::string> Field(std::string_view row, int n) {
  try {
    return shell::MaiMod::GetCommaField(row, n);
  } catch (const host::HostError&) {
    return std::nullopt;
  }
}

// Whether the search text stands in the name or in its initials at the
// 1-based character position j.
bool MatchesAt(const std::string& name, const std::string& initials, long j, const std::string& upper, long len) {
  return basic::UCase(basic::Trim(basic::Mid(name, j, len))) == upper ||
         basic::UCase(basic::Trim(basic::Mid(initials, j, len))) == upper;
}

}  // namespace

bool WriteFeatureTable(std::string* error) {
  try {
    return platform::WriteTextLines(platform::NativePathForWriting(kFeatureTableFile), BuiltInRows(), error);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

std::vector<std::string> ReadFeatureTable() {
  try {
    if (auto lines = platform::ReadTextLines(platform::NativePath(kFeatureTableFile))) return *lines;
  } catch (const std::exception&) {}
  return BuiltInRows();
}

std::optional<std::vector<std::string>> SearchFeatureRows(std::string_view text, const std::vector<std::string>& rows) {
  const std::string wanted = basic::Trim(text);
  if (wanted.empty()) return std::nullopt;
  const std::string upper = basic::UCase(wanted);
  if (upper == "ALL") return rows;

  const long len = basic::Len(wanted);
  std::vector<std::string> found;
  for (const std::string& row : rows) {
    const auto name = Field(row, 1);
    const auto code = Field(row, 2);
    if (!name || !code || basic::Len(*code) != 6) continue;
    const std::string initials = shell::MaiMod::GetPinyinInitials(*name);
    const long chars = basic::Len(*name);
    if (chars < len) continue;
    // Every position counts: a name that holds the text twice is listed twice.
    for (long j = 1; j <= chars; ++j)
      if (MatchesAt(*name, initials, j, upper, len)) found.push_back(row);
  }
  return found;
}

std::string RowCode(std::string_view row) { return Field(row, 2).value_or(""); }

std::optional<std::string> DdCommand(std::string_view code) {
  // The add-on's code prompt ends an answer at a blank; a quote or an
  // opening parenthesis would turn the code into something else.
  if (code.find_first_of(" \r\n\"()") != std::string_view::npos) return std::nullopt;
  return "dd " + std::string(code) + "\r";
}

}  // namespace dravik::cass_aids
