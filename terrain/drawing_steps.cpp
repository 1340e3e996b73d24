#include "terrain/drawing_steps.h"

#include <QApplication>
#include <QWidget>

#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/mai_frm_shared.h"
#include "shell/maimod_host.h"

namespace dravik::terrain {

host::SelectionFilter Filter(std::initializer_list<host::Variant> pairs) {
  return shell::MaiMod::BuildFilter(std::vector<host::Variant>(pairs));
}

host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->SelectOnScreen(filter); })) return {};
  return Items(set);
}

host::SelectionSetPtr SelectAllSet(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return nullptr;
  host::ResumeNext step;
  step([&] { set->Select(host::SelectMode::All, std::nullopt, std::nullopt, filter); });
  return set;
}

host::Entities SelectAll(const std::string& setName, const host::SelectionFilter& filter) {
  return Items(SelectAllSet(setName, filter));
}

host::LayerPtr EnsureLayer(const host::DocumentPtr& doc, const std::string& name) {
  if (!doc) return nullptr;
  host::ResumeNext step;
  return step.value([&] { return doc->Layers().Add(name); }).value_or(nullptr);
}

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(std::string(text)); });
}

std::optional<Box> BoundingBox(const host::EntityPtr& entity) {
  if (!entity) return std::nullopt;
  host::ResumeNext step;
  Box b;
  if (!step([&] { entity->GetBoundingBox(b.min, b.max); })) return std::nullopt;
  return b;
}

void ZoomWindow(const host::Point3& lower, const host::Point3& upper) {
  host::ResumeNext step;
  step([&] { host::AutoAcadApp().ZoomWindow(lower, upper); });
}

void ZoomToBox(const Box& box, double margin) {
  ZoomWindow({box.min.x - margin, box.min.y - margin, box.min.z},
             {box.max.x + margin, box.max.y + margin, box.max.z});
}

void ZoomToEntity(const host::EntityPtr& entity, double margin) {
  if (auto box = BoundingBox(entity)) ZoomToBox(*box, margin);
}

host::EntityPtr AddFlagLine(const host::DocumentPtr& doc, double x, double y, const std::string& layer) {
  if (!doc) return nullptr;
  host::ResumeNext step;
  auto flag = step.value([&] { return doc->ModelSpace()->AddPolyline({x, y, 0, x, 0, 0}); }).value_or(nullptr);
  if (flag) step([&] { flag->SetLayer(layer); });
  return flag;
}

void BringToolbarForward() {
  const std::string caption = shell::MaiFrmShared().Caption();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->windowTitle().toStdString() != caption) continue;
    w->raise();
    w->activateWindow();
    return;
  }
}

std::string KindOf(const host::EntityPtr& entity) {
  if (!entity) return {};
  host::ResumeNext step;
  return step.value([&] { return entity->ObjectName(); }).value_or("");
}

}  // namespace dravik::terrain
