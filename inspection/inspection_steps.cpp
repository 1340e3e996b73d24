#include "inspection/inspection_steps.h"

#include <cmath>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"

namespace dravik::inspection {

namespace basic = platform::basic;

host::ConnectForm LookupForm() {
  host::ConnectForm form;
  form.makeVisible = false;
  form.activate = false;
  form.maximise = false;
  return form;
}

host::ConnectForm FrontForm() {
  host::ConnectForm form;
  form.makeVisible = false;
  return form;
}

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(std::string(text)); });
}

bool WriteReport(const std::vector<std::string>& lines) {
  std::string error;
  if (platform::WriteTextLines(platform::NativePathForWriting(kReportFile), lines, &error)) return true;
  platform::MsgBox(std::string("无法写入报告文件:") + kReportFile + "\r\n" + error, platform::Icon::Critical,
                   platform::Buttons::Ok, "错误");
  return false;
}

void ShowReport() { platform::Shell(std::string("notepad.exe ") + kReportFile); }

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

void DrawFlagLine(const host::DocumentPtr& doc, double x, double y) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->ModelSpace()->AddPolyline({x, 0, 0, x, y, 0}); });
}

host::SelectionFilter TextsOnLayer(const std::string& layer) {
  return shell::MaiMod::BuildFilter({host::Variant(std::int32_t{0}), host::Variant(std::string("text")),
                                     host::Variant(std::int32_t{8}), host::Variant(layer)});
}

host::Entities Items(const host::SelectionSetPtr& set) {
  host::Entities out;
  if (!set) return out;
  host::ResumeNext step;
  const int n = step.value([&] { return set->Count(); }).value_or(0);
  for (int i = 0; i < n; ++i)
    if (auto e = step.value([&] { return set->Item(i); }); e && *e) out.push_back(*e);
  return out;
}

host::Entities SelectTextsOnScreen(const std::string& setName, const std::string& layer) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->SelectOnScreen(TextsOnLayer(layer)); })) return {};
  return Items(set);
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
