// Reading and writing entities: shared by the drawing reader and writer.
// Each modelled type is read and written by its attribute table
// (cad/dxf/entity_tables.cpp); kinds the database does not model keep their tags.
#pragma once

#include <string_view>
#include <vector>

#include "cad/db/entity.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

/// Reads the tags of one entity's own part (after its common part), then
/// derives what the entity keeps from them (done()).
class EntityBodyLoader {
 public:
  explicit EntityBodyLoader(Entity& e) : e_(e) {}
  /// Takes one tag.  `commonPart`: the tag stands in the common
  /// (AcDbEntity) part, where a writer that left out the type's own
  /// marker puts the type's tags.  False when the type does not model
  /// the tag: the caller keeps it in the entity's extras.
  bool take(const Tag& t, LoadContext& c, bool commonPart);
  /// After the last tag.
  void done(LoadContext& c);

 private:
  Entity& e_;
  RawTags pending_;  // HATCH: its tags, read in order at the end
  std::vector<long> lines_;
};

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
/// The tags of the common (AcDbEntity) part the table of the common part
/// reads; false for others.
bool loadCommonTag(Entity& e, const Tag& t, LoadContext& c);

}  // namespace dravik::cad
