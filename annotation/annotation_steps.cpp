#include "annotation/annotation_steps.h"

#include "shell/host/error.h"
#include "shell/maimod_host.h"

namespace dravik::annotation {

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

int CountOf(const host::SelectionSetPtr& set) {
  if (!set) return 0;
  host::ResumeNext step;
  return step.value([&] { return set->Count(); }).value_or(0);
}

host::Entities Items(const host::SelectionSetPtr& set) {
  host::Entities out;
  const int n = CountOf(set);
  host::ResumeNext step;
  out.reserve(n);
  for (int i = 0; i < n; ++i)
    if (auto e = step.value([&] { return set->Item(i); }); e && *e) out.push_back(*e);
  return out;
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

}  // namespace dravik::annotation
