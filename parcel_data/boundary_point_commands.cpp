// The boundary-point commands.  Each reads the dialog's boxes as the user
// left them when the button was clicked, and runs its steps with failing
// steps skipped, unless a step says that the command ends.

#include "parcel_data/boundary_point_commands.h"

#include <cmath>
#include <ctime>

#include "parcel_data/approval_file.h"
#include "parcel_data/boundary_points.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"
#include "shell/maimod_text.h"
#include "shell/settings.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {

constexpr double kLabelGap = 2;  // labels of the coordinate output stand 2 units right of the point
constexpr int kGreen = 3;
constexpr double kZoomHalfSide = 20;  // the list zoom's square about a point
// The coordinate output looks the CAD up without a box; its window comes
// forward only for the selection.
constexpr host::ConnectForm kSilentLookup{false, false, false, false};

// ---- what the polylines give ---------------------------------------------------

bool IsPolyline(const std::string& kind) {
  return kind == "AcDbPolyline" || kind == "AcDb2dPolyline" || kind == "AcDb3dPolyline";
}

// The vertices of a polyline as x, y pairs (the z of old-style ones dropped).
std::vector<double> VertexPairs(const host::EntityPtr& e) {
  host::ResumeNext step;
  const std::string kind = shell::KindOf(e);
  const auto coords = step.value([&] { return e->Coordinates(); }).value_or(std::vector<double>{});
  if (kind == "AcDbPolyline") return std::vector<double>(coords.begin(), coords.end() - coords.size() % 2);
  std::vector<double> xy;
  for (std::size_t i = 0; i + 2 < coords.size(); i += 3) {
    xy.push_back(coords[i]);
    xy.push_back(coords[i + 1]);
  }
  return xy;
}

void InsertSymbol(const host::BlockPtr& space, const std::string& block, double x, double y) {
  host::ResumeNext step;
  step([&] { space->InsertBlock({x, y, 0}, block, 1, 1, 1, 0); });
}

void StartNumberBox() {
  platform::MsgBox("界址点开始号码必须是数字！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
}

// ---- coordinate output ----------------------------------------------------------

// Erases every single-line text of the drawing (the user's explicit choice).
void EraseAllTexts() {
  auto set = shell::SelectAllSet("text", shell::Filter(0, "text"));
  if (!set) return;
  host::ResumeNext step;
  for (const auto& e : shell::Items(set)) step([&] { e->Delete(); });
  step([&] { set->Delete(); });
}

// The first polyline of the user's selection into "Text"; nothing when the
// selection is empty or holds none.
host::EntityPtr SelectBoundary(const host::DocumentPtr& doc) {
  host::ShowCadWindow({.makeVisible = false, .activate = true, .maximise = false});
  shell::Prompt(doc, "请选择一根据多义线：");
  auto set = shell::SelectOnScreenSet("Text");
  host::EntityPtr boundary;
  for (const auto& e : shell::Items(set))
    if (IsPolyline(shell::KindOf(e))) {
      boundary = e;
      break;
    }
  host::ResumeNext step;
  if (set) step([&] { set->Delete(); });
  return boundary;
}

struct Numbering {
  double start = 0;
  double step = 1;
  std::string pattern;
  std::string prefix;
  std::string Label(std::size_t k) const {
    return BoundaryPointLabel(prefix, start + static_cast<double>(k) * step, pattern);
  }
};

Numbering OutputNumbering(const BoundaryPointSettings& s) {
  return {basic::Val(s.startNumber), s.everyOther ? 2.0 : 1.0, LabelPattern(basic::Val(s.digitCount)),
          basic::Trim(s.prefix)};
}

// The listing step: the coordinate list and the vertex file, the side
// lists.  False when Esc ended it (the files then hold what was written) or
// a file could not be written: labelling would then read an earlier run's
// vertices.
bool ListVertices(const host::EntityPtr& boundary, const BoundaryPointSettings& s, const Numbering& numbering,
                  SideLists& lists) {
  host::ResumeNext step;
  step([&] { boundary->SetColor(kGreen); });
  platform::TextFileWriter scratch(platform::NativePathForWriting(kVertexScratchFile));
  std::vector<std::string> report;
  const double longSide = basic::Val(s.longSide);
  const double shortSide = basic::Val(s.shortSide);
  const std::vector<double> xy = VertexPairs(boundary);
  bool finished = true;
  for (std::size_t k = 0; 2 * k + 1 < xy.size(); ++k) {
    if (shell::MaiMod::EscAbort()) {
      finished = false;
      break;
    }
    const double x = xy[2 * k], y = xy[2 * k + 1];
    const double side = k == 0 ? 0 : std::hypot(x - xy[2 * k - 2], y - xy[2 * k - 1]);
    scratch.Line(ScratchNumberLine(y));
    scratch.Line(ScratchNumberLine(x));
    const std::string sideText = SideText(k == 0, side);
    const std::string label = numbering.Label(k);
    // The first point has no side: it belongs in neither list.
    if (k > 0) {
      const std::string row = SideListRow(label, y, x, sideText);
      const double written = basic::Val(sideText);
      if (longSide != 0 && written >= longSide) lists.longSides.push_back(row);
      if (shortSide != 0 && written <= shortSide) lists.shortSides.push_back(row);
    }
    report.push_back(BoundaryPointLine(label, y, x, s.sideLengths ? std::optional(sideText) : std::nullopt));
  }
  std::string error;
  if (!scratch.Close(&error)) {
    platform::MsgBox(std::string("无法写入") + kVertexScratchFile + "\r\n" + error, platform::Icon::Critical,
                     platform::Buttons::Ok, "错误");
    return false;
  }
  return shell::WriteReport(report) && finished;
}

// The labelling step: a label (and a symbol) beside every vertex record of
// the vertex file just written.  False when Esc ended it.
bool LabelVertices(const host::DocumentPtr& doc, const BoundaryPointSettings& s, const Numbering& numbering) {
  const auto lines =
      platform::ReadTextLines(platform::NativePath(kVertexScratchFile)).value_or(std::vector<std::string>{});
  host::ResumeNext step;
  auto space = step.value([&] { return doc->ModelSpace(); }).value_or(nullptr);
  if (!space) return true;
  const double height = basic::Val(s.labelHeight);
  for (std::size_t k = 0; 2 * k + 1 < lines.size(); ++k) {
    if (shell::MaiMod::EscAbort()) return false;
    const double y = basic::Val(lines[2 * k]);
    const double x = basic::Val(lines[2 * k + 1]);
    auto text = step.value([&] { return space->AddText(numbering.Label(k), {x + kLabelGap, y, 0}, height); });
    if (s.insertSymbol) InsertSymbol(space, s.blockName, x, y);
    if (text && *text) {
      step([&] { (*text)->SetColor(kGreen); });
      step([&] { (*text)->Update(); });
    }
  }
  return true;
}

}  // namespace

void OutputCoordinates(const BoundaryPointSettings& s, SideLists& lists) {
  lists = {};
  const host::DocumentPtr doc = shell::ConnectedDocument(kSilentLookup);
  if (!doc) return;
  if (s.eraseTexts) EraseAllTexts();

  const host::EntityPtr boundary = SelectBoundary(doc);
  // Without a polyline there is nothing to list, and labelling would only
  // repeat an earlier run's vertex file.
  if (!boundary) {
    shell::Prompt(doc, "\r\n未选择多段线，命令结束。\r\n");
    return;
  }
  shell::Prompt(doc, "\r\n请稍候！");

  const Numbering numbering = OutputNumbering(s);
  if (!ListVertices(boundary, s, numbering, lists)) return;
  if (!LabelVertices(doc, s, numbering)) return;

  shell::Prompt(doc, "\r\n\r\n已完成工作！界址点的坐标记录在Watch.txt文件中。边长为*的行是有重点(除第一行外)。\r\n");
  shell::ShowReport();
}

// ---- boundary-point drawing -------------------------------------------------------

void DrawBoundaryPoints(const BoundaryPointSettings& s) {
  // A start number that is no number would give labels of nothing.
  const auto start = WholeStartNumber(s.startNumber);
  if (!start) {
    StartNumberBox();
    return;
  }
  const host::DocumentPtr doc = shell::ConnectedDocument(shell::kNoVisibleConnect);
  if (!doc) return;

  const host::EntityPtr picked = shell::PickEntity(doc, "请选择范围线：");
  const std::string kind = picked ? basic::UCase(shell::KindOf(picked)) : "";
  if (kind != "ACDB2DPOLYLINE" && kind != "ACDBPOLYLINE") {
    shell::Prompt(doc, "选择错误!\r\n");
    return;
  }
  std::vector<double> xs, ys;
  const std::vector<double> xy = VertexPairs(picked);
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    xs.push_back(xy[i]);
    ys.push_back(xy[i + 1]);
  }
  if (xs.empty()) return;

  // A last vertex on the first is the ring's closing point, not a point of its own.
  if (xs.size() > 1 && xs.back() == xs.front() && ys.back() == ys.front()) {
    platform::MsgBox("线段首、尾点重合！", platform::Icon::Critical, platform::Buttons::Ok, "检查");
    xs.pop_back();
    ys.pop_back();
  }

  const double height = basic::Val(s.labelHeight);
  const std::string pattern = LabelPattern(basic::Val(s.digitCount));
  const std::string prefix = basic::Trim(s.prefix);
  const double d = height * basic::Val(s.offsetMultiple);
  const std::vector<LabelPoint> at = RingLabelPoints(xs, ys, d);

  host::ResumeNext step;
  auto space = step.value([&] { return doc->ModelSpace(); }).value_or(nullptr);
  std::vector<std::string> report;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (shell::MaiMod::EscAbort()) {
      shell::WriteReport(report);  // the lines so far, not shown
      return;
    }
    const std::string label = BoundaryPointLabel(prefix, *start + static_cast<double>(i), pattern);
    if (space) {
      if (auto text = step.value([&] { return space->AddText(label, {at[i].x, at[i].y, 0}, height); }); text && *text) {
        step([&] { (*text)->SetAlignment(host::Alignment::MiddleCenter); });
        step([&] { (*text)->SetTextAlignmentPoint({at[i].x, at[i].y, 0}); });
      }
      if (s.insertSymbol) InsertSymbol(space, s.blockName, xs[i], ys[i]);
    }
    report.push_back(label + "," + DrawingCoordinate(ys[i]) + "," + DrawingCoordinate(xs[i]));
  }
  shell::NotepadReport(report);
}

// ---- approval parcel output -------------------------------------------------------

namespace {

// By the platform's clock, which stands still in a scripted run.
std::string Today() {
  const std::tm local = platform::LocalNow();
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace

void OutputApprovalParcel(const BoundaryPointSettings& s) {
  // Text that would break the comma-separated lines, or a start that is no
  // number, is refused before anything is picked or written.
  if (!FitsListLine(s.prefix)) {
    platform::MsgBox("界址点前缀符号不能含有“,”或“@”！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    return;
  }
  const auto start = WholeStartNumber(s.startNumber);
  if (!start) {
    StartNumberBox();
    return;
  }
  const host::DocumentPtr doc = shell::ConnectedDocument(shell::kQuietConnect);
  if (!doc) return;
  const host::EntityPtr picked = shell::PickEntity(doc, "选择线:");
  if (!picked || shell::KindOf(picked) != "AcDbPolyline") return;

  host::ResumeNext step;
  const std::vector<double> xy = WithoutRepeatedClosingVertex(VertexPairs(picked));
  const double area = step.value([&] { return picked->Area(); }).value_or(0.0);
  const std::string id = ParcelId25(s.prefix);
  const std::string prefix = basic::UCase(basic::Trim(s.prefix));
  const std::string pattern = LabelPattern(basic::Val(s.digitCount));
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < xy.size() / 2; ++i)
    labels.push_back(BoundaryPointLabel(prefix, *start + static_cast<double>(i), pattern));

  std::vector<std::string> lines = ApprovalHead25(shell::MaiMod::load_ini("zbxt="), Today(), ZoneOfEastings(xy));
  for (std::string& line : ApprovalParcel25(id, xy, area, labels)) lines.push_back(std::move(line));
  shell::NotepadReport(lines);
}

// ---- dialog events ----------------------------------------------------------------

std::optional<std::string> PickBlockName() {
  const host::EntityPtr picked = shell::PickEntity(shell::ConnectedDocument(shell::kQuietConnect), "提示");
  if (!picked || shell::KindOf(picked) != "AcDbBlockReference") return std::nullopt;
  host::ResumeNext step;
  return step.value([&] { return picked->Name(); });
}

void ZoomToListRow(const std::string& row) {
  host::ConnectPreamble({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  host::ResumeNext step;
  const auto north = step.value([&] { return shell::MaiMod::GetCommaField2(row, 2); });
  const auto east = step.value([&] { return shell::MaiMod::GetCommaField2(row, 3); });
  if (!north || !east) return;
  const double y = basic::Val(*north), x = basic::Val(*east);
  shell::ZoomAbout({x, y, 0}, kZoomHalfSide);
}

}  // namespace dravik::parcel_data
