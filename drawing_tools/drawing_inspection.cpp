#include "drawing_tools/drawing_inspection.h"

#include "drawing_tools/tool_steps.h"
#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/maimod_pickfirst.h"

namespace dravik::drawing_tools {

namespace basic = platform::basic;

namespace {

void ShowOnlyPickedLayer(const host::DocumentPtr& doc) {
  auto picked = PickEntity(doc, "只显该图层:");
  // Without a layer the string would turn off every layer but the current.
  if (!picked) return;
  host::ResumeNext step;
  const auto layer = step.value([&] { return basic::Trim(picked->Layer()); });
  if (!layer) return;
  const auto answer = shell::CommandText(*layer);
  if (!answer) return;
  Send(doc, "-layer\rs\r" + *answer + "\roff\r*\r\r\r");
}

void TurnOffPickedLayers(const host::DocumentPtr& doc) {
  host::ResumeNext step;
  while (auto picked = PickEntity(doc, "关闭该图层:")) {
    step([&] { doc->Layers().Item(picked->Layer())->SetLayerOn(false); });
  }
}

}  // namespace

void LayerDisplayMouseDown(int button) {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  if (button == 1)
    ShowOnlyPickedLayer(doc);
  else if (button == 2)
    TurnOffPickedLayers(doc);
  else if (button == 4)
    Send(doc, "-layer\ron\r*\r\r");
}

void SelectSameCode() {
  auto doc = ConnectedDocument(kConnect);
  if (!doc) return;
  host::ResumeNext step;
  // The code as typed, blanks kept; Enter alone picks an entity instead.
  std::string code =
      step.value([&] { return doc->Utility().GetString(true, "输入属性编码(回车选择实体):"); }).value_or("");
  if (basic::Trim(code).empty()) {
    if (auto picked = PickEntity(doc, "选择实体:")) {
      // The entity's own code matches only itself in the filter.
      if (const auto own = shell::FeatureCode(picked)) code = shell::FilterLiteral(*own);
    }
  }
  auto set = SelectAllSet("new1", shell::MaiMod::BuildFilter({1000, code}));
  Prompt(doc, "请稍后...\r\n");
  if (CountOf(set) > kGripLimit) {
    for (const auto& e : Items(set)) step([&] { e->Highlight(true); });
    Send(doc, "REDRAW ");
  } else {
    shell::MaiMod::PickfirstHandoff(doc, set);
  }
}

std::string ExtendedDataList(const host::XDataArrays& data) {
  std::string list;
  for (std::size_t i = 0; i < data.values.size(); ++i) {
    // A point has no text form of its own here.
    if (std::holds_alternative<host::Point3>(data.values[i])) continue;
    const std::string value = host::VarToString(data.values[i]);
    if (basic::Trim(value).empty()) continue;
    list += "[" + std::to_string(i) + "] " + value + "\r\n";
  }
  return list;
}

void ShowExtendedData() {
  auto doc = ConnectedDocument(kConnect);
  if (!doc) return;
  host::ResumeNext step;
  for (;;) {
    host::ShowCadWindow({true, false, true, false});
    auto picked = PickEntity(doc, "选择实体");
    if (!picked) {
      BringToolbarForward();
      return;
    }
    const host::XDataArrays data = shell::AllXData(picked);
    Prompt(doc, "\r\n");
    if (data.empty()) {
      Prompt(doc, "无扩展数据!");
      return;
    }
    const std::string list = ExtendedDataList(data);
    const std::string layer = step.value([&] { return picked->Layer(); }).value_or("");
    platform::MsgBox("图形属性：\r\n" + list + "[图层]" + layer, platform::Icon::Exclamation, platform::Buttons::Ok,
                     "属性");
    if (data.size() > 3) Prompt(doc, host::VarToString(data.values[3]) + "\r\n");
    Prompt(doc, list + "\r");
  }
}

std::optional<host::Point3> ReferencePoint(const host::EntityPtr& entity) {
  host::ResumeNext step;
  const auto kind = step.value([&] { return entity->ObjectName(); });
  if (!kind) return std::nullopt;
  auto flat = [](const host::Point3& p) { return host::Point3{p.x, p.y, 0}; };
  if (*kind == "AcDbPolyline" || *kind == "AcDb2dPolyline") {
    const auto coords = step.value([&] { return entity->Coordinates(); });
    if (!coords || coords->size() < 2) return std::nullopt;
    return host::Point3{(*coords)[0], (*coords)[1], 0};
  }
  std::optional<host::Point3> p;
  if (*kind == "AcDbLine")
    p = step.value([&] { return entity->StartPoint(); });
  else if (*kind == "AcDbCircle")
    p = step.value([&] { return entity->Center(); });
  else if (*kind == "AcDbBlockReference" || *kind == "AcDbText")
    p = step.value([&] { return entity->InsertionPoint(); });
  else {
    host::Point3 lower, upper;
    if (!step([&] { entity->GetBoundingBox(lower, upper); })) return std::nullopt;
    return host::Point3{(lower.x + upper.x) / 2, (lower.y + upper.y) / 2, 0};
  }
  if (!p) return std::nullopt;
  return flat(*p);
}

void FlagSelectedEntities() {
  auto doc = ConnectedDocument(kConnectNotVisible);
  if (!doc) return;
  auto set = shell::MaiMod::NewSelectionSet("text");
  if (!set) return;
  host::ShowCadWindow({true, false, true, false});
  host::ResumeNext step;
  step([&] { set->SelectOnScreen(); });
  for (const auto& e : Items(set)) {
    // An entity without a point of its own is passed over, not flagged at
    // the point of the one before it.
    if (const auto p = ReferencePoint(e)) AddFlagLine(doc, p->x, p->y);
  }
}

}  // namespace dravik::drawing_tools
