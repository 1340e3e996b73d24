#include "terrain/elevation.h"

#include <cctype>

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "terrain/terrain_steps.h"

namespace dravik::terrain {

double AnnotationValue(std::string_view text) { return platform::basic::Val(text); }

bool BeginsWithNumber(std::string_view text) {
  // The characters Val reads, its blanks dropped.
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

std::string AnnotationText(double height) { return platform::basic::Format(height, "0.00"); }

void ExplodeFirstNotice() {
  platform::MsgBox("使用前请将高程点打散！操作后高程注记放入GCD1图层中，注意修改回GCD图层。",
                   platform::Icon::Exclamation, platform::Buttons::Ok, "提示");
}

int AskProbeRadius(const host::DocumentPtr& doc) {
  constexpr int kDefaultRadius = 3;
  Prompt(doc, "预处理!");
  host::ResumeNext step;
  // Enter and Esc fail the prompt; both, like 0, keep the default.
  int radius = step.value([&] { return doc->Utility().GetInteger("请输入搜索范围:<3>/:"); }).value_or(0);
  if (radius == 0) radius = kDefaultRadius;
  Prompt(doc, "正在处理第1步!");
  return radius;
}

host::Point3 ProbeCentre(const host::Point3& insertion) { return {insertion.x + 1.5, insertion.y + 0.5, 0}; }

host::SelectionSetPtr ProbeAbout(const host::DocumentPtr& doc, const host::Point3& centre, double radius,
                                 const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set || !doc) return set;
  const std::vector<double> probe = ProbePolygon(doc->Utility(), centre, radius);
  if (probe.empty()) return set;
  host::ResumeNext step;
  step([&] { set->SelectByPolygon(host::SelectMode::CrossingPolygon, probe, filter); });
  return set;
}

host::SelectionSetPtr ProbeSearch(const host::DocumentPtr& doc, const host::EntityPtr& annotation, int radius,
                                  const std::string& setName, const host::SelectionFilter& filter) {
  host::ResumeNext step;
  const auto insertion = step.value([&] { return annotation->InsertionPoint(); });
  // Without its place the annotation catches nothing: the set is still
  // recreated, so no hit of an earlier search is left in it.
  if (!insertion) return shell::MaiMod::NewSelectionSet(setName);
  return ProbeAbout(doc, ProbeCentre(*insertion), radius, setName, filter);
}

std::string UnreadAnnotationLine(const host::EntityPtr& annotation, std::string_view text) {
  host::ResumeNext step;
  std::string line = "高程注记“" + std::string(text) + "”不是数字，未处理";
  if (const auto at = step.value([&] { return annotation->InsertionPoint(); }))
    line += "：" + platform::basic::CStr(at->x) + "," + platform::basic::CStr(at->y);
  return line;
}

void ReportUnreadAnnotations(const std::vector<std::string>& unread) {
  if (unread.empty()) return;
  std::vector<std::string> lines = {"以下高程注记不是数字，其高程点保持原样："};
  lines.insert(lines.end(), unread.begin(), unread.end());
  shell::NotepadReport(lines);
}

bool RestorePointHeight(const host::EntityPtr& annotation, const host::EntityPtr& point,
                        std::vector<std::string>* unread) {
  host::ResumeNext step;
  // An annotation whose text cannot be read says no height, not 0.
  const auto text = step.value([&] { return annotation->TextString(); });
  if (!text) return false;
  // Nor does a text that is no number: 0 would be taken for a height.
  if (!BeginsWithNumber(*text)) {
    if (unread) unread->push_back(UnreadAnnotationLine(annotation, *text));
    return false;
  }
  const double height = AnnotationValue(*text);
  const bool written = step([&] {
    const host::Point3 at = point->InsertionPoint();
    point->SetInsertionPoint({at.x, at.y, height});
  });
  if (!written) return false;
  step([&] { annotation->SetLayer("gcd1"); });
  step([&] { point->SetLayer("gcd"); });
  step([&] { annotation->SetColor(kDoneColor); });
  return true;
}

}  // namespace dravik::terrain
