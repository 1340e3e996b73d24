// The Visual LISP interface objects of our CAD: "VL.Application.16" (and
// "VL.Application.1" when the session reports release 15), whose active
// document's functions "read" and "eval" run the drawing's LISP evaluator.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "cad/db/doc_state.h"
#include "shell/host/visual_lisp.h"

namespace dravik::cad {

// The interface object GetInterfaceObject gives for `progId` in a session
// that reports `version`; nullptr for a progId that release does not offer.
// `activeDocument` gives the drawing its functions run in, asked at each
// ActiveDocument; it raises when the session has ended or has no drawing.
std::shared_ptr<host::VlApplication> VlInterfaceObject(const std::string& version, const std::string& progId,
                                                       std::function<DocStatePtr()> activeDocument);

}  // namespace dravik::cad
