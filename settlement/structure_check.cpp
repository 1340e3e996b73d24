#include "settlement/structure_check.h"

#include "platform/basic_text.h"
#include "settlement/house_steps.h"
#include "shell/command_steps.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::settlement {

namespace basic = platform::basic;

namespace structure {

std::optional<std::string> CharacterOfCode(std::string_view code) {
  struct Row {
    const char* code;
    const char* character;
  };
  static constexpr Row kTable[] = {
      {"141111", "砼"}, {"141121", "砖"}, {"141161", "混"}, {"141300", "建"}, {"141400", "破"},
  };
  for (const Row& r : kTable)
    if (code == r.code) return std::string(r.character);
  return std::nullopt;
}

bool StartsWithStructureCharacter(std::string_view text) {
  const std::string first = basic::Left(text, 1);
  return first == "砼" || first == "混" || first == "砖";
}

host::Entities TextsInside(const std::vector<host::Point3>& outline, const std::string& textFilter) {
  auto set = shell::MaiMod::NewSelectionSet("text1");
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->SelectByPolygon(host::SelectMode::WindowPolygon, PolygonOf(outline), Filter(0, textFilter)); }))
    return {};
  return Items(set);
}

std::string ReportText(int count) { return "共找到" + basic::Str(count) + "个不相符的房屋(红色)!"; }

}  // namespace structure

// ---------------------------------------------------------------------------
// 检查房屋结构与属性
// ---------------------------------------------------------------------------

namespace {

// Whether an outline disagrees with its code: it holds texts, and none of
// them is exactly the character the code calls for (no trimming: "砼3" or
// " 砼" is not "砼").
bool Disagrees(const host::Entities& texts, const std::string& character) {
  if (texts.empty()) return false;
  host::ResumeNext step;
  for (const auto& t : texts)
    if (step.value([&] { return t->TextString(); }) == character) return false;
  return true;
}

void MarkDisagreeing(host::Entity& outline) {
  host::ResumeNext step;
  step([&] { outline.SetColor(1); });
  step([&] { outline.SetConstantWidth(0.2); });
  step([&] { outline.Update(); });
}

}  // namespace

// A house coded as concrete whose inside reads "砖" was coded or lettered
// wrongly; the check shows every such house in red for the user to settle.
void HouseStructureCheck() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  // The outlines are taken from the set one at a time as they come to be
  // compared: a sheet's tens of thousands are not held at once.
  const host::SelectionSetPtr outlines = shell::RecreateSelectionSet("text");
  host::ResumeNext step;
  const bool selected = outlines && step([&] { outlines->SelectOnScreen(OutlineFilter("jmd,laf")); });
  const int total = selected ? shell::CountOf(outlines) : 0;
  int count = 0;

  shell::LoopProgress progress(static_cast<std::size_t>(total));
  for (int k = 0; k < total; ++k) {
    progress.Step();
    const auto outline = step.value([&] { return outlines->Item(k); });
    if (!outline || !*outline) continue;  // erased since it was selected
    // Only coded outlines of at least four vertices are compared.
    const auto code = FeatureCode(**outline);
    const auto vertices = Vertices(**outline);
    if (!code || vertices.size() < 4) continue;
    const auto character = structure::CharacterOfCode(*code);
    if (!character) continue;

    const host::Entities texts = structure::TextsInside(vertices, "text");
    if (!Disagrees(texts, *character)) continue;
    MarkDisagreeing(**outline);
    ++count;
  }

  Prompt(*doc, structure::ReportText(count));
}

// ---------------------------------------------------------------------------
// 封闭线入Z_jmd
// ---------------------------------------------------------------------------

// A closed outline with its structure text inside is a finished house: both
// go onto the finished-house layer, out of sight of the work still to do.
void ClosedOutlinesToFinishedLayer() {
  auto doc = ConnectedDocumentOrNotice();
  if (!doc) return;
  const host::Entities outlines = SelectOnScreen("text", OutlineFilter("JMD,laf"));
  host::ResumeNext step;
  step([&] { doc->Layers().Add("z_JMD")->SetLayerOn(false); });
  Prompt(*doc, "处理中...");

  shell::LoopProgress progress(outlines.size());
  for (const auto& outline : outlines) {
    progress.Step();
    if (step.value([&] { return outline->Closed(); }) != true) continue;
    for (const auto& text : structure::TextsInside(Vertices(*outline), "TEXT")) {
      const auto s = step.value([&] { return text->TextString(); });
      if (!s || !structure::StartsWithStructureCharacter(*s)) continue;
      SetFeatureCode(outline, "141101");
      step([&] { outline->SetLayer("Z_jmd"); });
      step([&] { text->SetLayer("Z_jmd"); });
    }
  }
}

}  // namespace dravik::settlement
