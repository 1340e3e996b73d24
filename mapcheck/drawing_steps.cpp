#include "mapcheck/drawing_steps.h"

#include "shell/host/connect.h"
#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::mapcheck {

host::DocumentPtr ConnectedDocument(const host::ConnectForm& form) {
  if (!host::ConnectPreamble(form)) return nullptr;
  return ActiveDocument();
}

host::Entities SelectAll(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->Select(host::SelectMode::All, std::nullopt, std::nullopt, filter); })) return {};
  return Items(set);
}

host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter) {
  auto set = shell::MaiMod::NewSelectionSet(setName);
  if (!set) return {};
  host::ResumeNext step;
  if (!step([&] { set->SelectOnScreen(filter); })) return {};
  return Items(set);
}

host::SelectionFilter Filter(std::int16_t code, host::Variant value) {
  host::SelectionFilter f;
  f.codes.push_back(code);
  f.values.push_back(std::move(value));
  return f;
}

host::SelectionFilter Filter(std::int16_t code1, host::Variant value1, std::int16_t code2, host::Variant value2) {
  host::SelectionFilter f = Filter(code1, std::move(value1));
  f.codes.push_back(code2);
  f.values.push_back(std::move(value2));
  return f;
}

std::optional<std::string> FeatureCode(const host::EntityPtr& entity) {
  host::ResumeNext step;
  auto data = step.value([&] { return entity->GetXData(""); });
  if (!data || data->size() < 2) return std::nullopt;
  return host::VarToString(data->values[1]);
}

host::XDataArrays CodeRecord(const std::string& app, const std::string& code) {
  host::XDataArrays record;
  record.push(1001, app);
  record.push(1000, code);
  return record;
}

void Prompt(const host::DocumentPtr& doc, std::string_view text) {
  if (!doc) return;
  host::ResumeNext step;
  step([&] { doc->Utility().Prompt(std::string(text)); });
}

bool Cancelled(std::int32_t err) { return err == host::kUserCancelled; }

}  // namespace dravik::mapcheck
