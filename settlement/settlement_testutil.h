// The settlement tests run on the shared CAD session (the connect step's
// boxes kept apart in connectBoxes, texts one unit high), with the house
// outlines the house tools walk.
#pragma once

#include <string>

#include "testsupport/cad_session.h"

namespace dravik::settlement {

class SettlementTest : public testsupport::SessionTestWith<{.recordConnectBoxes = true, .textHeight = 1}> {
 protected:
  // A square house of side `side`, its lower-left corner at (dx, dy) from
  // the sheet's corner.
  host::EntityPtr House(const std::string& layer, double dx, double dy, double side = 10, bool closed = true) {
    return Lw(layer, {dx, dy, dx + side, dy, dx + side, dy + side, dx, dy + side}, closed);
  }
  void AddLinetype(const std::string& name) { doc->Linetypes().Load(name, "acad.lin"); }
};

}  // namespace dravik::settlement
