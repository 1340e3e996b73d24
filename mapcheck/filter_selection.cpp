#include "mapcheck/filter_selection.h"

#include "mapcheck/mapcheck_steps.h"
#include "platform/basic_text.h"
#include "shell/command_text.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::mapcheck {

namespace basic = platform::basic;

// ---------------------------------------------------------------------------
// CASS编码选实体
// ---------------------------------------------------------------------------

void SelectByFeatureCode() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  host::ResumeNext step;
  // The code as typed, spaces kept; Enter alone picks an entity instead.
  std::string code =
      step.value([&] { return doc->Utility().GetString(true, "输入属性编码(回车选择实体):"); }).value_or("");
  if (basic::Trim(code).empty()) {
    host::Point3 at;
    auto picked = step.value([&] { return doc->Utility().GetEntity(at, "选择实体"); });
    if (picked && *picked)
      if (auto c = FeatureCode(*picked)) code = *c;
  }
  // Nothing to select by: MSSX would be left asking for a code.
  if (basic::Trim(code).empty()) return;
  if (const auto command = shell::MssxCommand(code)) step([&] { doc->SendCommand(*command); });
}

// ---------------------------------------------------------------------------
// 实体标记
// ---------------------------------------------------------------------------

std::optional<host::Point3> FlagAnchor(const host::EntityPtr& entity) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return entity->ObjectName(); });
  if (!kind) return std::nullopt;
  if (*kind == "AcDbPolyline" || *kind == "AcDb2dPolyline") {
    // x, y of the first vertex: the first two numbers of the vertex list.
    const auto coords = step.value([&] { return entity->Coordinates(); });
    if (!coords || coords->size() < 2) return std::nullopt;
    return host::Point3{(*coords)[0], (*coords)[1], 0};
  }
  if (*kind == "AcDbLine") {
    const auto start = step.value([&] { return entity->StartPoint(); });
    if (!start) return std::nullopt;
    return host::Point3{start->x, start->y, 0};
  }
  host::Point3 lower, upper;
  if (!step([&] { entity->GetBoundingBox(lower, upper); })) return std::nullopt;
  return host::Point3{lower.x, lower.y, 0};
}

void MarkEntities() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  const host::Entities selected = SelectOnScreen("text");
  host::ResumeNext step;
  for (const auto& e : selected) {
    // An entity without an anchor is passed over, not flagged at the
    // position of the one before it.
    const auto anchor = FlagAnchor(e);
    if (!anchor) continue;
    step([&] { doc->ModelSpace()->AddPolyline({anchor->x, 0, 0, anchor->x, anchor->y, 0}); });
  }
}

// ---------------------------------------------------------------------------
// 选择“建” ... 选择指定文字
// ---------------------------------------------------------------------------

void SelectByText(const std::string& value) {
  if (!host::ConnectPreamble()) return;
  SelectOnScreen("text", Filter(1, value));
}

void SelectBySpecifiedText() {
  auto doc = ConnectedDocument();
  if (!doc) return;
  host::ResumeNext step;
  std::string value =
      step.value([&] { return doc->Utility().GetString(true, "输入文字值(回车选择文字):"); }).value_or("");
  // A typed value is a pattern, as the CAD's users expect ("*楼"); a
  // picked text matches only itself ("1#楼", "A,B").
  if (basic::Trim(value).empty()) {
    host::Point3 at;
    auto picked = step.value([&] { return doc->Utility().GetEntity(at, "提示"); });
    if (picked && *picked) {
      // Only a single-line text gives a value.
      const auto kind = step.value([&] { return (*picked)->ObjectName(); });
      if (kind && *kind == "AcDbText")
        if (auto s = step.value([&] { return (*picked)->TextString(); })) value = shell::FilterLiteral(*s);
    }
  }
  if (basic::Trim(value).empty()) return;

  SelectOnScreen("text", Filter(1, value));
  const std::string answer =
      step.value([&] { return doc->Utility().GetString(false, "是否需要标识[Y/N]"); }).value_or("");
  if (basic::Trim(answer).empty()) return;
  if (basic::UCase(answer) != "Y") return;
  MarkEntities();
  step([&] { doc->SendCommand("p\r\n"); });
}

}  // namespace dravik::mapcheck
