// The subclass chain of every entity, object and table-record type the
// program writes: the markers after the common part (AcDbEntity of an
// entity, AcDbSymbolTableRecord of a record; an object has none), in the
// order the format has them, and the group codes each marker owns.
//
// The kinds kept as their tags are written from it (writeChained): every
// tag under its marker, read there or, where the file had no marker (R12,
// a writer that left one out), under the marker that owns its code; a tag
// the chain does not know stays next to the tag it followed.  The
// attribute tables of the modelled types follow the same chains (a test
// holds them to it), and the generic table records take their marker from
// here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "cad/db/raw_tags.h"

namespace dravik::cad {

class LoadContext;
class TagWriter;

/// One subclass of a chain: its marker and the codes it owns (the X of a
/// point stands for its Y and Z).
struct SubclassPart {
  std::string_view marker;
  std::span<const std::int16_t> codes;
  int minVersion = 0;  // written without tags only from this release (AC number) on
  bool owns(int code) const;
};

/// The chain of one type (for a DIMENSION, of its kind).
struct SubclassChain {
  std::string_view type;
  std::span<const SubclassPart> parts;
  /// The part named `marker` (compared without case); -1 when none.
  int find(std::string_view marker) const;
};

/// The chain of a type written with the tags `tags` (a DIMENSION's kind is
/// its 70); nullptr for a type the table does not know.
const SubclassChain* subclassChain(std::string_view type, const RawTags& tags = {});
/// The chain of a type by name alone (DIMENSION: the rotated kind).
const SubclassChain* subclassChainOf(std::string_view type);

/// Mends a kept kind's integer tag whose value lies outside the values its
/// code may take (an MTEXT's attachment point 1 to 9 ...), reporting it;
/// `line`: where it was read.
void mendToRange(std::string_view type, RawTag& t, LoadContext& c, long line);

/// The marker of part `part` of a type's chain ("LINE": "AcDbLine"): the
/// attribute tables take their markers from here, so that each is spelled
/// once.
std::string_view subclassMarker(std::string_view type, std::size_t part = 0);

/// The common part of every entity: AcDbEntity and every code it owns.
const SubclassPart& entityCommonPart();

/// Whether a tag of `code` read under `marker` of an entity of `type`
/// belongs to the common part (a layer after the type's marker, as some
/// writers put it) rather than to the type: when the common part owns
/// the code and the type's part named `marker` does not (a HATCH's 92
/// opens a boundary path); under a marker the type's chain does not
/// name, when none of its parts owns the code; never for a type without a
/// chain, whose own parts may give any code a meaning.
bool isCommonTagAfterMarker(std::string_view type, std::string_view marker, int code);

/// Writes the tags of a kept kind after its common part's marker: those
/// read under `common` (or, without a marker, of a code it owns before the
/// kind's own) first, then the rest under the chain's markers, in chain
/// order (see the file's comment); without a chain, as they are.
void writeChained(TagWriter& w, std::string_view type, const RawTags& tags, const SubclassPart* common = nullptr);

}  // namespace dravik::cad
