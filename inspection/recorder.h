// The check recorder's work, apart from its window
// (check_recorder_window.h): remark records tied to picked map positions,
// the remark file, the marker circle that a record is located by, and a
// remark file plotted into the drawing.
//
// A remark record is one line: remark, x, y, date and checker joined by
// "/" with no blanks and no escaping ("漏道路名称。/500012.35/2500006.70/
// 2026/12/12/张三").  Only fields 1 to 3 are read back: a "/" inside the
// remark would shift them, so a remark with "/" is refused; a "/" in the
// date or the checker does no harm.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::inspection {

// The window's caption while it has no current remark file.
inline constexpr const char* kRecorderCaption = "质量检查";
// The layer of the recorder's marks.
inline constexpr const char* kMarkLayer = "0err";

// "x/y" of a picked point, each with two decimals.
std::string PointLabel(const host::Point3& p);

// The record of a remark at the point label, or nothing after the box that
// says what is missing or wrong ("请选择点位", "检查内容为空！", a remark with
// "/", "检查者没填写！").
std::optional<std::string> MakeRecord(const std::string& pointLabel, const std::string& remark,
                                      const std::string& checker, const std::string& date);

// The remark of a record (field 1, trimmed); "" for an empty record.
std::string RemarkOf(const std::string& record);
// x and y of a record (fields 2 and 3); a field that is missing or not a
// number gives nothing.
std::optional<double> RecordX(const std::string& record);
std::optional<double> RecordY(const std::string& record);

// Today's date in the locale's short form.
std::string TodayShort();

// "点位": the point picked at "\r\n图幅内点:".
struct PointPick {
  bool connected = false;            // false: no CAD, the action ends
  std::optional<std::string> label;  // "x/y", nothing when cancelled
};
PointPick PickRecordPoint();

// A remark file read into the list: the text of each line, and the bytes
// it stood in the file as (its line end included), so that lines the user
// did not touch go back into the file byte for byte, even bytes that are
// no proper GBK.  utf8: the file was UTF-8, so new lines are written so.
struct RemarkFile {
  std::string path;
  std::vector<std::string> records;
  std::vector<std::string> bytes;
  bool utf8 = false;
};
// The remark file of these bytes (path left empty).
RemarkFile ReadRemarkBytes(std::string_view bytes);

// "保存": writes the list to the file the caption names, asking for a file
// first when the caption names none.  bytes[i], when given and not empty,
// is what record i stood in the file as when read (RemarkFile), written as
// it was; other records are written GBK (UTF-8 when utf8) with CR LF.
// Returns the caption afterwards (the chosen path once a file was chosen)
// and whether the file was written.
struct SaveOutcome {
  std::string caption;
  bool saved = false;
};
SaveOutcome SaveRemarks(const std::vector<std::string>& records, const std::string& caption,
                        const std::vector<std::string>& bytes = {}, bool utf8 = false);
// "打开": the chosen file's lines; nothing when cancelled.  ok is false when
// the file could not be read: the list is then emptied and the caption kept.
struct OpenOutcome {
  std::optional<RemarkFile> file;
  bool failed = false;
};
OpenOutcome OpenRemarks();

// Double-click: zooms to the record's point and draws a marker circle
// there (radius 1, colour 2, layer "0err"); its handle, or nothing when no
// CAD runs or the circle could not be drawn.
std::optional<std::string> LocateRecord(const std::string& record);
// One blink step: the entity of that handle takes the colour.  Quiet: a
// missing CAD or an erased circle changes nothing.
void BlinkStep(const std::string& handle, int colour);

// "展绘": the file chosen in the text-file dialog, plotted: per record a
// circle (radius 0.5, colour 1) and the remark as a text (height 0.5,
// colour 2) on "0err", and a FlagLine.  Nothing when no CAD runs, the
// dialog is cancelled ("任务取消！") or the file cannot be read.
std::optional<RemarkFile> PlotRemarkFile();

}  // namespace dravik::inspection
