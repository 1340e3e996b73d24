#include "inspection/elevation_manual.h"

#include <cmath>
#include <vector>

#include "inspection/inspection_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_keys.h"

namespace dravik::inspection {

namespace basic = platform::basic;

std::string HillyGroundLine(const std::string& checkText, double mapElevation) {
  const std::string m = basic::Format(mapElevation, "0.00");
  const double difference = std::fabs(basic::Val(checkText) - basic::Val(m)) * 100;
  return "山地->检测高程：" + checkText + " 图面高程：" + m + " 差值：" + basic::Format(difference, "0.0");
}

std::optional<std::string> FlatGroundLine(const std::string& checkText, const std::string& mapText) {
  const auto map = basic::ParseNumber(mapText);
  const auto check = basic::ParseNumber(checkText);
  if (!map || *map == 0 || !check) return std::nullopt;
  const double difference = std::fabs(*check - *map) * 100;
  return " 平地高程->原图 " + mapText + " 实测 " + checkText + " 差值:" + basic::Format(difference, "0.0");
}

namespace {

bool ConfirmLayer() {
  return platform::MsgBox("检测的高程点图层应为Gcd1，是否确定？", platform::Icon::Exclamation,
                          platform::Buttons::OkCancel, "提示") == platform::Answer::Ok;
}

bool IsContour(const host::EntityPtr& e) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return basic::UCase(e->ObjectName()); });
  return kind && (*kind == "ACDB2DPOLYLINE" || *kind == "ACDBPOLYLINE");
}

// The elevation read between two contours: two points on them, a temporary
// line between, a point on that line whose z is interpolated along it.
// Nothing when one of the three points is not given.
std::optional<double> ElevationBetweenContours(const host::DocumentPtr& doc, shell::VariableGuard& snap) {
  host::ResumeNext step;
  snap.Set("OSMODE", std::int32_t{512});
  const auto p1 = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "选择等高线:"); });
  const auto p2 = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "选择相邻等高线:"); });
  std::optional<host::EntityPtr> temporary;
  if (p1 && p2) temporary = step.value([&] { return doc->ModelSpace()->AddLine(*p1, *p2); });
  const auto p3 = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "在线段间点一下:"); });
  if (temporary && *temporary) step([&] { (*temporary)->Delete(); });
  if (!p1 || !p2 || !p3) return std::nullopt;
  return p3->z;
}

void Report(const host::DocumentPtr& doc, std::vector<std::string>& report, const std::string& shown,
            const std::string& line) {
  Prompt(doc, shown);
  report.push_back(line);
}

}  // namespace

void ManualElevationStatistics() {
  if (!host::ConnectPreamble(shell::kLookupConnect)) return;
  if (!ConfirmLayer()) return;
  host::ShowCadWindow(shell::kNoVisibleConnect);
  auto doc = ActiveDocument();
  if (!doc) return;
  host::ResumeNext step;
  // The snaps are the run's working state: the user's come back at its end.
  shell::VariableGuard snap(doc);

  const host::Entities checks = SelectOnScreen("text", TextsOnLayer("gcd1"));
  std::vector<std::string> report;
  // A missed pick keeps the map entity of the check text before.
  host::EntityPtr mapEntity;
  for (const auto& check : checks) {
    // Esc ends the command: the lines so far are kept, Notepad stays shut.
    if (shell::MaiMod::EscAbort()) {
      WriteReport(report);
      return;
    }
    const int colour = step.value([&] { return check->Color(); }).value_or(host::kColorByLayer);
    step([&] { check->SetColor(3); });
    const auto at = step.value([&] { return check->InsertionPoint(); });
    if (at) shell::ZoomAbout(*at, 20);
    snap.Set("OSMODE", std::int32_t{512});
    host::Point3 picked;
    if (auto e = step.value([&] { return doc->Utility().GetEntity(picked, "高程注记:"); }); e && *e) mapEntity = *e;
    const std::string checkText = step.value([&] { return check->TextString(); }).value_or("");

    // Hilly ground: a contour, or nothing picked yet.
    if (!mapEntity || IsContour(mapEntity)) {
      if (const auto z = ElevationBetweenContours(doc, snap)) {
        const std::string line = HillyGroundLine(checkText, *z);
        Report(doc, report, "\r\n" + line, line);
      }
      snap.Set("OSMODE", std::int32_t{0});
      step([&] { doc->Utility().GetString(false, "  暂停！右键继续"); });
    }
    // Flat ground: an elevation note.
    if (mapEntity)
      if (const auto mapText = step.value([&] { return mapEntity->TextString(); }))
        if (const auto line = FlatGroundLine(checkText, *mapText)) Report(doc, report, *line, *line);

    step([&] { check->SetColor(colour); });
  }
  if (!WriteReport(report)) return;
  ShowReport();
}

}  // namespace dravik::inspection
