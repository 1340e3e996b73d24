// Loads one drawing and ends: the process whose whole time and peak memory
// the load benchmark compares with another DXF reader's.  Prints the
// entity count and the process's peak resident memory in KiB.  The peak is
// read here: what the parent sees of a child's peak also counts the
// parent's own memory, which the child had before it became this program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "cad/db/drawing.h"
#include "cad/dxf/dxf_io.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_load_once FILE.dxf\n");
    return 2;
  }
  try {
    std::unique_ptr<dravik::cad::Drawing> d = dravik::cad::readDxfFile(argv[1]);
    long peakKb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) peakKb = std::atol(line + 6);
      std::fclose(f);
    }
    std::printf("%zu %ld\n", d->modelSpace().size(), peakKb);
    std::fflush(stdout);
    // The process ends here; freeing the drawing first would only add
    // time that no user of a loaded drawing spends before working.
    std::_Exit(0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
