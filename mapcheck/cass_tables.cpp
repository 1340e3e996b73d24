#include "mapcheck/cass_tables.h"

#include <filesystem>
#include <system_error>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/error.h"
#include "shell/maimod_text.h"
#include "shell/settings.h"

namespace dravik::mapcheck {

namespace basic = platform::basic;

std::string CassFilePath(std::string_view relative) {
  return shell::MaiMod::load_ini("casspath=") + std::string(relative);
}

std::optional<std::vector<std::string>> ReadCassFile(const std::string& windowsPath) {
  const std::filesystem::path file = platform::NativePath(windowsPath);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return platform::ReadTextLines(file);
}

std::optional<std::string> CommaField(std::string_view line, int n) {
  try {
    return shell::MaiMod::GetCommaField2(line, n);
  } catch (const host::HostError&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------

CodeLayerTable CodeLayerTable::FromLines(const std::vector<std::string>& lines) {
  CodeLayerTable table;
  for (const std::string& line : lines) {
    const auto code = CommaField(line, 1);
    const auto layer = CommaField(line, 2);
    if (!code || !layer) continue;
    table.layersByCode_[basic::UCase(*code)].push_back(basic::UCase(*layer));
  }
  return table;
}

bool CodeLayerTable::Misplaced(std::string_view code, std::string_view layer) const {
  const auto it = layersByCode_.find(basic::UCase(code));
  if (it == layersByCode_.end()) return false;
  const std::string upper = basic::UCase(layer);
  for (const std::string& l : it->second)
    if (l == upper) return false;
  return true;
}

std::string MarkerLayer(std::string_view layer) { return basic::UCase(layer) + "_1"; }

// ---------------------------------------------------------------------------

IndexTable IndexTable::FromLines(const std::vector<std::string>& lines) {
  IndexTable table;
  for (const std::string& line : lines) {
    const auto code = CommaField(line, 1);
    if (!code) continue;
    table.byCode_.try_emplace(*code, Entry{*code, CommaField(line, 4).value_or("")});
  }
  return table;
}

const IndexTable::Entry* IndexTable::Find(std::string_view code) const {
  const auto it = byCode_.find(basic::Trim(code));
  return it == byCode_.end() ? nullptr : &it->second;
}

bool SkeletonTally::Note(const std::optional<std::string>& code) {
  if (!code) {
    ++withoutCode_;
    return false;
  }
  if (const IndexTable::Entry* entry = index_.Find(*code)) {
    const std::string klass = basic::UCase(basic::Trim(entry->klass));
    bool known = false;
    for (const auto& c : classes_) known = known || basic::UCase(basic::Trim(c.klass)) == klass;
    if (!known) classes_.push_back(*entry);
    return true;
  }
  const std::string trimmed = basic::Trim(*code);
  bool listed = false;
  for (const auto& u : unlisted_) listed = listed || basic::Trim(u) == trimmed;
  if (!listed) unlisted_.push_back(*code);
  return false;
}

std::vector<std::string> SkeletonReport(const SkeletonTally& tally, const std::vector<std::string>& workDefLines) {
  std::vector<std::string> out;
  out.emplace_back("1.文档的Assist图层中存在如下属性的地物（如下出现异常代码，请检查图形）：");
  for (const auto& c : tally.Classes()) out.push_back("----" + c.klass + c.code);
  if (!tally.Unlisted().empty()) {
    out.emplace_back("2.文档中存在如下不符合CASS属性要求的地物：");
    for (const auto& code : tally.Unlisted()) out.push_back("----" + code);
  }
  if (tally.WithoutCode() > 0)
    out.push_back("3.*********图形中存在无属性地物个数：" + std::to_string(tally.WithoutCode()));
  out.emplace_back("*********图形属性与图层不匹配(实际情况可不处理)：");
  // Codes compare as numbers read from their start, so "141101-1" counts
  // as 141101 and a text without a leading number as 0.
  for (const auto& c : tally.Classes()) {
    const double number = basic::Val(c.code);
    for (const std::string& line : workDefLines) {
      const auto code = CommaField(line, 1);
      if (!code || basic::Val(*code) != number) continue;
      out.push_back(*code + "  " + CommaField(line, 6).value_or(""));
    }
  }
  out.emplace_back("*********异常地物存放入0图层中。");
  return out;
}

}  // namespace dravik::mapcheck
