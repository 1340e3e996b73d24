#include "editing/editing_steps.h"

#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::editing {

host::DocumentPtr ConnectedDocument(const host::ConnectForm& form) {
  if (!host::ConnectPreamble(form)) return nullptr;
  return ActiveDocument();
}

host::SelectionSetPtr SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return nullptr;
  host::ResumeNext step;
  step([&] { set->SelectOnScreen(filter); });
  return set;
}

host::SelectionSetPtr SelectAll(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return nullptr;
  host::ResumeNext step;
  step([&] { set->Select(host::SelectMode::All, std::nullopt, std::nullopt, filter); });
  return set;
}

host::SelectionFilter Filter(std::int16_t code, host::Variant value) {
  host::SelectionFilter f;
  f.codes.push_back(code);
  f.values.push_back(std::move(value));
  return f;
}

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(std::string(text)); });
}

bool Send(const host::DocumentPtr& doc, const std::string& text) {
  if (!doc) return false;
  host::ResumeNext step;
  return step([&] { doc->SendCommand(text); });
}

std::optional<host::EntityPtr> PickEntity(const host::DocumentPtr& doc, const std::string& prompt) {
  host::ResumeNext step;
  host::Point3 at;
  auto picked = step.value([&] { return doc->Utility().GetEntity(at, prompt); });
  if (!picked || !*picked) return std::nullopt;
  return *picked;
}

std::string PickedLayer(const host::DocumentPtr& doc, const std::string& prompt) {
  const auto picked = PickEntity(doc, prompt);
  if (!picked) return {};
  host::ResumeNext step;
  return step.value([&] { return (*picked)->Layer(); }).value_or("");
}

host::XDataArrays AllXData(const host::EntityPtr& entity) {
  if (!entity) return {};
  host::ResumeNext step;
  return step.value([&] { return entity->GetXData(""); }).value_or(host::XDataArrays{});
}

bool WriteReport(const std::vector<std::string>& lines) {
  std::string error;
  bool written = false;
  try {
    written = platform::WriteTextLines(platform::NativePathForWriting(kReportFile), lines, &error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!written)
    platform::MsgBox(std::string("无法写入文件") + kReportFile + "\r\n" + error, platform::Icon::Critical,
                     platform::Buttons::Ok, "错误");
  return written;
}

void ShowReport(const std::string& program) { platform::Shell(program + " " + kReportFile); }

}  // namespace dravik::editing
