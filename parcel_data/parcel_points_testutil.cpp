/*
 * Implements the fixture helpers that draw polylines and read back written files and viewer
 * output.
 */
#include "parcel_data/parcel_points_testutil.h"

#include "platform/text_file.h"

namespace dravik::parcel_data::testing {

host::EntityPtr ParcelPointsTest::Lw(const std::vector<double>& xy, bool closed) {
  auto e = ms->AddLightWeightPolyline(xy);
  // The flag closes the outline without repeating the first vertex.
  if (closed) e->SetClosed(true);
  return e;
}

std::optional<std::vector<std::string>> ParcelPointsTest::Lines(const std::string& windowsPath) const {
  return platform::ReadTextLines(ui.Native(windowsPath));
}

std::vector<std::string> ParcelPointsTest::Shown() const {
  std::vector<std::string> out;
  // Keeps only lines starting with the ten-character prefix "[Notepad] " and cuts it off.
  for (const auto& line : ui.transcript.Lines())
    if (line.rfind("[Notepad] ", 0) == 0) out.push_back(line.substr(10));
  return out;
}

}  // namespace dravik::parcel_data::testing
