// ACIS data of REGION entities in DXF: the SAT text kept in group codes 1
// and 3 (each character c other than a space written as 159 - c).
//
// Only what planar regions of straight edges and circular arcs need is
// understood: reading finds the loops of each face from its coedges,
// edges, vertices, straight and ellipse curves; writing produces such a
// model for our own faces (SAT version 7.0, ACIS 700).
#pragma once

#include "cad/dxf_tags.h"
#include "cad/entity_region.h"

namespace dravik::cad {

/// Faces of the region described by `acis` (the AcDbModelerGeometry tags).
/// False when the data is absent, binary (R2013+ keeps it elsewhere) or
/// not understood.
bool facesFromSat(const RawTags& acis, std::vector<RegionFace>& faces, double& elevation);
/// Writes 70 and the encoded SAT lines (1/3) for `faces` at `elevation`.
void writeSatForFaces(TagWriter& w, const std::vector<RegionFace>& faces, double elevation);

/// SAT line encoding of DXF (an involution).
std::string satCode(std::string_view s);

}  // namespace dravik::cad
