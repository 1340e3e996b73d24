// What names the records of a drawing's tables: the one place that knows
// which member, tag or header variable of which kind of object names a
// layer, linetype, text style, dimension style, block, application or UCS.
// The purge asks it what it may remove (NamedRecords); the reader makes what
// names a record renamed on reading follow it (VisitEntityNames).
//
// A record is named by its name (an entity's layer, an MTEXT's style, a
// dimension's block, $CLAYER) or by a pointer to its handle (a dimension
// style's text style and arrow blocks, a complex linetype's text style, a
// viewport's frozen layers, a dimension's overrides in its extended data).
// A soft pointer 330 is no use of what it points to: it names an owner, a
// reactor or an entity (every entity of a block points to the block so, and
// a layer's own extension dictionary to the layer).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "cad/db/drawing.h"
#include "cad/db/entities.h"

namespace dravik::cad {

enum class RecordKind : std::uint8_t { Layer, Linetype, TextStyle, DimStyle, Block, AppId, Ucs };
inline constexpr int kRecordKinds = 7;

/// The header variables that name a current or default record, with the
/// group code of their value.
struct HeaderName {
  std::string_view var;
  RecordKind kind;
  int code;
};
inline constexpr HeaderName kHeaderNames[] = {
    {"$CLAYER", RecordKind::Layer, 8},       {"$CELTYPE", RecordKind::Linetype, 6},
    {"$DIMLTYPE", RecordKind::Linetype, 6},  {"$DIMLTEX1", RecordKind::Linetype, 6},
    {"$DIMLTEX2", RecordKind::Linetype, 6},  {"$TEXTSTYLE", RecordKind::TextStyle, 7},
    {"$DIMTXSTY", RecordKind::TextStyle, 7}, {"$DIMSTYLE", RecordKind::DimStyle, 2},
    {"$DIMBLK", RecordKind::Block, 1},       {"$DIMBLK1", RecordKind::Block, 1},
    {"$DIMBLK2", RecordKind::Block, 1},      {"$DIMLDRBLK", RecordKind::Block, 1},
    {"$UCSNAME", RecordKind::Ucs, 2},
};

/// Whether a tag of that code points to what is in use: any handle code
/// but 330 and a record's own 105.
bool IsUsePointer(int code);
/// What a tag an entity of `type` keeps names by its text (its kind, true),
/// or false.  A layer or linetype among the kept tags is one the common
/// part did not take (a vertex's, a SEQEND's own).
bool KeptTagNames(std::string_view type, int code, RecordKind& kind);

/// Visits every name and pointer one entity holds: its own, its
/// attributes', vertices' and closing SEQEND's, and those of the entities
/// kept after it.  The visitor has
///   name(RecordKind, Name&)          a member naming a record
///   text(RecordKind, std::string&)   a kept tag's text naming a record
///   pointer(Handle)                  a kept tag pointing to what it uses
///   xdata(XData&)                    extended data (it names applications,
///                                    and points by 1005)
/// each taking const references for a const entity.
template <class E, class V>
void VisitEntityNames(E& e, V& visit) {
  constexpr bool kConst = std::is_const_v<E>;
  using Ent = std::conditional_t<kConst, const Entity, Entity>;
  auto kept = [&](auto& tags, std::string_view type) {
    for (auto& t : tags) {
      RecordKind kind = RecordKind::Layer;
      if (IsUsePointer(t.code)) {
        if (Handle h = handleFromHex(t.value)) visit.pointer(h);
      } else if (KeptTagNames(type, t.code, kind)) {
        visit.text(kind, t.value);
      }
    }
  };
  const std::string_view type = e.dxfType();
  visit.name(RecordKind::Layer, e.layer);
  visit.name(RecordKind::Linetype, e.linetype);
  kept(e.extras, type);
  kept(e.appData, type);
  visit.xdata(e.xdata);
  switch (e.type()) {
    case EntityType::Line:
    case EntityType::LwPolyline:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Point:
    case EntityType::Solid:
    case EntityType::Image:
    case EntityType::Wipeout:
    case EntityType::Region:
      break;
    case EntityType::Hatch:
      kept(static_cast<std::conditional_t<kConst, const Hatch, Hatch>&>(e).rawBody, type);
      break;
    case EntityType::Text:
    case EntityType::Attrib:
      visit.name(RecordKind::TextStyle, static_cast<std::conditional_t<kConst, const Text, Text>&>(e).style);
      break;
    case EntityType::Insert: {
      auto& ins = static_cast<std::conditional_t<kConst, const Insert, Insert>&>(e);
      visit.name(RecordKind::Block, ins.blockName);
      for (const auto& a : ins.attribs) VisitEntityNames(static_cast<Ent&>(*a), visit);
      visit.name(RecordKind::Layer, ins.seqendLayer);
      kept(ins.seqendExtras, "SEQEND");
      break;
    }
    case EntityType::Polyline: {
      auto& p = static_cast<std::conditional_t<kConst, const Polyline, Polyline>&>(e);
      for (auto& v : p.vertices) {
        visit.name(RecordKind::Layer, v.layer);
        kept(v.extras, "VERTEX");
        visit.xdata(v.xdata);
      }
      visit.name(RecordKind::Layer, p.seqendLayer);
      kept(p.seqendExtras, "SEQEND");
      break;
    }
    case EntityType::Other: {
      auto& r = static_cast<std::conditional_t<kConst, const RawEntity, RawEntity>&>(e);
      kept(r.tags, type);
      for (const auto& f : r.followers) VisitEntityNames(static_cast<Ent&>(*f), visit);
      break;
    }
  }
}

/// The records a drawing names, gathered in one pass over it: the live
/// entities of model space, paper space and every block definition (also
/// of a block nothing inserts), the blocks' own, the table records', the
/// objects' and the header's.
class NamedRecords {
 public:
  explicit NamedRecords(const Drawing& d);
  /// Whether anything names the record (of a table of that kind).
  bool named(RecordKind kind, const TableRecord& rec) const;
  bool named(const BlockDef& b) const;

 private:
  class Gatherer;
  bool namedByName(RecordKind kind, std::string_view name) const;
  std::unordered_set<std::string> names_[kRecordKinds];  // upper case
  std::unordered_set<Handle, HandleHash> pointers_;
};

}  // namespace dravik::cad
