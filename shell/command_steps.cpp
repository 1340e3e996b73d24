#include "shell/command_steps.h"

#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::shell {

host::DocumentPtr ActiveDocument() {
  host::ResumeNext step;
  auto doc = step.value([] {
    if (!host::AcadApp()) host::Raise(host::kObjectRequired, "AcadApp");
    return host::AcadApp()->ActiveDocument();
  });
  return doc ? *doc : nullptr;
}

host::Entities Items(const host::SelectionSetPtr& set) {
  host::Entities out;
  if (!set) return out;
  host::ResumeNext step;
  const int n = step.value([&] { return set->Count(); }).value_or(0);
  out.reserve(n);
  for (int i = 0; i < n; ++i)
    if (auto e = step.value([&] { return set->Item(i); }); e && *e) out.push_back(*e);
  return out;
}

}  // namespace dravik::shell
