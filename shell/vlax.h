// The Visual LISP bridge: LISP expressions evaluated inside the active
// drawing through the Visual LISP automation object the CAD hands out
// ("VL.Application.16", or "VL.Application.1" for release 15).
//
// The Visual LISP objects are reached late-bound in the CAD this stands in
// for; here they are the small interfaces below, which our CAD implements
// (cad/lisp_vl.h) and the program installs with SetInterfaceObjectSource.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/host/automation.h"

namespace dravik::shell {

// A LISP value handed out by the bridge (the result of "read" or "eval").
class VlValue {
 public:
  virtual ~VlValue() = default;
  // Numbers as numbers, strings as text, anything else in printed form.
  virtual host::Variant AsVariant() const = 0;
};
using VlValuePtr = std::shared_ptr<const VlValue>;
using VlArgument = std::variant<std::string, VlValuePtr>;

// A LISP function of the document; funcall throws host::HostError when the
// call fails.
class VlFunction {
 public:
  virtual ~VlFunction() = default;
  virtual VlValuePtr funcall(const std::vector<VlArgument>& args) = 0;
};
class VlFunctions {
 public:
  virtual ~VlFunctions() = default;
  virtual std::shared_ptr<VlFunction> Item(const std::string& name) = 0;
};
class VlDocument {
 public:
  virtual ~VlDocument() = default;
  virtual std::shared_ptr<VlFunctions> Functions() = 0;
};
class VlApplication {
 public:
  virtual ~VlApplication() = default;
  virtual std::shared_ptr<VlDocument> ActiveDocument() = 0;
};

// The CAD application's GetInterfaceObject for the Visual LISP objects.
using InterfaceObjectSource =
    std::function<std::shared_ptr<VlApplication>(const host::ApplicationPtr& app, const std::string& progId)>;
void SetInterfaceObjectSource(InterfaceObjectSource source);
// Throws HostError(kNoApplication) when the object cannot be had.
std::shared_ptr<VlApplication> GetInterfaceObject(const host::ApplicationPtr& app, const std::string& progId);

// The major release in a version text: its first two characters read as a
// number the lenient way ("16.2s (LMS Tech)" gives 16, "9.0" gives 9).
inline int MajorRelease(const std::string& version) {
  int n = 0;
  for (char c : version.substr(0, 2)) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}
// "VL.Application.1" for release 15, "VL.Application.16" from 16 on, ""
// below 15 (no bridge).
inline std::string VlProgId(int release) {
  if (release == 15) return "VL.Application.1";
  if (release >= 16) return "VL.Application.16";
  return {};
}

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
