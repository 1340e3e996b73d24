// The Visual LISP objects of the automation interface: the application
// object the CAD hands out under "VL.Application.16" ("VL.Application.1" for
// release 15), its active document and that document's LISP functions,
// called late-bound by name ("read", "eval").
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/host/value_types.h"

namespace dravik::host {

// A LISP value handed out by the bridge (the result of "read" or "eval").
class VlValue {
 public:
  virtual ~VlValue() = default;
  // Numbers as numbers, strings as text, anything else in printed form.
  virtual Variant AsVariant() const = 0;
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

}  // namespace dravik::host
