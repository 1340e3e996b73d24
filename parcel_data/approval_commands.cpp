// The full land-approval file from picked boundaries.  Everything is
// worked out before anything changes: a refused box, an empty pick or a
// parcel of negative area leaves the drawing's colours and the file system
// as they were.

#include "parcel_data/approval_commands.h"

#include "platform/basic_text.h"
#include "platform/launcher.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {

constexpr int kGreen = 3;

void Notice(const std::string& text) {
  platform::MsgBox(text, platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
}

// The boxes whose text goes into file names or comma-separated lines.
bool BoxesFit(const ProjectBoxes& boxes) {
  if (!IsValidFileName(boxes[kProjectNameBox])) {
    Notice("项目名称不能作为文件名，请修改！");
    return false;
  }
  if (!FitsListLine(boxes[kUseBox])) {
    Notice("开发用途不能含有“,”或“@”！");
    return false;
  }
  if (!FitsListLine(boxes[kZoneBox])) {
    Notice("坐标带号不能含有“,”或“@”！");
    return false;
  }
  return true;
}

struct Boundary {
  host::EntityPtr entity;
  ApprovalRing ring;
};

Boundary RingOf(const host::EntityPtr& e) {
  host::ResumeNext step;
  Boundary b{e, {}};
  b.ring.xy =
      WithoutRepeatedClosingVertex(step.value([&] { return e->Coordinates(); }).value_or(std::vector<double>{}));
  b.ring.area = step.value([&] { return e->Area(); }).value_or(0.0);
  return b;
}

// The lightweight polylines lying wholly inside the boundary's vertex
// polygon, in the set's order (the boundary itself is not among them).
host::Entities PolylinesInside(const ApprovalRing& ring) {
  auto set = shell::RecreateSelectionSet("text1");
  if (!set || ring.xy.size() < 6) return {};
  std::vector<double> xyz;
  for (std::size_t i = 0; i + 1 < ring.xy.size(); i += 2) xyz.insert(xyz.end(), {ring.xy[i], ring.xy[i + 1], 0});
  host::ResumeNext step;
  step([&] { set->SelectByPolygon(host::SelectMode::WindowPolygon, xyz); });
  host::Entities inside;
  for (const auto& e : shell::Items(set))
    if (shell::KindOf(e) == "AcDbPolyline") inside.push_back(e);
  return inside;
}

struct Parcel {
  Boundary outer;
  std::vector<Boundary> islands;
};

// Islands of a boundary: the outermost of the polylines inside it, so that
// a polyline inside an island is not taken off a second time.
std::vector<Boundary> IslandsOf(const Boundary& outer) {
  std::vector<Boundary> candidates;
  std::vector<std::vector<double>> rings;
  for (const auto& e : PolylinesInside(outer.ring)) {
    candidates.push_back(RingOf(e));
    rings.push_back(candidates.back().ring.xy);
  }
  std::vector<Boundary> islands;
  for (std::size_t i : OutermostRings(rings)) islands.push_back(candidates[i]);
  return islands;
}

}  // namespace

void WriteLandApprovalFile(const ProjectBoxes& boxes) {
  if (!BoxesFit(boxes)) return;
  const host::DocumentPtr doc = shell::ConnectedDocument(shell::kQuietConnect);
  if (!doc) return;
  shell::EnsureLayer(doc, kOuterBoundaryLayer);
  shell::EnsureLayer(doc, kDeductedBoundaryLayer);

  // The user's boundaries; one lying wholly inside another is no parcel.
  auto picks = shell::RecreateSelectionSet("text");
  if (!picks) return;
  host::ResumeNext step;
  step([&] { picks->SelectOnScreen(shell::Filter(0, "LWPOLYLINE")); });
  host::Entities boundaries = shell::Items(picks);
  for (const auto& p : host::Entities(boundaries)) {
    const host::Entities inside = PolylinesInside(RingOf(p).ring);
    std::erase_if(boundaries, [&](const host::EntityPtr& b) {
      for (const auto& i : inside)
        if (i->Handle() == b->Handle()) return true;
      return false;
    });
  }
  if (boundaries.empty()) {
    shell::Prompt(doc, "\r\n没有选择界线，未输出文件。\r\n");
    return;
  }

  std::vector<Parcel> parcels;
  for (const auto& b : boundaries) {
    Parcel parcel{RingOf(b), {}};
    parcel.islands = IslandsOf(parcel.outer);
    parcels.push_back(std::move(parcel));
  }

  const std::string use = basic::Trim(boxes[kUseBox]);
  const std::string zone = basic::Trim(boxes[kZoneBox]);
  std::vector<std::string> lines = FullApprovalHead(boxes);
  for (std::size_t k = 0; k < parcels.size(); ++k) {
    const Parcel& p = parcels[k];
    std::vector<ApprovalRing> islands;
    for (const Boundary& i : p.islands) islands.push_back(i.ring);
    if (FullApprovalArea(p.outer.ring, islands) < 0) {
      step([&] { p.outer.entity->Highlight(true); });
      platform::MsgBox("地块" + std::to_string(k + 1) + "扣除岛后面积为负数，请检查界线！未输出文件。",
                       platform::Icon::Critical, platform::Buttons::Ok, "错误");
      return;
    }
    for (std::string& line : FullApprovalParcel(static_cast<int>(k) + 1, use, zone, p.outer.ring, islands))
      lines.push_back(std::move(line));
  }

  const std::string file = "d:\\" + boxes[kProjectNameBox] + ".txt";
  std::string error;
  if (!platform::WriteTextLines(platform::NativePathForWriting(file), lines, &error)) {
    platform::MsgBox("无法写入文件" + file + "：" + error, platform::Icon::Critical, platform::Buttons::Ok, "错误");
    return;
  }
  for (const Parcel& p : parcels)
    for (const Boundary& i : p.islands) step([&] { i.entity->SetColor(kGreen); });
  platform::Shell("notepad.exe " + file);
}

}  // namespace dravik::parcel_data
