#include "parcel_data/thinning_commands.h"

#include "parcel_data/boundary_point_commands.h"
#include "parcel_data/polyline_thinning.h"
#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data {

namespace {
constexpr float kDefaultThinningDistance = 40;
// Both commands look the CAD up without a box and bring its window forward.
constexpr host::ConnectForm kFrontOnly{false, false, true, false};
constexpr host::ConnectForm kFrontMaximised{false, false, true, true};
}  // namespace

// Draws the thinned line as separate segments beside the picked polyline,
// which stays as it is, and tells how many points the red line has.
void ThinPolyline() {
  const host::DocumentPtr doc = shell::ConnectedDocument(kFrontOnly);
  if (!doc) return;
  const host::EntityPtr picked = shell::PickEntity(doc, "请选择多段线:");
  if (!picked || shell::KindOf(picked) != "AcDbPolyline") return;

  host::ResumeNext step;
  float d = 0;
  if (auto typed = step.value([&] { return doc->Utility().GetInteger("请输入过滤距离<40>/:"); })) {
    d = static_cast<float>(*typed);
  } else if (step.Err() == host::kE_FAIL) {
    d = kDefaultThinningDistance;
  } else if (step.Err() == host::kUserCancelled) {
    return;  // Esc ends the command; it is no distance of 0
  }
  step.Clear();

  const std::vector<double> xy = step.value([&] { return picked->Coordinates(); }).value_or(std::vector<double>{});
  const std::vector<int> kept = ThinnedVertices(xy, d);
  auto space = step.value([&] { return doc->ModelSpace(); }).value_or(nullptr);
  for (std::size_t j = 1; j < kept.size() && space; ++j) {
    const int a = kept[j - 1], b = kept[j];
    step([&] { space->AddLine({xy[2 * a], xy[2 * a + 1], 0}, {xy[2 * b], xy[2 * b + 1], 0}); });
  }
  platform::MsgBox("红线总点数:" + std::to_string(kept.size()) + "个", platform::Icon::Exclamation,
                   platform::Buttons::Ok, "提示");
}

// Each picked text's string as one line of the report, in the order picked;
// the first pick that gives no single-line text ends the list.
void ListElevations() {
  const host::DocumentPtr doc = shell::ConnectedDocument(kFrontMaximised);
  if (!doc) return;
  std::vector<std::string> lines;
  host::ResumeNext step;
  for (;;) {
    const host::EntityPtr picked = shell::PickEntity(doc, "高程注记:");
    if (!picked || shell::KindOf(picked) != "AcDbText") break;
    if (auto s = step.value([&] { return picked->TextString(); })) lines.push_back(*s);
  }
  shell::NotepadReport(lines);
}

}  // namespace dravik::parcel_data
