// ACIS data of REGION entities in DXF: the SAT text kept in group codes 1
// and 3 (each character c other than a space written as 159 - c).
//
// Only what planar regions of straight edges and circular arcs need is
// understood: reading finds the loops of each face from its coedges,
// edges, vertices, straight and circular ellipse curves.  No modeller data
// is written for regions the database makes or changes: their outline is
// kept in their DRAVIK_REGION extended data record instead (dxf_writer.cpp),
// which this database reads back and other programs keep.
#pragma once

#include "cad/db/entity_region.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

/// Faces of the region described by `acis` (the AcDbModelerGeometry tags).
/// False when the data is absent, binary (R2013+ keeps it elsewhere) or
/// not understood.
bool facesFromSat(const RawTags& acis, std::vector<RegionFace>& faces, double& elevation);
/// Writes the modeller part of a region that has no modeller data (the
/// version number 70 only).
void writeSatForFaces(TagWriter& w, const std::vector<RegionFace>& faces, double elevation);

/// SAT line encoding of DXF (an involution).
std::string satCode(std::string_view s);

}  // namespace dravik::cad
