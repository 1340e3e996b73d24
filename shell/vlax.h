// The Visual LISP bridge: LISP expressions evaluated inside the active
// drawing through the Visual LISP automation object the CAD hands out
// ("VL.Application.16", or "VL.Application.1" for release 15).
//
// The Visual LISP objects are reached late-bound in the CAD this stands in
// for; here they are the small interfaces below, which our CAD implements
// behind Application::GetInterfaceObject.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/host/automation.h"
#include "shell/host/visual_lisp.h"

namespace dravik::shell {

using host::MajorRelease;
using host::VlApplication;
using host::VlFunctions;
using host::VlProgId;
using host::VlValuePtr;

// One use of the bridge: made, used for a few expressions, dropped.
class VLAX {
 public:
  // Class_Initialize: the Visual LISP object of the application of the
  // active drawing of AcadApp and the function collection of its active
  // document.  Throws HostError when there is none (no CAD, a release
  // below 15, an interface object that cannot be had).
  VLAX();
  // Class_Terminate: the collection is released first, then the object.
  ~VLAX();
  VLAX(const VLAX&) = delete;
  VLAX& operator=(const VLAX&) = delete;

  // "read" then "eval" of one expression.  A failure of "read" passes to
  // the caller; a failure of "eval" gives the empty string.
  host::Variant EvalLispExpression(const std::string& lispStatement);

 private:
  std::shared_ptr<VlApplication> app_;
  std::shared_ptr<VlFunctions> functions_;
};

}  // namespace dravik::shell
