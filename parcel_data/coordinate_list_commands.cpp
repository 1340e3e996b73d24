/*
 * Carries point coordinates from the drawing into a list and from a list back into the drawing.
 * Reading out walks the vertices of a picked polyline, asks NameNear for each name and hands the
 * finished lines to the Notepad report. Joining parses and checks the whole file before it draws,
 * so a refused list leaves the drawing as it was; the polyline comes first, then names and symbols
 * point by point. Drawing calls run through host::ResumeNext steps, whose missing results are
 * replaced by defaults or skip what depends on them.
 */
#include "parcel_data/coordinate_list_commands.h"

#include <filesystem>

#include "parcel_data/boundary_point_commands.h"
#include "parcel_data/coordinate_lists.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_steps.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_files.h"
#include "shell/maimod_keys.h"

namespace dravik::parcel_data {

namespace basic = platform::basic;

namespace {

constexpr const char* kUnknownName = "无法确认";
constexpr double kDefaultSearchHalfSize = 2;
constexpr int kCyan = 4;
constexpr double kDefaultNameHeight = 4.0;

// The name of the one text the square about (x, y) touches; "无法确认" for
// none or several.  The text found turns cyan.
std::string NameNear(double x, double y, float r) {
  auto set = shell::RecreateSelectionSet("text1");
  if (!set) return kUnknownName;
  host::ResumeNext step;
  step([&] {
    // A crossing polygon also takes texts it merely cuts. The filter on group code 0 admits TEXT
    // entities only, so multiline texts do not count.
    set->SelectByPolygon(host::SelectMode::CrossingPolygon, SearchSquare(x, y, r), shell::Filter(0, "text"));
  });
  const host::Entities found = shell::Items(set);
  // Two texts in reach are as useless as none, so a larger search size can lose a name that a
  // smaller one finds.
  if (found.size() != 1) return kUnknownName;
  auto name = step.value([&] { return found[0]->TextString(); });
  if (!name) return kUnknownName;
  // Coloured only after the name is read, so a failed colour change does not cost the name.
  step([&] { found[0]->SetColor(kCyan); });
  return *name;
}

// A yes/no question whose empty answer (and Esc) means yes.
bool AnswersYes(const host::DocumentPtr& doc, const std::string& question) {
  host::ResumeNext step;
  const std::string answer =
      basic::Trim(step.value([&] { return doc->Utility().GetString(true, question); }).value_or(""));
  // Any other answer is a no, even "yes" typed in full.
  return answer.empty() || basic::EqualsNoCase(answer, "Y");
}

}  // namespace

void AnnotationToCoordinates() {
  const host::DocumentPtr doc = shell::ConnectedDocument(shell::kLookupConnect);
  if (!doc) return;
  platform::MsgBox("AutoCAD图面中只显示界址线及点号，其余的图层关闭。", platform::Icon::Exclamation,
                   platform::Buttons::Ok, "提示");
  host::ShowCadWindow({.makeVisible = false, .activate = true, .maximise = true});

  const host::EntityPtr picked = shell::PickEntity(doc, "请选择边界线:");
  if (!picked) return;

  host::ResumeNext step;
  // Half the side of the square: 2 reaches from x - 2 to x + 2. It stays at 2 when the prompt
  // yields no number.
  float r = kDefaultSearchHalfSize;
  if (auto typed = step.value([&] { return doc->Utility().GetInteger("请输入大约搜索范围<2>:"); }))
    r = static_cast<float>(*typed);
  // AutoCAD's polygon selection finds only what is on the screen, so the whole drawing must be in
  // view before the vertices are searched.
  step([] { host::AutoAcadApp().ZoomExtents(); });

  std::vector<std::string> report;
  auto space = step.value([&] { return doc->ModelSpace(); }).value_or(nullptr);
  // Only a lightweight polyline gives plain x, y pairs. Any other kind leaves xy empty, and the
  // report then has no lines.
  const std::vector<double> xy = shell::KindOf(picked) == "AcDbPolyline"
                                     ? step.value([&] { return picked->Coordinates(); }).value_or(std::vector<double>{})
                                     : std::vector<double>{};
  for (std::size_t i = 0; 2 * i + 1 < xy.size(); ++i) {
    const double x = xy[2 * i], y = xy[2 * i + 1];
    const std::string name = NameNear(x, y, r);
    if (name == kUnknownName && space) step([&] { space->AddPolyline(SearchSquare(x, y, r)); });
    // East is written before north here, while JoinCoordinateList reads north first.
    report.push_back(AnnotationReportLine(name, x, y));
  }
  shell::NotepadReport(report);
}

void JoinCoordinateList() {
  const std::string file = basic::Trim(shell::MaiMod::ShowSaveTxtDialog());
  if (file.empty()) {
    platform::MsgBox("任务取消！", platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
    return;
  }
  if (!host::ConnectOrStart()) return;

  auto refuse = [](const std::string& why) {
    platform::MsgBox(why, platform::Icon::Critical, platform::Buttons::Ok, "错误");
  };
  const std::filesystem::path path = platform::NativePath(file);
  // A file far beyond any list (a drawing or an image picked by mistake)
  // is refused before it is read.
  std::error_code sizeError;
  // A size that cannot be had is no refusal yet: the read below fails with its own reason and
  // reports it.
  const auto bytes = std::filesystem::file_size(path, sizeError);
  if (!sizeError && bytes > kMaxCoordinateListBytes) {
    return refuse("文件 " + file + " 有 " + basic::Format(static_cast<double>(bytes) / (1 << 20), "0.0") +
                  "MB，坐标文件不应超过 " + std::to_string(kMaxCoordinateListBytes >> 20) + "MB，未读取。");
  }
  // Read a line at a time: only the points are kept.
  CoordinateListParser parser;
  // Room for one point per five bytes, so a 1000-byte file reserves 200 points up front.
  if (!sizeError) parser.ReserveFor(bytes);
  std::string readError;
  if (!platform::ForEachTextLine(
          path,
          [&](const std::string& line) {
            parser.Line(line);
            // The first line settles the separator for the whole file, so a first line without
            // one, a blank line included, ends the reading there.
            return parser.separator() != ListSeparator::None;  // no list: nothing more to read
          },
          &readError)) {
    platform::NoteMissingFile(file, readError);
    return refuse("无法读取坐标文件：" + readError);
  }
  const ParsedList list = parser.Take();
  // This comes before the bad-line check, so a list in which every line is bad gets the general
  // message and no line numbers.
  if (parser.separator() == ListSeparator::None || list.points.empty()) return refuse("数据格式不正确！");
  // A line that is no point would be drawn at the origin or on the point
  // before it: the whole list is refused, naming the lines to mend.
  if (list.badCount > 0) return refuse(BadLinesMessage(list));

  host::ShowCadWindow({.makeVisible = true, .activate = true, .maximise = true});
  const host::DocumentPtr doc = shell::ActiveDocument();
  if (!doc) return;
  host::ResumeNext step;
  auto space = step.value([&] { return doc->ModelSpace(); }).value_or(nullptr);
  if (!space) return;

  std::vector<double> xyz;
  // The file gives north before east, but x is east: "A,10,20" becomes the vertex 20, 10, 0.
  for (const ListPoint& p : list.points) xyz.insert(xyz.end(), {p.east, p.north, 0});
  if (auto line = step.value([&] { return space->AddPolyline(xyz); }); line && *line) {
    step([&] { (*line)->Update(); });
    host::Point3 lower, upper;
    if (step([&] { (*line)->GetBoundingBox(lower, upper); })) shell::ZoomWindow(lower, upper);
  }

  // The height and symbol questions hang on this answer: without names there are no symbols
  // either.
  if (AnswersYes(doc, "是否注记界址点编号[Y/N]/<Y>:")) {
    float height =
        static_cast<float>(step.value([&] { return doc->Utility().GetReal("请输入文字大小<4.0>:"); }).value_or(0.0));
    const bool symbols = AnswersYes(doc, "是否插入界址点符号（点位符号）[Y/N]/<Y>:");
    // Zero stands for no answer as well as for a typed 0; both give 4.0.
    if (height == 0) height = static_cast<float>(kDefaultNameHeight);
    shell::Prompt(doc, "请稍后...[ESC退出]。\r\n");
    for (const ListPoint& p : list.points) {
      // Esc stops between points. The polyline and the names and symbols placed so far stay, and
      // the closing message is not shown.
      if (shell::MaiMod::EscAbort()) return;
      const host::Point3 at{p.east, p.north, 0};
      if (auto text = step.value([&] { return space->AddText(p.name, at, height); }); text && *text)
        step([&] { (*text)->Update(); });
      if (symbols)
        if (auto symbol = step.value([&] { return space->InsertBlock(at, kPointSymbolBlock, 1.0, 1.0, 1.0, 0.0); });
            symbol && *symbol)
          step([&] { (*symbol)->Update(); });
    }
  }
  shell::Prompt(doc, "<线未闭合>已完成绘图！");
}

}  // namespace dravik::parcel_data
