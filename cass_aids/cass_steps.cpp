#include "cass_aids/cass_steps.h"

#include "platform/launcher.h"
#include "platform/services.h"
#include "platform/text_file.h"
#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::cass_aids {

host::DocumentPtr ActiveDocument() {
  if (!host::AcadApp()) host::Raise(host::kObjectRequired, "AutoCAD 未连接");
  return host::AcadApp()->ActiveDocument();
}

host::DocumentPtr ActiveDocumentOrNull() {
  host::ResumeNext step;
  return step.value([] { return ActiveDocument(); }).value_or(nullptr);
}

host::Document& Need(const host::DocumentPtr& doc) {
  if (!doc) host::Raise(host::kObjectRequired, "没有图形");
  return *doc;
}

host::DocumentPtr ConnectedDocument(const host::ConnectForm& form) {
  if (!host::ConnectPreamble(form)) return nullptr;
  return ActiveDocumentOrNull();
}

host::SelectionFilter TypeFilter(const std::string& types) { return shell::MaiMod::BuildFilter({0, types}); }

host::Entities Items(const host::SelectionSetPtr& set) {
  host::Entities out;
  if (!set) return out;
  host::ResumeNext step;
  const int n = step.value([&] { return set->Count(); }).value_or(0);
  for (int i = 0; i < n; ++i)
    if (auto e = step.value([&] { return set->Item(i); }); e && *e) out.push_back(*e);
  return out;
}

host::SelectionSetPtr RecreateSelectionSet(const std::string& name) { return shell::MaiMod::NewSelectionSet(name); }

host::Entities SelectOnScreen(const host::SelectionSetPtr& set, const host::SelectionFilter& filter) {
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->SelectOnScreen(filter); })) return {};
  return Items(set);
}

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(std::string(text)); });
}

bool ShowReport(const std::vector<std::string>& lines) {
  std::string error;
  bool written = false;
  try {
    written = platform::WriteTextLines(platform::NativePathForWriting(kReportFile), lines, &error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!written) {
    platform::MsgBox(std::string("无法写入报告文件:") + kReportFile + "\r\n" + error, platform::Icon::Critical,
                     platform::Buttons::Ok, "错误");
    return false;
  }
  platform::Shell(std::string("notepad.exe ") + kReportFile);
  return true;
}

}  // namespace dravik::cass_aids
