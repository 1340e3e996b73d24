#include "shell/maimod_pickfirst.h"

#include "shell/host/error.h"
#include "shell/maimod_host.h"
#include "shell/vlax.h"

namespace dravik::shell::MaiMod {

void SetPickFirst(const host::SelectionSetPtr& set) {
  if (!set) host::Raise(host::kObjectRequired, "对象变量未设置");
  VLAX bridge;
  bridge.EvalLispExpression("(setq ss (ssadd))");
  const int n = set->Count();
  for (int i = 0; i < n; ++i) bridge.EvalLispExpression("(ssadd " + HandentExpr(set->Item(i)) + "ss)");
  bridge.EvalLispExpression("(sssetfirst nil ss)");
  bridge.EvalLispExpression("(setq ss nil)");
}

bool PickfirstHandoff(const host::DocumentPtr& doc, const host::SelectionSetPtr& set) {
  host::ResumeNext step;
  auto count = step.value([&] {
    if (!set) host::Raise(host::kObjectRequired, "对象变量未设置");
    return set->Count();
  });
  bool gripped = false;
  if (count && *count <= kPickfirstLimit) {
    step([&] { doc->SendCommand("(vl-load-com)\r"); });
    gripped = step([&] { SetPickFirst(set); });
  }
  step([&] { doc->SendCommand("REDRAW "); });
  return gripped;
}

}  // namespace dravik::shell::MaiMod
