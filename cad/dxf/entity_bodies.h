// The entity parts written by code of their own rather than by an
// attribute table: HATCH, REGION, the kinds kept as their tags, and the
// vertices of a POLYLINE.
#pragma once

#include <vector>

#include "cad/db/entities.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

/// Reads the AcDbHatch tags in order; lenient reading keeps a hatch it
/// cannot understand as its tags (Hatch::unparsed).
void loadHatchBody(Hatch& h, RawTags tags, std::vector<long> lines, LoadContext& ctx);
void writeHatchBody(TagWriter& w, const Hatch& h);

/// The tags of a kind the database does not model under the markers of
/// its subclass chain (cad/dxf/subclass_table.h).
void writeRawEntityBody(TagWriter& w, const RawEntity& e);

/// VERTEX entities of a POLYLINE and its SEQEND.
void writeVertices(TagWriter& w, const Polyline& p);

/// The outline of a region made by this database, as our own xdata record
/// (other readers ignore it; we read it back in takeRegionOutline).
void writeEntityOutline(TagWriter& w, const Entity& e);
bool regionNeedsOutline(const Entity& e);
void takeRegionOutline(Region& r);
extern const char* const kRegionXDataApp;

}  // namespace dravik::cad
