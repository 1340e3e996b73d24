// The commands of the projection dialog "投影计算": the forward, inverse and
// zone-change computations, picking known coordinates from the drawing, the
// sheet numbers of a point, sheet frames drawn or listed, the zone-change
// point plot and the zone change of a whole drawing through DXF.
//
// They take what the dialog's boxes hold as plain values (ProjectionBoxes)
// and give back what the boxes are to show; the window only copies values
// in and out.  The projection settings are the dialog's at the moment of
// each call: the system box and the 500 km choice travel with the boxes.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host/value_types.h"
#include "survey/gauss_kruger.h"

namespace dravik::survey {

/// The computation scheme, the index of the dialog's Option2 buttons.
enum class ProjectionMode { Forward = 0, Inverse = 1, ZoneChange = 2 };

/// The two items of the system box.
inline constexpr const char* kBeijing1954Name = "北京54坐标系";
inline constexpr const char* kNational1980Name = "国家80坐标系";

/// What the projection dialog's controls hold.
struct ProjectionBoxes {
  ProjectionMode mode = ProjectionMode::Forward;
  std::string text2, text3;               ///< known data: B, L or X, Y (north first)
  std::string text5, text6;               ///< results: X, Y or B, L
  std::string text7 = "114";              ///< central meridian before ("转换前:")
  std::string text8;                      ///< central meridian after ("转换后:")
  std::string combo1 = kBeijing1954Name;  ///< system box text
  bool falseEasting = true;               ///< Option1 index 1 "Y坐标中含500公里"
  bool drawFrame = true;                  ///< Option3 index 0 "展绘坐标" (else list corners)

  ProjectionSettings Settings() const { return {EllipsoidFromName(combo1), falseEasting}; }
};

// ---------------------------------------------------------------------------
// 计算

/// The two result texts of a computation.
struct ProjectionResult {
  std::string text5, text6;
};

/// Computes in the boxes' mode: zone change (inverse on text7, forward on
/// text8: X and Y in their general text form), forward (X, Y) or inverse
/// (B, L as dd.mmss with seven decimals, rounded as angles: FormatDms).
/// Nothing, with `why` naming the box by its label ("“转换后”是空的"), when
/// a box it reads is not a number as a whole, or when the result is not
/// finite.  Throws SurveyError (naming the value and the range) for a
/// point outside the projection's domain, such as an easting with its zone
/// number in front.
std::optional<ProjectionResult> ComputeProjection(const ProjectionBoxes& boxes, std::string& why);

/// 计算 as the button runs it: ComputeProjection, or a critical box titled
/// "提示" and nothing: "错误的选项或输入！" and the box for a box that is no
/// number,
/// "坐标超出投影范围！" and the reason for a point outside the domain.
std::optional<ProjectionResult> Calculate(const ProjectionBoxes& boxes);

// ---------------------------------------------------------------------------
// What the change handlers write.

/// The tooltip of a box holding an angle: "弧度：0.4102978  10进制：23.50833";
/// nothing when the text is no number or its number is 0 (the tooltip then
/// stays as it was).
std::optional<std::string> AngleTooltip(std::string_view text);

/// The central meridian suggested for a longitude text, "114.0000"; nothing
/// when the text is no number.
std::optional<std::string> SuggestedMeridianText(std::string_view longitude);

// ---------------------------------------------------------------------------
// Pick (拾取坐标)

/// Step 1 of the pick: looks the running CAD up into AcadApp, silently.
void LookUpCad();
/// Brings the CAD to the front and asks for a point with the prompt; each
/// step skipped when it fails; nothing when no point was given.
std::optional<host::Point3> PickCadPoint(const std::string& prompt);
/// The known-data texts of a picked drawing point: north, east with "0.000".
ProjectionResult PickedKnownData(const host::Point3& p);

// ---------------------------------------------------------------------------
// Sheet numbers (计算图号)

/// The seven sheet labels, index 0 (1:5,000) to 6 (1:500,000).
struct SheetLabelScale {
  int denominator;
  const char* prefix;  ///< eight characters of scale, then "图号："
  bool oldStyle;       ///< the tooltip gets the old-style number
};
const std::array<SheetLabelScale, 7>& SheetLabelScales();
inline constexpr const char* kSheetLabelTooltip = "双击此处可展绘图幅";

enum class SheetPointCheck { Ok, Empty, Latitude, Longitude, Pole, DateLine };
/// The checks before the numbers: both boxes non-empty (blanks aside), the
/// latitude's leading number in 0..90, the longitude's in 0..180, and
/// neither at 90° or 180° (no sheet lies north of the pole or east of 180°).
SheetPointCheck CheckSheetPoint(std::string_view latitude, std::string_view longitude);
/// The box of a failed check ("数据不能为空！", "纬度在0-90度之间",
/// "经度在0-180度之间"), critical, titled "错误".
void ShowSheetPointCheck(SheetPointCheck check);

struct SheetLabel {
  std::string caption;
  std::optional<std::string> tooltip;  ///< set for the old-style labels
};
/// The labels in index order, as far as they could be computed; `failed`
/// when one could not (a text that is not a number as a whole): the box
/// "数据格式为其它错误！" has then been shown.
std::vector<SheetLabel> SheetLabelsOfPoint(std::string_view latitude, std::string_view longitude, bool& failed);

// ---------------------------------------------------------------------------
// Sheet frames (a click on a sheet label)

struct SheetFrame {
  std::string number;                 ///< the 10-character sheet number
  std::array<GaussPoint, 4> corners;  ///< south-west, south-east, north-east, north-west
  host::Point3 centre;                ///< drawing point (east, north, 0)
  double textHeight = 0;
};

/// The frame of the sheet whose number ends the caption, projected on the
/// meridian text with the settings; nothing when the caption holds no sheet
/// number or the meridian is no number.  Throws SurveyError when a corner
/// lies more than 6° from the meridian.
std::optional<SheetFrame> ComputeSheetFrame(std::string_view caption, std::string_view meridian,
                                            const ProjectionSettings& settings);
/// Draws the closed frame and its number (connect step first).
void DrawSheetFrame(const SheetFrame& frame);
/// Writes the number and the four corners into the report file "d:\watch.txt"
/// and opens it in Notepad; false when the file could not be written.
bool ListSheetFrame(const SheetFrame& frame);
/// The report file's five lines.
std::vector<std::string> SheetFrameReport(const SheetFrame& frame);
/// A click on a sheet label whose meridian box is not empty: computes the
/// frame, then draws or lists it; "数据不完整！" when it cannot, and
/// "图幅超出投影范围…" with the reason when the meridian is too far.
void SheetFrameOfLabel(std::string_view caption, const ProjectionBoxes& boxes);

// ---------------------------------------------------------------------------
// 展点: the zone-change point

/// A line from the point of the known-data boxes to the point of the result
/// boxes, each end labelled with the system and its meridian.  A box that
/// is empty or not a number is named ("展点需要两点的坐标！", critical,
/// "提示") and nothing is drawn.
void PlotZoneChangePoints(const ProjectionBoxes& boxes);

// ---------------------------------------------------------------------------
// DXF文件换带

/// The files of a zone change, in `folder`: "CurDXF114" (the export name,
/// without its ".DXF"), "114TO117.DXF" and "北京54坐标系117.dwg".
struct ZoneChangeFiles {
  std::filesystem::path exportBase;
  std::filesystem::path converted;
  std::filesystem::path drawing;
};
ZoneChangeFiles ZoneChangeFileNames(const ProjectionBoxes& boxes, const std::filesystem::path& folder);

/// The whole command.  May select "Y坐标中含500公里" (boxes.falseEasting).
/// Files of the drawing road go into `folder` (the program's folder).
void ChangeZoneOfDxf(ProjectionBoxes& boxes, const std::filesystem::path& folder);

}  // namespace dravik::survey
