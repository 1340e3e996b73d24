// The Visual LISP interface objects of our CAD: "VL.Application.16" (and
// "VL.Application.1" when the session reports release 15), whose active
// document's functions "read" and "eval" run the drawing's LISP evaluator.
#pragma once

#include <memory>
#include <string>

#include "shell/host/automation.h"
#include "shell/host/visual_lisp.h"

namespace dravik::cad {

// GetInterfaceObject of a CadSession; nullptr for any other application,
// a progId it does not offer, or a session that has ended.
std::shared_ptr<host::VlApplication> VlInterfaceObject(const host::ApplicationPtr& app, const std::string& progId);

}  // namespace dravik::cad
