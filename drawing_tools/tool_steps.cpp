#include "drawing_tools/tool_steps.h"

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include "platform/services.h"
#include "shell/command_text.h"
#include "shell/host/error.h"
#include "shell/mai_frm_shared.h"
#include "shell/maimod_host.h"

namespace dravik::drawing_tools {

host::DocumentPtr ConnectedDocument(const host::ConnectForm& form) {
  if (!host::ConnectPreamble(form)) return nullptr;
  return ActiveDocument();
}

host::SelectionSetPtr SelectAll(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return nullptr;
  host::ResumeNext step;
  step([&] { set->Select(host::SelectMode::All, std::nullopt, std::nullopt, filter); });
  return set;
}

host::SelectionSetPtr SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return nullptr;
  host::ResumeNext step;
  step([&] { set->SelectOnScreen(filter); });
  return set;
}

int CountOf(const host::SelectionSetPtr& set) {
  if (!set) return 0;
  host::ResumeNext step;
  return step.value([&] { return set->Count(); }).value_or(0);
}

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(std::string(text)); });
}

void Send(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->SendCommand(std::string(text)); });
}

host::EntityPtr PickEntity(const host::DocumentPtr& doc, const std::string& prompt) {
  if (!doc) return nullptr;
  host::ResumeNext step;
  host::Point3 at;
  return step.value([&] { return doc->Utility().GetEntity(at, prompt); }).value_or(nullptr);
}

std::optional<std::string> PickedLayer(const host::DocumentPtr& doc, const std::string& prompt) {
  auto picked = PickEntity(doc, prompt);
  if (!picked) return std::nullopt;
  host::ResumeNext step;
  return step.value([&] { return picked->Layer(); });
}

host::SelectionSetPtr SelectLayer(const std::string& setName, const std::string& layer) {
  return SelectAll(setName, shell::MaiMod::BuildFilter({8, shell::FilterLiteral(layer)}));
}

std::optional<host::Point3> PickPoint(const host::DocumentPtr& doc, const std::string& prompt) {
  if (!doc) return std::nullopt;
  host::ResumeNext step;
  return step.value([&] { return doc->Utility().GetPoint(std::nullopt, prompt); });
}

FilediaGuard::FilediaGuard(host::DocumentPtr doc) : doc_(std::move(doc)) {
  host::ResumeNext step;
  if (doc_) step([&] { doc_->SetVariable("filedia", std::int32_t{0}); });
}

FilediaGuard::~FilediaGuard() {
  host::ResumeNext step;
  if (doc_) step([&] { doc_->SetVariable("filedia", std::int32_t{1}); });
}

bool PathExists(const std::string& windowsPath) {
  std::error_code ec;
  return std::filesystem::exists(platform::NativePath(windowsPath), ec);
}

std::optional<std::filesystem::file_time_type> FileWriteTime(const std::string& windowsPath) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(platform::NativePath(windowsPath), ec);
  if (ec) return std::nullopt;
  return t;
}

bool WrittenSince(const std::string& windowsPath, const std::optional<std::filesystem::file_time_type>& before) {
  const auto after = FileWriteTime(windowsPath);
  return after && (!before || *after != *before);
}

std::optional<std::string> ExplodedFileAnswer(std::string_view path) {
  return shell::CommandPath("*" + std::string(path));
}

void ActivateToolbar() {
  if (!QApplication::instance()) return;
  const QString caption = QString::fromStdString(shell::MaiFrmShared().Caption());
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowTitle() == caption) {
      w->raise();
      w->activateWindow();
      return;
    }
  }
}

}  // namespace dravik::drawing_tools
