#include "shell/vlax.h"

#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::shell {

namespace {
InterfaceObjectSource& Source() {
  static InterfaceObjectSource source;
  return source;
}
}  // namespace

void SetInterfaceObjectSource(InterfaceObjectSource source) { Source() = std::move(source); }

std::shared_ptr<VlApplication> GetInterfaceObject(const host::ApplicationPtr& app, const std::string& progId) {
  std::shared_ptr<VlApplication> vl;
  if (Source() && app) vl = Source()(app, progId);
  if (!vl) host::Raise(host::kNoApplication, "ActiveX 部件不能创建对象: " + progId);
  return vl;
}

VLAX::VLAX() {
  if (!host::AcadApp()) host::Raise(host::kObjectRequired, "对象变量未设置");
  host::ApplicationPtr app = host::AcadApp()->ActiveDocument()->Application();
  const std::string progId = VlProgId(MajorRelease(app->Version()));
  // Below release 15 there is no interface object: the next step meets
  // nothing where the object should be.
  if (progId.empty()) host::Raise(host::kObjectRequired, "对象变量未设置");
  app_ = GetInterfaceObject(app, progId);
  functions_ = app_->ActiveDocument()->Functions();
}

VLAX::~VLAX() {
  functions_.reset();
  app_.reset();
}

host::Variant VLAX::EvalLispExpression(const std::string& lispStatement) {
  VlValuePtr form = functions_->Item("read")->funcall({lispStatement});
  try {
    VlValuePtr value = functions_->Item("eval")->funcall({form});
    return value ? value->AsVariant() : host::Variant{};
  } catch (const host::HostError&) {
    return std::string();
  }
}

}  // namespace dravik::shell
