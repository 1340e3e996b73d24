#include "inspection/inspection_steps.h"

#include <cmath>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"

namespace dravik::inspection {

namespace basic = platform::basic;

int CopyRowsToSpreadsheet(const std::vector<std::vector<std::string>>& rows) {
  if (!platform::HasCurrent() || !platform::Current().spreadsheet) return 0;
  auto sheet = platform::Current().spreadsheet->ActiveSheet(false);
  if (!sheet) return 0;
  const int row0 = sheet->ActiveRow();
  const int column0 = sheet->ActiveColumn();
  int written = 0;
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c)
      sheet->SetCell(row0 + written, column0 + static_cast<int>(c), platform::CellValue(row[c]));
    ++written;
  }
  if (written > 0) sheet->Finish();
  return written;
}

std::string SheetNumber(double north, double east, double extentNorth, double extentEast) {
  const double n = std::floor(north / extentNorth) * extentNorth / 1000;
  const double e = std::floor(east / extentEast) * extentEast / 1000;
  return basic::Format(n, "0.00") + "-" + basic::Format(e, "0.00");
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
