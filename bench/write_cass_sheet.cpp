// Writes the CASS-style sheet of the drawing benchmarks to a DXF file:
//   write_cass_sheet FILE.dxf [SCALE]
// A process of its own, so that the benchmark that measures other
// processes' memory never holds the drawing itself.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/cass_sheet.h"
#include "cad/dxf/dxf_io.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: write_cass_sheet FILE.dxf [SCALE]\n");
    return 2;
  }
  try {
    const double scale = argc == 3 ? std::atof(argv[2]) : 1.0;
    dravik::cad::writeDxfFile(*dravik::bench::makeCassDrawing(scale), argv[1]);
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
