#include "terrain/control_points.h"

#include <cctype>
#include <filesystem>

#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_files.h"
#include "shell/maimod_host.h"
#include "shell/maimod_text.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

namespace basic = platform::basic;

std::optional<std::string> ControlPointCode(int index) {
  static const char* const codes[] = {"131300", "131500", "131800", "131700"};
  if (index < 0 || index > 3) return std::nullopt;
  return codes[index];
}

std::vector<std::string> ControlPointFields(std::string_view line, int format) {
  std::vector<std::string> fields;
  for (int n = 1; n <= 4; ++n) {
    switch (format) {
      case 1:
        fields.push_back(shell::MaiMod::GetSpaceField(line, n));
        break;
      case 2: {
        host::ResumeNext step;
        fields.push_back(step.value([&] { return shell::MaiMod::GetCommaField2(line, n); }).value_or(""));
        break;
      }
      default:
        fields.push_back(shell::MaiMod::GetTabField(line, n));
        break;
    }
  }
  return fields;
}

bool PassesNameFilter(std::string_view name, std::string_view answer) {
  if (answer == "所有") return true;
  const std::string prefix = basic::Trim(answer);
  const long n = basic::Len(prefix);
  if (basic::Len(name) < n) return false;
  return basic::UCase(basic::Left(name, n)) == basic::UCase(prefix);
}

std::optional<std::vector<std::string>> PlottingRecord(const std::vector<std::string>& fields,
                                                       const std::string& code) {
  // Empty stays empty (an Enter); the quoting rules are those of a path.
  // A double quote inside an answer that needs no quoting is read back as
  // it stands; one that would need quoting cannot be written at all.
  const auto answer = [](const std::string& text) -> std::optional<std::string> {
    if (text.empty()) return text;
    const bool plain = text.find_first_of(" \t\r\n") == std::string::npos && text[0] != '(' && text[0] != '"';
    if (plain) return text;
    return shell::CommandPath(text);
  };
  const auto position = answer(fields.at(2) + "," + fields.at(1));
  const auto height = answer(fields.at(3));
  const auto name = answer(fields.at(0));
  if (!position || !height || !name) return std::nullopt;
  return std::vector<std::string>{"DD", code, *position, *height, *name};
}

std::string ControlPointLine(std::string_view name, double x, double y, std::string_view height) {
  return std::string(name) + "," + basic::Format(x, "0.000") + "," + basic::Format(y, "0.000") + "," +
         std::string(height);
}

namespace {

void Notice(const std::string& text, platform::Icon icon, const std::string& title = "提示") {
  platform::MsgBox(text, icon, platform::Buttons::Ok, title);
}

// ---------------------------------------------------------------------------
// CASS控制点: the plotting script
// ---------------------------------------------------------------------------

std::string FilterPrompt() {
  return std::string("请输入要绘制的符号标识(控制点坐标以空格分隔，且必须带高程值。)") + "\r\r" +
         "选择“所有”则按此点位符号展绘全部控制点。";
}

std::string FormatPrompt() {
  return std::string("请输入文件格式:") + "\r" + "  1.以空格分隔" + "\r" + "  2.以导号分隔 " + "\r" +
         "  3.Word、Excel转换的分隔";
}

}  // namespace

void WritePlottingScript(int index) {
  const auto code = ControlPointCode(index);
  if (!code) return;
  const std::string path = basic::Trim(shell::MaiMod::ShowSaveTxtDialog());
  if (path.empty()) {
    Notice("任务取消！", platform::Icon::Exclamation);
    return;
  }
  std::string error;
  const auto lines = platform::ReadTextLines(platform::NativePath(path), &error);
  if (!lines) {
    Notice("无法读取坐标文件:" + path + "\r\n" + error, platform::Icon::Critical);
    platform::NoteMissingFile(path, error);
    return;
  }
  // A cancelled question leaves the script of an earlier run as it was.
  const std::string filter = platform::InputBox(FilterPrompt(), "符号标识", "所有");
  if (basic::Trim(filter).empty()) return;
  const std::string formatAnswer = platform::InputBox(FormatPrompt(), "选择格式1-3", "1");
  if (basic::Trim(formatAnswer).empty()) return;
  const double format = basic::Val(formatAnswer);
  if (format != 1 && format != 2 && format != 3) {
    Notice("文件格式只能是1、2或3！", platform::Icon::Exclamation);
    return;
  }

  std::vector<std::string> script;
  std::vector<std::string> skipped;
  for (const std::string& line : *lines) {
    const std::vector<std::string> fields = ControlPointFields(line, static_cast<int>(format));
    if (!PassesNameFilter(fields[0], filter)) continue;
    if (const auto record = PlottingRecord(fields, *code))
      script.insert(script.end(), record->begin(), record->end());
    else
      skipped.push_back(fields[0]);
  }
  const std::filesystem::path file = platform::ProgramFolder() / kPlottingScript;
  if (!platform::WriteTextLines(file, script, &error)) {
    Notice("无法写入展点文件:" + file.string() + "\r\n" + error, platform::Icon::Critical);
    return;
  }
  std::string done = std::string("已经生成在本程序目录下的[Zd.scr]展点文件！") + "\r" +
                     "请在CASS系统下命令行下用Script命令调用该文件。" + "\r" + "同时需预先设定绘图比例尺。";
  // A point the script cannot carry is never dropped without a word.
  if (!skipped.empty()) {
    done += "\r以下点的名称或坐标无法写入脚本（含双引号或换行），已跳过：";
    for (std::size_t i = 0; i < skipped.size(); ++i) done += (i ? "、" : "") + skipped[i];
  }
  Notice(done, platform::Icon::Information, "CASS功能");
}

// ---------------------------------------------------------------------------
// 控制点 > 自动处理
// ---------------------------------------------------------------------------

namespace {

bool StartsWithDigit(std::string_view s) { return !s.empty() && std::isdigit(static_cast<unsigned char>(s[0])); }

// The report line of one "gc209" reference: the two single-line texts
// lying wholly inside the window 25.5 wide and 15 high about it, the one
// beginning with a digit its height, the other its name.  Both texts turn
// cyan whenever there are exactly two.
std::optional<std::string> ControlPointOf(const host::EntityPtr& reference) {
  host::ResumeNext step;
  auto window = shell::MaiMod::NewSelectionSet("text1");
  const auto at = step.value([&] { return reference->InsertionPoint(); });
  std::optional<std::string> line;
  if (window && at) {
    constexpr double kHalfWidth = 1.5 * 8.5, kHalfHeight = 1.5 * 5;
    const double x = at->x, y = at->y;
    const std::vector<double> polygon = {x - kHalfWidth, y + kHalfHeight, 0, x - kHalfWidth, y - kHalfHeight, 0,
                                         x + kHalfWidth, y - kHalfHeight, 0, x + kHalfWidth, y + kHalfHeight, 0,
                                         x - kHalfWidth, y + kHalfHeight, 0};
    step([&] { window->SelectByPolygon(host::SelectMode::WindowPolygon, polygon, Filter({0, "text"})); });
    const host::Entities texts = Items(window);
    if (texts.size() == 2) {
      std::string name, height;
      for (const host::EntityPtr& t : texts) {
        const std::string s = basic::Trim(step.value([&] { return t->TextString(); }).value_or(""));
        (StartsWithDigit(s) ? height : name) = s;
        step([&] { t->SetColor(4); });
      }
      if (basic::Val(height) != 0 && !name.empty() && !height.empty()) line = ControlPointLine(name, x, y, height);
    }
  }
  if (window) step([&] { window->Delete(); });
  return line;
}

}  // namespace

void ListControlPointsAutomatically() {
  if (!host::ConnectPreamble()) return;
  std::vector<std::string> report;
  for (const host::EntityPtr& reference : SelectOnScreen("text", Filter({2, "gc209"})))
    if (auto line = ControlPointOf(reference)) report.push_back(*line);
  shell::NotepadReport(report);
}

// ---------------------------------------------------------------------------
// 控制点 > 手工处理
// ---------------------------------------------------------------------------

namespace {

// A single-line text picked with the prompt, turned yellow; nullptr ends
// the picking (cancelled, missed, or not a single-line text).
host::EntityPtr PickText(const host::DocumentPtr& doc, const std::string& prompt) {
  auto picked = shell::PickEntity(doc, prompt);
  if (!picked || KindOf(picked) != kTextObject) return nullptr;
  host::ResumeNext step;
  step([&] { picked->SetColor(2); });
  return picked;
}

// One pass: position, name, height.  nullopt ends the loop.
std::optional<std::string> PickControlPoint(const host::DocumentPtr& doc, shell::VariableGuard& snap) {
  host::ResumeNext step;
  snap.Set("OSMODE", std::int32_t{8});  // nodes only, while the points are picked
  const auto at = step.value([&] { return doc->Utility().GetPoint(std::nullopt, "\r\n点位:"); });
  if (!at) return std::nullopt;
  auto name = PickText(doc, "点号");
  if (!name) return std::nullopt;
  auto height = PickText(doc, "高程");
  if (!height) return std::nullopt;
  const auto nameText = step.value([&] { return name->TextString(); });
  const auto heightText = step.value([&] { return height->TextString(); });
  if (!nameText || !heightText) return std::nullopt;
  return ControlPointLine(basic::Trim(*nameText), at->x, at->y, *heightText);
}

}  // namespace

void ListControlPointsByPicks() {
  host::ConnectPreamble({.showBox = false, .makeVisible = true, .activate = true, .maximise = false});
  std::vector<std::string> report;
  if (auto doc = ActiveDocument()) {
    shell::VariableGuard snap(doc);
    while (auto line = PickControlPoint(doc, snap)) report.push_back(*line);
  }
  shell::NotepadReport(report);
}

}  // namespace dravik::terrain
