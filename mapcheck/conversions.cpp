#include "mapcheck/conversions.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "mapcheck/cass_tables.h"
#include "mapcheck/mapcheck_steps.h"
#include "mapcheck/window_link.h"
#include "platform/basic_text.h"
#include "platform/missing_input.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/command_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_keys.h"

namespace dravik::mapcheck {

namespace basic = platform::basic;

namespace {

// The colour the two code commands give.
constexpr int kCodedColor = 100;

// A prompt for text (blanks allowed).  nullopt when the user pressed Esc:
// a cancelled prompt ends the command rather than writing an empty code.
// Any other failure gives "".
std::optional<std::string> AskText(const host::DocumentPtr& doc, const std::string& prompt) {
  host::ResumeNext step;
  if (auto s = step.value([&] { return doc->Utility().GetString(true, prompt); })) return *s;
  if (Cancelled(step.Err())) return std::nullopt;
  return std::string();
}

bool IsBlockReference(const host::EntityPtr& e) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return e->ObjectName(); });
  return kind && (*kind == "AcDbBlockReference" || *kind == "AcDbMInsertBlock");
}

// Colour 100 and the feature code, each skipped when it fails.
void GiveCode(const host::EntityPtr& e, const std::string& code) {
  host::ResumeNext step;
  step([&] { e->SetColor(kCodedColor); });
  SetFeatureCode(e, code);
  step([&] { e->Update(); });
}

void GiveCodeToAll(const host::Entities& found, const std::string& code, bool blockReferencesOnly) {
  LoopProgress progress(static_cast<int>(found.size()));
  for (const auto& e : found) {
    if (!blockReferencesOnly || IsBlockReference(e)) GiveCode(e, code);
    progress.Step();
  }
}

// The block name typed at "请输入块名<回车选择块>:", or taken from a picked
// block reference; nullopt ends the command ("实体块不正确" written when
// the pick gave no name).
std::optional<std::string> AskBlockName(const host::DocumentPtr& doc) {
  auto name = AskText(doc, "请输入块名<回车选择块>:");
  if (!name) return std::nullopt;
  if (basic::Trim(*name).empty()) {
    if (auto picked = PickEntity(doc, "选择实体:"); picked && IsBlockReference(picked)) {
      host::ResumeNext step;
      name = step.value([&] { return picked->Name(); }).value_or("");
    }
    if (basic::Trim(*name).empty()) {
      Prompt(doc, "实体块不正确");
      return std::nullopt;
    }
    Prompt(doc, "块名名:" + *name + "\r\n");
  }
  return name;
}

// The clock time of day, as the time box shows it.
std::string TimeOfDay() {
  const std::tm local = platform::LocalNow();
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// 厚度取2位
// ---------------------------------------------------------------------------

double TwoDecimals(double thickness) { return basic::Val(basic::Format(thickness, "0.00")); }

void ThicknessToTwoDecimals() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  const host::Entities found = SelectAll("text", Filter(0, std::string("LWPOLYLINE,polyline,line,circle")));
  Prompt(doc, "处理中....\r\n");
  host::ResumeNext step;
  LoopProgress progress(static_cast<int>(found.size()));
  for (const auto& e : found) {
    step([&] {
      e->SetThickness(TwoDecimals(e->Thickness()));
      e->Update();
    });
    progress.Step();
  }
  Prompt(doc, "已处理!ok....\r\n");
}

// ---------------------------------------------------------------------------
// 厚度转属性
// ---------------------------------------------------------------------------

void ThicknessToCode() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  auto key = AskText(doc, "请输入厚度值<回车选择实体>:");
  if (!key) return;
  if (basic::Trim(*key).empty()) {
    if (auto picked = PickEntity(doc, "选择实体:")) {
      host::ResumeNext step;
      if (auto t = step.value([&] { return picked->Thickness(); })) key = basic::CStr(*t);
    }
    if (basic::Trim(*key).empty()) {
      Prompt(doc, "实体无厚度!");
      return;
    }
    Prompt(doc, "厚度为:" + *key + "\r\n");
  }
  const auto code = AskText(doc, "请输入CASS属性:");
  if (!code) return;
  GiveCodeToAll(SelectAll("text", Filter(39, basic::Val(*key))), *code, false);
  Prompt(doc, "处理完成!");
}

// ---------------------------------------------------------------------------
// 块转属性, 块替换
// ---------------------------------------------------------------------------

void BlockToCode() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  const auto name = AskBlockName(doc);
  if (!name) return;
  const auto code = AskText(doc, "请输入CASS属性:");
  if (!code) return;
  // Group 2 also admits hatches of that pattern name; only the block's
  // references are coded.
  // The picked name matches only itself: "T.1" must not take "T-1" along.
  GiveCodeToAll(SelectAll("text", Filter(2, shell::FilterLiteral(*name))), *code, true);
  Prompt(doc, "处理完成!");
}

void ReplaceBlock() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  const auto name = AskBlockName(doc);
  if (!name) return;
  // The picked name matches only itself: "T.1" must not take "T-1" along.
  const host::Entities found = SelectAll("text", Filter(2, shell::FilterLiteral(*name)));

  host::ResumeNext step;
  host::Entities replaced;
  int notReplaced = 0;
  LoopProgress progress(static_cast<int>(found.size()));
  for (const auto& old : found) {
    progress.Step();
    if (!IsBlockReference(old)) continue;
    const auto at = step.value([&] { return old->InsertionPoint(); });
    if (!at) continue;
    const auto made = step.value([&] {
      return doc->ModelSpace()->InsertBlock({at->x, at->y, 0}, kReplacementBlock, 0.5, 0.5, 0.5, 0);
    });
    if (!made || !*made) {
      ++notReplaced;
      continue;
    }
    step([&] { (*made)->SetLayer("GXYZ"); });
    step([&] { (*made)->Update(); });
    replaced.push_back(old);
  }
  // Only what has a replacement goes.
  for (const auto& old : replaced) step([&] { old->Delete(); });
  if (notReplaced > 0)
    Prompt(doc,
           std::string("无法插入块") + kReplacementBlock + "，" + std::to_string(notReplaced) + "个块未替换。\r\n");
}

// ---------------------------------------------------------------------------
// 批量属性转图层
// ---------------------------------------------------------------------------

std::optional<std::string> LayerNameAnswer(std::string_view name) {
  if (name.empty() || basic::Len(name) > 255) return std::nullopt;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f ||
        std::string_view("<>/\\\":;?*|=,`").find(static_cast<char>(c)) != std::string_view::npos)
      return std::nullopt;
  return shell::CommandPath(name);
}

std::string MakeLayerCommand(const std::string& nameAnswer) { return "-layer\rm\r" + nameAnswer + "\r\n"; }

std::string ChangeLayerCommand(const std::string& nameAnswer) { return "change\rp\r\np\rla\r" + nameAnswer + "\r\r"; }

namespace {

// One line of the code list: the entities of its code onto "name_code".
void CodeLineToLayer(const host::DocumentPtr& doc, const std::string& line, std::size_t lineNumber) {
  const auto code = CommaField(line, 1);
  if (!code || code->empty()) return;
  // A code of the file is a code, never a pattern ("~204201", "1411#1").
  if (SelectAll("text", Filter(1000, shell::FilterLiteral(*code))).empty()) return;
  const auto name = CommaField(line, 2);
  if (!name || name->empty()) {
    Prompt(doc, "第" + std::to_string(lineNumber) + "行没有名称，已跳过。\r\n");
    return;
  }
  const std::string layer = *name + "_" + *code;
  const auto answer = LayerNameAnswer(layer);
  if (!answer) {
    Prompt(doc, "第" + std::to_string(lineNumber) + "行的图层名无效:" + layer + "\r\n");
    return;
  }
  // The selection just made is the CAD's previous selection, which CHANGE
  // takes with "p"; each string has run to its end when SendCommand returns.
  host::ResumeNext step;
  step([&] { doc->SendCommand(MakeLayerCommand(*answer)); });
  step([&] { doc->SendCommand(ChangeLayerCommand(*answer)); });
}

}  // namespace

void CodeFileToLayers() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  const std::string start = TimeOfDay();
  // Without the list nothing changes, and the run ends as every run does,
  // with its times, though it did none of its work: it says so to whoever
  // runs it.  The box names the file as the command knows it and where it
  // lies on this machine.
  std::string why;
  std::optional<std::vector<std::string>> lines = platform::ReadTextLines(platform::NativePath(kCodeListFile), &why);
  if (!lines) {
    platform::MsgBox(std::string("无法读取文件:") + kCodeListFile + "\n" + why, platform::Icon::Critical,
                     platform::Buttons::Ok, "提示");
    platform::NoteMissingInput(std::string("文件 ") + kCodeListFile + "（" + why + "）");
    lines.emplace();
  }
  LoopProgress progress(static_cast<int>(lines->size()));
  std::size_t i = 0;
  do {
    if (shell::MaiMod::EscAbort()) return;
    if (i < lines->size()) {
      CodeLineToLayer(doc, (*lines)[i], i + 1);
      progress.Step();
    }
  } while (++i < lines->size());
  platform::MsgBox(start + "," + TimeOfDay());
}

// ---------------------------------------------------------------------------
// 圆转点
// ---------------------------------------------------------------------------

void CircleToPoint() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  platform::MsgBox("使用前请将高程点打散！操作后高程注记放入GCD1图层中，注意修改回GCD图层。",
                   platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
  host::ResumeNext step;
  step([&] { doc->Layers().Add("GCD1"); });
  const host::Entities circles = SelectOnScreen("text", Filter(0, std::string("circle")));
  for (const auto& c : circles) {
    const auto centre = step.value([&] { return c->Center(); });
    if (!centre) continue;
    // The circle goes only once its point is there.
    if (step([&] { doc->ModelSpace()->AddPoint({centre->x, centre->y, 0}); })) step([&] { c->Delete(); });
  }
}

}  // namespace dravik::mapcheck
