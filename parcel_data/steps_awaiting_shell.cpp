#include "parcel_data/steps_awaiting_shell.h"

#include "platform/launcher.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::parcel_data {

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(std::string(text)); });
}

void ZoomWindow(const host::Point3& lower, const host::Point3& upper) {
  host::ResumeNext step;
  step([&] { host::AutoAcadApp().ZoomWindow(lower, upper); });
}

std::string KindOf(const host::EntityPtr& entity) {
  if (!entity) return {};
  host::ResumeNext step;
  return step.value([&] { return entity->ObjectName(); }).value_or("");
}

std::optional<Picked> PickEntity(const host::DocumentPtr& doc, const std::string& prompt) {
  if (!doc) return std::nullopt;
  host::ResumeNext step;
  Picked p;
  if (!step([&] { p.entity = doc->Utility().GetEntity(p.at, prompt); }) || !p.entity) return std::nullopt;
  return p;
}

void EnsureLayer(const host::DocumentPtr& doc, const std::string& name) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Layers().Add(name); });
}

bool WriteLines(const std::string& windowsPath, const std::vector<std::string>& lines) {
  try {
    return platform::WriteTextLines(platform::NativePathForWriting(windowsPath), lines);
  } catch (const std::exception&) {
    return false;
  }
}

void ShowInNotepad(const std::string& windowsPath) { platform::Shell("notepad.exe " + windowsPath); }

}  // namespace dravik::parcel_data
