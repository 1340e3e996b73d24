// Shared pieces of entity reading and writing used by the entity classes
// and the drawing reader and writer.
#pragma once

#include <string_view>

#include "cad/dxf/dxf_tags.h"
#include "cad/db/entity.h"

namespace dravik::cad {

/// Writes one entity: (0, type), handle, application data, owner, the
/// common AcDbEntity part, the entity's own part, its xdata, then what
/// follows it (vertices, attributes, SEQEND).
void writeEntity(TagWriter& w, const Entity& e, Handle owner);
/// Writes the kept extras of one subclass.
void writeExtrasOf(TagWriter& w, const RawTags& extras, std::string_view subclass);
/// Writes a SEQEND owned by `owner`.
void writeSeqend(TagWriter& w, Handle handle, Handle owner, const Name& layer, const RawTags& extras);
/// A handle for an object that has none yet (the writer's spare range).
Handle spareHandle(TagWriter& w);

}  // namespace dravik::cad
