#include "inspection/inspection_steps.h"

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"
#include "shell/map_sheet_name.h"
#include "survey/map_sheet.h"

namespace dravik::inspection {

namespace basic = platform::basic;

int CopyRowsToSpreadsheet(const std::string& command, const std::vector<std::vector<platform::CellValue>>& rows) {
  if (rows.empty() || !platform::HasCurrent() || !platform::Current().spreadsheet) return 0;
  auto sheet = platform::Current().spreadsheet->AddSheet(false, command);
  if (!sheet) return 0;
  const int row0 = sheet->ActiveRow();
  const int column0 = sheet->ActiveColumn();
  int written = 0;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) sheet->SetCell(row0 + written, column0 + static_cast<int>(c), row[c]);
    ++written;
  }
  std::string error;
  if (!sheet->Finish(&error)) {
    platform::MsgBox("数据未能写入表格：" + error, platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    return 0;
  }
  return written;
}

platform::CellValue CellOf(std::string_view field) {
  if (const auto number = basic::ParseNumber(field)) return *number;
  return std::string(field);
}

std::string SheetNumber(double north, double east) {
  const survey::MapSheetCorner sheet = survey::MapSheetOf(north, east);
  return shell::MapSheetName(sheet.north, sheet.east);
}

host::SelectionFilter TextsOnLayer(const std::string& layer) {
  return shell::MaiMod::BuildFilter({host::Variant(std::int32_t{0}), host::Variant(std::string("text")),
                                     host::Variant(std::int32_t{8}), host::Variant(layer)});
}

std::optional<std::vector<std::string>> CommaFields(std::string_view line, int fields) {
  std::vector<std::string> out;
  try {
    for (int i = 1; i <= fields; ++i) out.push_back(shell::MaiMod::GetCommaField(line, i));
  } catch (const host::HostError&) {
    return std::nullopt;
  }
  return out;
}

}  // namespace dravik::inspection
