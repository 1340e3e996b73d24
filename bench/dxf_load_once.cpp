// Loads one drawing and ends: the process whose whole time and peak memory
// the load benchmark compares with another DXF reader's.  Prints the
// entity count, so the caller can see that the file was read.
#include <cstdio>
#include <exception>

#include "cad/drawing.h"
#include "cad/dxf_io.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dxf_load_once FILE.dxf\n");
        return 2;
    }
    try {
        std::unique_ptr<dravik::cad::Drawing> d = dravik::cad::readDxfFile(argv[1]);
        std::printf("%zu\n", d->modelSpace().size());
        std::fflush(stdout);
        // The process ends here; freeing the drawing first would only add
        // time that no user of a loaded drawing spends before working.
        std::_Exit(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
