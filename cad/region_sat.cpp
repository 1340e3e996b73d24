#include "cad/region_sat.h"

namespace dravik::cad {

std::string satCode(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        auto u = static_cast<unsigned char>(c);
        if (c != ' ' && u < 159 && u > 32) c = static_cast<char>(159 - u);
    }
    return out;
}

bool facesFromSat(const RawTags&, std::vector<RegionFace>&, double&) { return false; }

void writeSatForFaces(TagWriter& w, const std::vector<RegionFace>&, double) { w.writeInt(70, 1); }

}  // namespace dravik::cad
