// The polyline checks' tests run on the shared CAD session; the connect
// step's boxes (a missing CAD) are kept apart in connectBoxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testsupport/cad_session.h"

namespace dravik::mapcheck {

class PolyCheckTest : public testsupport::SessionTestWith<{.recordConnectBoxes = true}> {
 protected:
  // Runs a check on the selected entities; returns the flags it drew, each
  // as its vertex list (every flag an entity of the kind named).
  std::vector<std::vector<double>> FlagsDrawn(const host::Entities& selected, const std::function<void()>& check,
                                              const std::string& flagKind) {
    WillSelect(selected);
    const int before = ms->Count();
    check();
    std::vector<std::vector<double>> flags;
    for (const auto& e : AddedSince(before)) {
      EXPECT_EQ(e->ObjectName(), flagKind);
      flags.push_back(e->Coordinates());
    }
    return flags;
  }
};

}  // namespace dravik::mapcheck
