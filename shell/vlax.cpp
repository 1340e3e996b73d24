#include "shell/vlax.h"

#include "shell/host/connect.h"
#include "shell/host/error.h"

namespace dravik::shell {

VLAX::VLAX() {
  if (!host::AcadApp()) host::Raise(host::kObjectRequired, "对象变量未设置");
  host::ApplicationPtr app = host::AcadApp()->ActiveDocument()->Application();
  const std::string progId = VlProgId(MajorRelease(app->Version()));
  // Below release 15 there is no interface object: the next step meets
  // nothing where the object should be.
  if (progId.empty()) host::Raise(host::kObjectRequired, "对象变量未设置");
  app_ = app->GetInterfaceObject(progId);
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
