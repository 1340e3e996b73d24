/*
 * Carries out the commands of a projection window: coordinate computation, point picking, sheet
 * numbers and frames, plotting, and the zone change of DXF files. Input arrives as box texts in
 * ProjectionBoxes, is parsed and checked, and then goes either to the projection functions or to
 * the CAD host. Survey X points north and Y east while a drawing's x points east, so the two are
 * swapped wherever values pass between them. Failures of the survey functions arrive as
 * SurveyError and are mostly turned into message boxes here, while drawing steps run under
 * ResumeNext, which lets later steps go on after a failed one.
 */
#include "survey_ui/projection_commands.h"

#include <cmath>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "survey/angle.h"
#include "survey/sheet_number.h"
#include "survey/survey_error.h"
#include "survey_ui/dxf_zone_change.h"
#include "survey_ui/host_object.h"
#include "survey_ui/survey_text.h"

namespace dravik::survey {

namespace basic = platform::basic;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MsgBox;

namespace {

// Guards the results before they are formatted, since overflow or an undefined operation gives
// infinity or NaN without throwing.
bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Returning nullopt_t lets a caller record the reason and leave with an empty result in one
// statement.
std::nullopt_t NotComputed(std::string& why) {
  why = "坐标不能计算";
  return std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------------------
// 计算

std::optional<ProjectionResult> ComputeProjection(const ProjectionBoxes& boxes, std::string& why) {
  const bool geodetic = boxes.mode == ProjectionMode::Forward;
  // Each box is read only when the one before it held a number. The reason therefore names the
  // first bad box, and testing the last value covers all three.
  const auto known1 = BoxNumber(geodetic ? "B(dd.mmss)" : "X(m)", boxes.text2, why);
  const auto known2 = known1 ? BoxNumber(geodetic ? "L(dd.mmss)" : "Y(m)", boxes.text3, why) : std::nullopt;
  const auto before = known2 ? BoxNumber("转换前", boxes.text7, why) : std::nullopt;
  if (!before) return std::nullopt;
  const ProjectionSettings settings = boxes.Settings();
  switch (boxes.mode) {
    case ProjectionMode::ZoneChange: {
      const auto after = BoxNumber("转换后", boxes.text8, why);
      if (!after) return std::nullopt;
      // A zone change goes through the ellipsoid: back to B and L with the old meridian, then
      // forward with the new one. B and L pass between the two calls unchanged, in the dd.mmss
      // form that Forward mode also takes from its boxes.
      const GeodeticDms g = ZuoBiaoFanSuan(*known1, *known2, *before, settings);
      const GaussPoint p = ZuoBiaoZhengSuan(g.B, g.L, *after, settings);
      if (!Finite(p.x, p.y)) return NotComputed(why);
      return ProjectionResult{basic::CStr(p.x), basic::CStr(p.y)};
    }
    case ProjectionMode::Forward: {
      const GaussPoint p = ZuoBiaoZhengSuan(*known1, *known2, *before, settings);
      if (!Finite(p.x, p.y)) return NotComputed(why);
      return ProjectionResult{basic::CStr(p.x), basic::CStr(p.y)};
    }
    case ProjectionMode::Inverse:
      break;
  }
  // B and L are shown rounded as angles, so that 22°59′59.99999″ reads
  // 23.0000000 and not 22.5960000.
  double B = 0, L = 0;
  // Only Inverse mode gets here. Reverse works in radians and fills B and L through its last two
  // arguments, hence the conversion of the meridian before and of the results after.
  GaussKruger(settings.ellipsoid, settings.falseEasting500km)
      .Reverse(AngleChangeToRadian(*before), *known1, *known2, B, L);
  if (!Finite(B, L)) return NotComputed(why);
  return ProjectionResult{FormatDms(B * 180 / kPi, 7), FormatDms(L * 180 / kPi, 7)};
}

// An empty result means the user has already been told why, so the caller need not report it
// again. Bad input comes back as a reason in why, a point outside the projection as an exception,
// and each has its own message.
std::optional<ProjectionResult> Calculate(const ProjectionBoxes& boxes) {
  try {
    std::string why;
    auto result = ComputeProjection(boxes, why);
    if (!result) MsgBox("错误的选项或输入！\r\n" + why, Icon::Critical, Buttons::Ok, "提示");
    return result;
  } catch (const SurveyError& e) {
    MsgBox(std::string("坐标超出投影范围！\r\n") + e.what(), Icon::Critical, Buttons::Ok, "提示");
    return std::nullopt;
  }
}

// ---------------------------------------------------------------------------
// Change handlers

std::optional<std::string> AngleTooltip(std::string_view text) {
  const auto v = Number(text);
  // Zero gets no tooltip, just like text that is no number.
  if (!v || *v == 0) return std::nullopt;
  // The text is read as dd.mmss: 30.30 means 30°30′ and shows 0.5323254 radians and 30.50000
  // degrees.
  return "弧度：" + basic::Format(AngleChangeToRadian(*v), "0.0000000") + "  10进制：" +
         basic::Format(DmsToDegree(*v), "0.00000");
}

std::optional<std::string> SuggestedMeridianText(std::string_view longitude) {
  const auto v = Number(longitude);
  if (!v) return std::nullopt;
  const double meridian = SuggestedCentralMeridian(*v);
  // A number can still lead to a meridian that is not finite; no suggestion is then made.
  if (!std::isfinite(meridian)) return std::nullopt;
  return basic::Format(meridian, ".0000");
}

// ---------------------------------------------------------------------------
// Pick

void LookUpCad() { host::ConnectProbe(); }

std::optional<host::Point3> PickCadPoint(const std::string& prompt) {
  // Brings the CAD window to the front first, because the user has to pick the point there.
  host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
  host::ResumeNext step;
  // A failed step, such as a missing application or document on which Need raises, gives an empty
  // result instead of an exception.
  return step.value(
      [&] { return Need(Need(host::AcadApp()).ActiveDocument()).Utility().GetPoint(std::nullopt, prompt); });
}

ProjectionResult PickedKnownData(const host::Point3& p) {
  // The drawing's y becomes X and its x becomes Y: a pick at (500123.4, 3300456.7) gives
  // "3300456.700" and "500123.400".
  return {basic::Format(p.y, "0.000"), basic::Format(p.x, "0.000")};
}

// ---------------------------------------------------------------------------
// Sheet numbers

const std::array<SheetLabelScale, 7>& SheetLabelScales() {
  // The row order is the order of the labels. The prefixes are padded to one length so that the
  // numbers line up, and the flag marks the scales whose label also gets an old-style number as
  // tooltip.
  static const std::array<SheetLabelScale, 7> scales = {{
      {5000, "1:5000  图号：", false},
      {10000, "1:10000 图号：", true},
      {25000, "1:25000 图号：", true},
      {50000, "1:50000 图号：", true},
      {100000, "1:100000图号：", true},
      {250000, "1:250000图号：", false},
      {500000, "1:500000图号：", false},
  }};
  return scales;
}

SheetPointCheck CheckSheetPoint(std::string_view latitude, std::string_view longitude) {
  // The order of the tests decides which message appears: emptiness first, then the range of the
  // typed values, and last the edges after conversion to degrees. Exactly 90 or 180 passes the
  // range tests and is caught by the edge tests.
  if (basic::Trim(latitude).empty() || basic::Trim(longitude).empty()) return SheetPointCheck::Empty;
  const double b = basic::Val(latitude);
  if (b > 90 || b < 0) return SheetPointCheck::Latitude;
  const double l = basic::Val(longitude);
  if (l > 180 || l < 0) return SheetPointCheck::Longitude;
  // The pole and the 180° meridian lie on the north and east edges of the
  // last sheets; the sheet north or east of them does not exist.  A value
  // such as 89.60 is 90° too.
  if (DmsToDegree(b) >= 90) return SheetPointCheck::Pole;
  if (DmsToDegree(l) >= 180) return SheetPointCheck::DateLine;
  return SheetPointCheck::Ok;
}

void ShowSheetPointCheck(SheetPointCheck check) {
  // Ok maps to nullptr, for which no box is shown.
  const char* text = check == SheetPointCheck::Empty       ? "数据不能为空！"
                     : check == SheetPointCheck::Latitude  ? "纬度在0-90度之间"
                     : check == SheetPointCheck::Longitude ? "经度在0-180度之间"
                     : check == SheetPointCheck::Pole      ? "纬度90度处没有图幅，纬度须小于90度"
                     : check == SheetPointCheck::DateLine  ? "经度180度处没有图幅，经度须小于180度"
                                                           : nullptr;
  if (text) MsgBox(text, Icon::Critical, Buttons::Ok, "错误");
}

std::vector<SheetLabel> SheetLabelsOfPoint(std::string_view latitude, std::string_view longitude, bool& failed) {
  // Reset on entry, so a value left from an earlier call does not count. When failed comes back
  // true, the returned list holds only the labels finished before the failure.
  failed = false;
  std::vector<SheetLabel> labels;
  for (const SheetLabelScale& scale : SheetLabelScales()) {
    const auto b = Number(latitude);
    const auto l = Number(longitude);
    std::string number;
    try {
      // Thrown so that text that is no number takes the same path as a point MAPname rejects, with
      // one message for both.
      if (!b || !l) throw SurveyError("not a number");
      // MAPname takes the longitude first, the reverse of this function's own parameters.
      number = MAPname(*l, *b, scale.denominator);
    } catch (const SurveyError&) {
      failed = true;
      MsgBox("数据格式为其它错误！", Icon::Critical, Buttons::Ok, "错误");
      return labels;
    }
    SheetLabel label{scale.prefix + number, std::nullopt};
    if (scale.oldStyle) {
      const auto old = NewToOldSheetNo(number);
      if (!old) MsgBox("图号可能有错误！", Icon::Critical, Buttons::Ok, "错误");
      // A missing old number keeps the label but makes its tooltip an empty string; scales without
      // an old style have no tooltip at all.
      label.tooltip = old.value_or("");
    }
    labels.push_back(std::move(label));
  }
  return labels;
}

// ---------------------------------------------------------------------------
// Sheet frames

namespace {

// Text height of a frame's number by scale letter.
double FrameTextHeight(char letter) {
  // The height halves with each letter from B to H. Any other letter gives 0, which
  // ComputeSheetFrame takes to mean that no frame can be made.
  switch (letter) {
    case 'B':
      return 12800;
    case 'C':
      return 6400;
    case 'D':
      return 3200;
    case 'E':
      return 1600;
    case 'F':
      return 800;
    case 'G':
      return 400;
    case 'H':
      return 200;
    default:
      return 0;
  }
}

}  // namespace

std::optional<SheetFrame> ComputeSheetFrame(std::string_view caption, std::string_view meridian,
                                            const ProjectionSettings& settings) {
  // A label's caption is a prefix followed by the sheet number; the last ten characters leave the
  // prefix out.
  const std::string number = basic::Right(caption, 10);
  SheetFrame frame;
  SheetBounds bounds;
  // A number that cannot be parsed gives an empty result here, while an error in the projection
  // further down leaves the function, so SheetFrameOfLabel can tell the two apart.
  try {
    const SheetNumber parsed = ParseSheetNumber(number);
    frame.textHeight = FrameTextHeight(parsed.scale->letter);
    if (frame.textHeight == 0) return std::nullopt;
    bounds = SheetCorners(number);
  } catch (const SurveyError&) {
    return std::nullopt;
  }
  frame.number = basic::UCase(number);
  // The ring runs south-west, south-east, north-east, north-west. SheetFrameReport names the
  // corners by this order, and the centre below needs 0 and 2 to be opposite.
  const std::array<std::array<double, 2>, 4> corners = {{
      {bounds.south, bounds.west},
      {bounds.south, bounds.east},
      {bounds.north, bounds.east},
      {bounds.north, bounds.west},
  }};
  for (std::size_t k = 0; k < 4; ++k) {
    // The meridian is read afresh for every corner, as the dialog does.
    // A corner the projection does not hold throws SurveyError.
    const auto l0 = Number(meridian);
    if (!l0) return std::nullopt;
    // The bounds are in decimal degrees but the projection takes dd.mmss, so 30.5 has to go in as
    // 30.30.
    frame.corners[k] = ZuoBiaoZhengSuan(DegreeToDms(corners[k][0]), DegreeToDms(corners[k][1]), *l0, settings);
    if (!Finite(frame.corners[k].x, frame.corners[k].y)) return std::nullopt;
  }
  // The middle of the south-west to north-east diagonal, as a drawing point with east first.
  // Corners with Y 500000 and 509600 and X 3300000 and 3304600 give (504800, 3302300).
  frame.centre = {(frame.corners[0].y + frame.corners[2].y) / 2, (frame.corners[0].x + frame.corners[2].x) / 2, 0};
  return frame;
}

void DrawSheetFrame(const SheetFrame& frame) {
  if (!host::ConnectPreamble()) return;
  // The steps depend on each other through the pointers: if model space is not obtained, Need
  // raises in each later step and that step is skipped as well.
  host::ResumeNext step;
  std::vector<double> vertices;
  // The polyline takes a flat list of x, y, z triples, so the four corners make twelve numbers.
  for (const GaussPoint& c : frame.corners) vertices.insert(vertices.end(), {c.y, c.x, 0});
  host::BlockPtr modelSpace;
  step([&] { modelSpace = Need(Need(host::AcadApp()).ActiveDocument()).ModelSpace(); });
  host::EntityPtr outline, label;
  step([&] { outline = Need(modelSpace).AddPolyline(vertices); });
  // Closing the polyline draws the fourth side, from north-west back to south-west, without
  // repeating a vertex.
  step([&] { Need(outline).SetClosed(true); });
  step([&] { label = Need(modelSpace).AddText(frame.number, frame.centre, frame.textHeight); });
  // Goes before the alignment point, because AutoCAD does not accept such a point while a text is
  // still left-aligned.
  step([&] { Need(label).SetAlignment(host::Alignment::MiddleCenter); });
  step([&] { Need(label).SetTextAlignmentPoint(frame.centre); });
}

std::vector<std::string> SheetFrameReport(const SheetFrame& frame) {
  static const char* names[4] = {"西南：   ", "东南：   ", "东北：   ", "西北：   "};
  std::vector<std::string> lines = {"图号：" + frame.number};
  for (std::size_t k = 0; k < 4; ++k)
    lines.push_back(std::string(names[k]) + "X：" + basic::Format(frame.corners[k].x, ".000") + "   Y：" +
                    basic::Format(frame.corners[k].y, ".000"));
  return lines;
}

bool ListSheetFrame(const SheetFrame& frame) {
  // A report that cannot be written is told by the caller, as incomplete data.
  if (!shell::WriteReportQuietly(SheetFrameReport(frame))) return false;
  shell::ShowReport();
  return true;
}

void SheetFrameOfLabel(std::string_view caption, const ProjectionBoxes& boxes) {
  std::optional<SheetFrame> frame;
  try {
    // The meridian of the "before" box, text7, is used here, which is why the message for a sheet
    // outside the zone points the user to that box.
    frame = ComputeSheetFrame(caption, boxes.text7, boxes.Settings());
  } catch (const OutsideZoneError& e) {
    // Handlers are tried in order, so this one must stay ahead of the general SurveyError for its
    // advice on the meridian to be shown.
    MsgBox(std::string("图幅超出投影范围，请检查“转换前”子午线！\r\n") + e.what(), Icon::Critical, Buttons::Ok, "提示");
    return;
  } catch (const SurveyError& e) {
    // Nothing the meridian could mend: the message says what is wrong.
    MsgBox(std::string("图幅超出投影范围！\r\n") + e.what(), Icon::Critical, Buttons::Ok, "提示");
    return;
  }
  // DrawSheetFrame returns nothing, so the comma expression supplies true. The message below
  // therefore appears for an empty frame or for a report that could not be written.
  const bool done = frame && (boxes.drawFrame ? (DrawSheetFrame(*frame), true) : ListSheetFrame(*frame));
  if (!done) MsgBox("数据不完整！", Icon::Critical, Buttons::Ok, "提示");
}

// ---------------------------------------------------------------------------
// 展点

void PlotZoneChangePoints(const ProjectionBoxes& boxes) {
  // Both points must be typed or computed: an empty or mistyped box used
  // to put its end of the line on the drawing's origin.
  std::string why;
  // The same chain as in ComputeProjection: the first bad box supplies the reason, and e2 is
  // present only if all four are numbers.
  const auto n1 = BoxNumber("已知数据X(m)", boxes.text2, why);
  const auto e1 = n1 ? BoxNumber("已知数据Y(m)", boxes.text3, why) : std::nullopt;
  const auto n2 = e1 ? BoxNumber("计算结果X(m)", boxes.text5, why) : std::nullopt;
  const auto e2 = n2 ? BoxNumber("计算结果Y(m)", boxes.text6, why) : std::nullopt;
  if (!e2) {
    MsgBox("展点需要两点的坐标！\r\n" + why, Icon::Critical, Buttons::Ok, "提示");
    return;
  }
  if (!host::ConnectPreamble()) return;
  // East goes into x and north into y. The first point is later labelled with the meridian before
  // the change, the second with the one after it.
  const host::Point3 first{*e1, *n1, 0};
  const host::Point3 second{*e2, *n2, 0};
  host::ResumeNext step;
  host::BlockPtr modelSpace;
  step([&] { modelSpace = Need(Need(host::AcadApp()).ActiveDocument()).ModelSpace(); });
  step([&] { Need(modelSpace).AddPolyline({first.x, first.y, 0, second.x, second.y, 0}); });
  step([&] { Need(modelSpace).AddText(boxes.combo1 + boxes.text7, first, 200); });
  step([&] { Need(modelSpace).AddText(boxes.combo1 + boxes.text8, second, 200); });
}

// ---------------------------------------------------------------------------
// DXF文件换带

ZoneChangeFiles ZoneChangeFileNames(const ProjectionBoxes& boxes, const std::filesystem::path& folder) {
  // With meridians 117 and 120 the names are CurDXF117, 117TO120.DXF and the text of combo1
  // followed by 120.dwg. The first has no extension because the export adds it.
  const std::string before = basic::Trim(boxes.text7);
  const std::string after = basic::Trim(boxes.text8);
  auto in = [&](const std::string& name) { return folder / name; };
  return {in("CurDXF" + before), in(before + "TO" + after + ".DXF"), in(boxes.combo1 + after + ".dwg")};
}

namespace {

void ErrorBox(const std::string& text) { MsgBox(text, Icon::Critical, Buttons::Ok, "错误"); }

std::string PathText(const std::filesystem::path& p) {
  // Since C++20 u8string yields char8_t characters; they are copied one by one into an ordinary
  // string that holds the same UTF-8 bytes.
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// The preconditions; false ends the command with its box.
bool ZoneChangeMayRun(const ProjectionBoxes& boxes) {
  if (boxes.mode != ProjectionMode::ZoneChange) {
    MsgBox("此功能只应用于图形换带，请选择计算方案！", Icon::Critical, Buttons::Ok, "提示");
    return false;
  }
  // The meridians name the files: both must be numbers.
  if (!Number(boxes.text7) || !Number(boxes.text8)) {
    MsgBox("中央子午线错误！", Icon::Critical, Buttons::Ok, "提示");
    return false;
  }
  return true;
}

// Drawings made without the false easting get it on request.
void AskFalseEasting(ProjectionBoxes& boxes) {
  // A Yes is written into the caller's boxes, so it reaches the settings that ZoneChangeOf reads
  // later and stays set even if the next question is cancelled.
  if (boxes.falseEasting) return;
  if (MsgBox("图形Y坐标是否加500公里？", Icon::Exclamation, Buttons::YesNo, "提问") == Answer::Yes)
    boxes.falseEasting = true;
}

ZoneChange ZoneChangeOf(const ProjectionBoxes& boxes) {
  // Dereferences both numbers without a test; ZoneChangeMayRun must have accepted the boxes first.
  return {boxes.Settings(), *Number(boxes.text7), *Number(boxes.text8)};
}

// The completion box, naming what could not be converted.
void DoneBox(const std::string& text, const DxfZoneChangeResult& result) {
  std::string message = text;
  if (!result.unconverted.empty()) message += "\r\n以下实体不能换带，保持原样：" + UnconvertedTypesText(result);
  MsgBox(message, Icon::Exclamation, Buttons::Ok, "完成");
}

bool Rewrite(const std::filesystem::path& source, const std::filesystem::path& target, const ProjectionBoxes& boxes,
             DxfZoneChangeResult& result) {
  // The result goes back through the parameter because DoneBox needs its list of unconverted
  // entities after a success.
  result = ChangeDxfFileZone(source, target, ZoneChangeOf(boxes));
  if (!result.ok) ErrorBox("DXF文件换带失败！\r\n" + result.error);
  return result.ok;
}

// --- the road of a DXF file the user chooses -------------------------------

void ChangeZoneOfChosenFile(const ProjectionBoxes& boxes) {
  auto& dialogs = *platform::Current().files;
  const auto sources = dialogs.OpenFiles({"选择文件Dxf文件", {{"数据文件(*.DXF)", "*.DXF"}}, false, ""});
  // Cancelling either file dialog ends the command silently, before any conversion starts.
  if (sources.empty()) return;
  const auto target = dialogs.SaveFile({"保存转换后的Dxf文件", {{"DXF图形文件(*.DXF)", "*.DXF"}}, "", false});
  if (!target) return;
  DxfZoneChangeResult result;
  if (!Rewrite(platform::NativePath(sources.front()), platform::NativePathForWriting(*target), boxes, result)) return;
  DoneBox("DXF文件已完成换带。", result);
}

// --- the road of the current drawing ---------------------------------------

// The whole active drawing into the export file, paper space and layouts
// included; false (after its box) when the drawing could not be exported.
bool ExportCurrentDrawing(const std::filesystem::path& exportBase) {
  try {
    // An empty set exports the whole drawing; a set of every entity
    // would carry model space alone, and the paper-space entities (title
    // blocks, viewports) would be missing from the changed drawing.
    host::SelectionSetPtr set = shell::MaiMod::NewSelectionSet("text");
    // Raised here so that a missing drawing ends in the same handler, and the same box, as a
    // failed export.
    if (!set) host::Raise(host::kNoActiveDocument, "no drawing");
    host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
    auto doc = Need(host::AcadApp()).ActiveDocument();
    doc->Export(PathText(exportBase), "DXF", set);
    // From here on errors are only skipped: the export is done, and a prompt that fails must not
    // make it count as failed.
    host::ResumeNext step;
    step([&] { doc->Utility().Prompt("文件输出成功能..."); });
    return true;
  } catch (const host::HostError&) {
    ErrorBox("当前图形输出DXF文件失败！");
    return false;
  }
}

// A new drawing holding the converted file whole (opened, not imported:
// an import brings model space alone); nullptr (after its box) when it
// could not be made, so that nothing lands in the old drawing.
host::DocumentPtr OpenConvertedDrawing(const std::filesystem::path& converted) {
  try {
    host::DocumentPtr doc = Need(host::AcadApp()).Documents().Open(PathText(converted));
    if (!doc) host::Raise(host::kFileError, "not opened");
    // The drawing is open by now, so a failed zoom is passed over and the document is still
    // returned.
    host::ResumeNext step;
    host::ShowCadWindow({.showBox = false, .makeVisible = false, .activate = true, .maximise = false});
    step([] { host::AutoAcadApp().ZoomExtents(); });
    return doc;
  } catch (const host::HostError&) {
    ErrorBox("转换后的DXF文件读入失败！");
    return nullptr;
  }
}

void ChangeZoneOfCurrentDrawing(const ProjectionBoxes& boxes, const std::filesystem::path& folder) {
  // The order is fixed, as each stage needs the file or document of the one before: export,
  // rewrite, open, save. A stage that fails has shown its own box, so the function just returns.
  if (!host::ConnectPreamble()) return;
  const ZoneChangeFiles files = ZoneChangeFileNames(boxes, folder);
  if (!ExportCurrentDrawing(files.exportBase)) return;
  std::filesystem::path exported = files.exportBase;
  // Appends instead of replacing an extension: a meridian such as 114.30 leaves a dot in the name,
  // and replace_extension would cut off the 30.
  exported += ".DXF";
  DxfZoneChangeResult result;
  if (!Rewrite(exported, files.converted, boxes, result)) return;
  DoneBox("DXF文件已完成换带。正准备读入转换后的文件！", result);
  host::DocumentPtr doc = OpenConvertedDrawing(files.converted);
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(boxes.combo1 + "：" + boxes.text7 + "->" + boxes.text8 + "转换读入成功..."); });
  // The step reports whether its action succeeded. Only the save is checked, since the prompt
  // before it is mere information.
  if (!step([&] { doc->SaveAs(PathText(files.drawing)); })) ErrorBox("换带后的图形保存失败！");
}

}  // namespace

void ChangeZoneOfDxf(ProjectionBoxes& boxes, const std::filesystem::path& folder) {
  // The checks come before any question, and both roads rely on them, because ZoneChangeOf takes
  // the meridians as valid numbers.
  if (!ZoneChangeMayRun(boxes)) return;
  AskFalseEasting(boxes);
  // Yes converts the active drawing, No a file chosen by the user; any other answer ends the
  // command with no file touched.
  switch (MsgBox("是否应用于当前图形文档？", Icon::Exclamation, Buttons::YesNoCancel, "选择方式")) {
    case Answer::Yes:
      ChangeZoneOfCurrentDrawing(boxes, folder);
      return;
    case Answer::No:
      ChangeZoneOfChosenFile(boxes);
      return;
    default:
      return;
  }
}

}  // namespace dravik::survey
