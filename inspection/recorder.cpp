/*
 * Turns check remarks into slash-joined records, keeps them in a text file and draws them back
 * into the map. A picked point becomes a label, MakeRecord joins it with the remark, date and
 * checker, and the field readers take the record apart again for locating and plotting. A file is
 * held as two parallel lists, the decoded text and the raw bytes of each line, and saving goes by
 * index, so both lists must keep the same order. Drawing calls run as separate ResumeNext steps,
 * so that one failing call does not stop the ones after it.
 */
#include "inspection/recorder.h"

#include <QDate>
#include <QLocale>

#include "inspection/inspection_steps.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/text_encoding.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_files.h"
#include "shell/maimod_text.h"

namespace dravik::inspection {

namespace basic = platform::basic;

// The slash is also the record's separator, so the label fills two fields at once: x 500012.35 and
// y 2500006.7 give "500012.35/2500006.70", later read as fields 2 and 3.
std::string PointLabel(const host::Point3& p) { return basic::Format(p.x, "0.00") + "/" + basic::Format(p.y, "0.00"); }

// The tests run in a fixed order and stop at the first failure, so the user sees one box at a
// time. Trimming serves the tests only: the remark and the checker enter the record with the
// blanks they were typed with.
std::optional<std::string> MakeRecord(const std::string& pointLabel, const std::string& remark,
                                      const std::string& checker, const std::string& date) {
  auto refuse = [](const char* text) {
    platform::MsgBox(text, platform::Icon::Critical, platform::Buttons::Ok, "提示");
    return std::nullopt;
  };
  if (pointLabel.empty()) return refuse("请选择点位");
  if (basic::Trim(remark).empty()) return refuse("检查内容为空！");
  if (remark.find('/') != std::string::npos) return refuse("检查内容中不能有“/”，请改用其他符号。");
  if (basic::Trim(checker).empty()) return refuse("检查者没填写！");
  // The date and the checker must stay behind the coordinates: a date such as 2026/12/12 adds
  // separators, which would shift x and y if it stood before them.
  return remark + "/" + pointLabel + "/" + date + "/" + checker;
}

namespace {

// Turns the error for a field that cannot be had into an empty result, so that one damaged line
// does not end the plotting of a whole file.
std::optional<std::string> Field(const std::string& record, int n) {
  try {
    return shell::MaiMod::GetSlashField(record, n);
  } catch (const host::HostError&) {
    return std::nullopt;
  }
}

// A missing field and one that is not a number come out the same; callers choose their own
// substitute, 0 in LocateRecord and the previous value in PlotRecord.
std::optional<double> NumberField(const std::string& record, int n) {
  const auto f = Field(record, n);
  if (!f) return std::nullopt;
  return basic::ParseNumber(*f);
}

// The connect step of this window: looked up, brought to the front and
// maximised, never made visible.
bool Connect() { return host::ConnectPreamble(shell::kNoVisibleConnect); }

}  // namespace

std::string RemarkOf(const std::string& record) { return Field(record, 1).value_or(""); }
std::optional<double> RecordX(const std::string& record) { return NumberField(record, 2); }
std::optional<double> RecordY(const std::string& record) { return NumberField(record, 3); }

std::string TodayShort() {
  // tm counts years from 1900 and months from 0, QDate wants the full year and months from 1: 126
  // and 11 stand for December 2026.
  const std::tm now = platform::LocalNow();
  return QLocale::system()
      .toString(QDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday), QLocale::ShortFormat)
      .toStdString();
}

PointPick PickRecordPoint() {
  PointPick pick;
  if (!Connect()) return pick;
  // Set before the document is looked for, so that the caller can tell a missing CAD from a
  // missing drawing or a cancelled pick, which both leave only the label empty.
  pick.connected = true;
  auto doc = ActiveDocument();
  if (!doc) return pick;
  host::ResumeNext step;
  if (auto p = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "\r\n图幅内点:"); }))
    pick.label = PointLabel(*p);
  return pick;
}

namespace {

constexpr const char* kFailed = "未知原因导致操作失败!";

std::vector<platform::FileFilter> TextFileTypes() { return {{"文本文件 (*.TXT)", "*.TXT"}, {"所有文件 (*.*)", "*.*"}}; }

// The caption doubles as the memory of the current file. The file is looked up at each save, so
// one deleted or renamed meanwhile leads to the file dialog again.
bool CaptionNamesFile(const std::string& caption) {
  if (caption.empty() || caption == kRecorderCaption) return false;
  // With the error code overload, a path that cannot be examined counts as no file instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::NativePath(caption), ec);
}

}  // namespace

// Each pass of the loop adds one entry to both lists, so records[i] and bytes[i] always belong
// together, and the byte pieces joined give the input back whenever it has a line. Line ends may
// be CR LF, CR or LF, even mixed.
RemarkFile ReadRemarkBytes(std::string_view bytes) {
  RemarkFile file;
  std::string_view body = bytes;
  const bool bom = body.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom) body.remove_prefix(3);
  // Read as every text file is: UTF-8 when the whole file reads so.
  file.utf8 = bom || platform::DecodeTextBytes(body) == body;
  std::size_t start = 0;
  // Testing start against the size keeps a final line end from adding an empty record: "a" with CR
  // LF is one record, not two.
  while (start < body.size()) {
    std::size_t end = body.find_first_of("\r\n", start);
    std::size_t next = end;
    if (end == std::string_view::npos) {
      // The last line has no line end; its piece then holds the text alone, which RemarkFileBytes
      // has to allow for.
      end = next = body.size();
    } else {
      next = end + 1;
      // CR LF is one line end. Without this step the LF would be taken for a second one and add an
      // empty record after each line.
      if (body[end] == '\r' && next < body.size() && body[next] == '\n') ++next;
    }
    const std::string_view text = body.substr(start, end - start);
    // Decoding after the split cuts no character in two, because the second byte of a GBK
    // character is never CR or LF.
    file.records.push_back(file.utf8 ? std::string(text) : platform::DecodeGbk(text));
    // The byte-order mark goes back with the first line.
    file.bytes.push_back((bom && start == 0 ? std::string(bytes.substr(0, 3)) : std::string()) +
                         std::string(body.substr(start, next - start)));
    start = next;
  }
  return file;
}

namespace {

// The file's bytes: the lines as they were read, the others encoded.  A
// line that ended the file without a line end gets one when more follow.
std::string RemarkFileBytes(const std::vector<std::string>& records, const std::vector<std::string>& bytes, bool utf8) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const bool last = i + 1 == records.size();
    // The byte list may be shorter than the records, or hold an empty entry; either means that the
    // record has no original bytes and is encoded anew.
    if (i < bytes.size() && !bytes[i].empty()) {
      out += bytes[i];
      const char end = bytes[i].back();
      // A file holding just "a" stays "a" when saved alone, but with a new record "b" it becomes
      // "a" CR LF "b" CR LF; otherwise the two would run together as "ab".
      if (!last && end != '\n' && end != '\r') out += "\r\n";
    } else {
      out += utf8 ? records[i] : platform::EncodeGbk(records[i]);
      out += "\r\n";
    }
  }
  return out;
}

// The remark file at a Windows path; nothing when it cannot be read.
std::optional<RemarkFile> ReadRemarkFile(const std::string& path) {
  const auto bytes = platform::ReadFileBytes(platform::NativePath(path));
  // An unreadable file gives nothing, while an empty one gives a RemarkFile without records;
  // callers report only the first as an error.
  if (!bytes) return std::nullopt;
  RemarkFile file = ReadRemarkBytes(*bytes);
  // The path as it was chosen, not its native form, since NativePath is applied again at each
  // access.
  file.path = path;
  return file;
}

}  // namespace

SaveOutcome SaveRemarks(const std::vector<std::string>& records, const std::string& caption,
                        const std::vector<std::string>& bytes, bool utf8) {
  SaveOutcome out{caption, false};
  if (records.empty()) {
    platform::MsgBox("无数据，不能保存。", platform::Icon::Critical, platform::Buttons::Ok, "提示");
    return out;
  }
  // A caption that names an existing file is written over without a question.
  if (!CaptionNamesFile(caption)) {
    platform::SaveRequest request;
    request.title = "保存文件的路径及文件名...";
    request.filters = TextFileTypes();
    request.startFolder = platform::ProgramFolder().string();
    // The remark file may be new: any name in an existing folder will do.
    request.fileMustExist = false;
    const auto chosen = platform::Current().files->SaveFile(request);
    if (!chosen || chosen->empty()) return out;
    // Taken over before the write, so a failed save still returns the chosen name, with saved left
    // false.
    out.caption = *chosen;
  }
  if (!platform::WriteFileAtomically(platform::NativePathForWriting(out.caption),
                                     RemarkFileBytes(records, bytes, utf8))) {
    platform::MsgBox(kFailed);
    return out;
  }
  out.saved = true;
  return out;
}

OpenOutcome OpenRemarks() {
  OpenOutcome out;
  platform::OpenRequest request;
  request.title = "打开文件";
  request.filters = {{"所有文件", "*"}};
  request.startFolder = platform::ProgramFolder().string();
  const auto chosen = platform::Current().files->OpenFiles(request);
  // After a cancel neither file nor failed is set, which is how the caller tells it from a file
  // that could not be read.
  if (chosen.empty()) return out;
  out.file = ReadRemarkFile(chosen.front());
  out.failed = !out.file;
  return out;
}

std::optional<std::string> LocateRecord(const std::string& record) {
  if (!Connect()) return std::nullopt;
  auto doc = ActiveDocument();
  if (!doc) return std::nullopt;
  host::ResumeNext step;
  // The layer has to exist before the circle can be put on it.
  step([&] { doc->Layers().Add(kMarkLayer); });
  // A coordinate that cannot be read becomes 0, so a record without a position is still marked, at
  // the origin.
  const host::Point3 at{RecordX(record).value_or(0), RecordY(record).value_or(0), 0};
  step([&] { doc->Application()->ZoomCenter(at, 120); });
  auto circle = step.value([&] { return doc->ModelSpace()->AddCircle(at, 1.0); });
  // The outer test catches a call that failed, the inner one a call that returned a null pointer.
  if (!circle || !*circle) return std::nullopt;
  step([&] { (*circle)->SetLayer(kMarkLayer); });
  step([&] { (*circle)->SetColor(2); });
  step([&] { (*circle)->Update(); });
  // The handle is text and outlives the pointer; BlinkStep finds the circle by it again at each
  // step.
  return step.value([&] { return (*circle)->Handle(); });
}

// The application and the entity are looked up anew on each call, since CAD may have been closed
// or the circle erased between two blinks.
void BlinkStep(const std::string& handle, int colour) {
  host::ResumeNext step;
  auto app = step.value([] { return host::GetObject(host::kCadProgId); });
  if (!app || !*app) return;
  host::AcadApp() = *app;
  // A handle is valid within one drawing, and the search goes to the one active now.
  auto entity = step.value([&] { return (*app)->ActiveDocument()->HandleToObject(handle); });
  if (!entity || !*entity) return;
  step([&] { (*entity)->SetColor(colour); });
  step([&] { (*entity)->Update(); });
}

namespace {

// The point is passed by reference and carried from record to record. X and y are replaced
// separately, so a line with only y readable gets its own y with the x of the line before.
void PlotRecord(const host::DocumentPtr& doc, const std::string& record, host::Point3& at) {
  host::ResumeNext step;
  // A coordinate that cannot be read keeps the line before's.
  if (auto x = RecordX(record)) at.x = *x;
  if (auto y = RecordY(record)) at.y = *y;
  if (auto circle = step.value([&] { return doc->ModelSpace()->AddCircle(at, 0.5); }); circle && *circle) {
    step([&] { (*circle)->SetLayer(kMarkLayer); });
    step([&] { (*circle)->SetColor(1); });
    step([&] { (*circle)->Update(); });
  }
  // Drawn outside the circle's condition, so the position is flagged even when the circle failed
  // or the remark is empty.
  AddFlagLine(doc, at.x, at.y);
  const std::string remark = RemarkOf(record);
  if (remark.empty()) return;  // an empty line has no remark to write
  if (auto text = step.value([&] { return doc->ModelSpace()->AddText(remark, at, 0.5); }); text && *text) {
    step([&] { (*text)->SetColor(2); });
    step([&] { (*text)->SetLayer(kMarkLayer); });
    step([&] { (*text)->Update(); });
  }
}

}  // namespace

std::optional<RemarkFile> PlotRemarkFile() {
  // CAD is only looked up here; its window is shown further down, once the file has been read, so
  // a cancelled dialog does not reach that step.
  if (!host::ConnectPreamble(shell::kLookupConnect)) return std::nullopt;
  const std::string chosen = shell::MaiMod::ShowSaveTxtDialog();
  if (basic::Trim(chosen).empty()) {
    platform::MsgBox("任务取消！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    return std::nullopt;
  }
  auto file = ReadRemarkFile(chosen);
  if (!file) {
    platform::MsgBox("无法读取文件:" + chosen, platform::Icon::Critical, platform::Buttons::Ok, "提示");
    platform::NoteMissingFile(chosen);
    return std::nullopt;
  }
  host::ShowCadWindow(shell::kNoVisibleConnect);
  auto doc = ActiveDocument();
  // Without an open drawing nothing is plotted, but the file is still returned for the list.
  if (doc) {
    host::ResumeNext step;
    step([&] { doc->Layers().Add(kMarkLayer); });
    // Starting value for coordinates that cannot be read: until a line supplies its own, marks
    // fall at the origin.
    host::Point3 at{0, 0, 0};
    for (const auto& record : file->records) PlotRecord(doc, record, at);
  }
  return file;
}

}  // namespace dravik::inspection
