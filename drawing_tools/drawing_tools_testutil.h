// The drawing tools' tests run on the shared CAD session; some tools read
// drawing files and the file-dialog switch.
#pragma once

#include <string>

#include "testsupport/cad_session.h"

namespace dravik::drawing_tools {

class DrawingToolsTest : public testsupport::CadSessionTest {
 protected:
  using CadSessionTest::WriteDrawing;
  // A drawing file holding one line from (x1, y1) to (x2, y2).
  void WriteDrawing(const std::string& windowsPath, double x1, double y1, double x2, double y2) {
    WriteDrawing(windowsPath, [=](const host::BlockPtr& space) { space->AddLine({x1, y1, 0}, {x2, y2, 0}); });
  }
  int Filedia() const { return static_cast<int>(host::VarToDouble(doc->GetVariable("filedia"))); }
};

}  // namespace dravik::drawing_tools
