#include "cass_aids/cass_steps.h"

#include "shell/host/error.h"

namespace dravik::cass_aids {

host::DocumentPtr RequiredDocument() {
  if (!host::AcadApp()) host::Raise(host::kObjectRequired, "AutoCAD 未连接");
  return host::AcadApp()->ActiveDocument();
}

host::Document& Need(const host::DocumentPtr& doc) {
  if (!doc) host::Raise(host::kObjectRequired, "没有图形");
  return *doc;
}

host::SelectionFilter TypeFilter(const std::string& types) { return shell::Filter(0, types); }

}  // namespace dravik::cass_aids
