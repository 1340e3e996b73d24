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
#include <utility>
#include <vector>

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
    {"$UCSNAME", RecordKind::Ucs, 2},        {"$PUCSNAME", RecordKind::Ucs, 2},
    {"$UCSBASE", RecordKind::Ucs, 2},        {"$PUCSBASE", RecordKind::Ucs, 2},
    {"$UCSORTHOREF", RecordKind::Ucs, 2},    {"$PUCSORTHOREF", RecordKind::Ucs, 2},
};

/// Whether a tag of that code points to what is in use: any handle code
/// but 330 and a record's own 105.
bool IsUsePointer(int code);
/// What a tag an entity of `type` keeps names by its text (its kind, true),
/// or false.  A layer or linetype among the kept tags is one the common
/// part did not take (a vertex's, a SEQEND's own).
bool KeptTagNames(std::string_view type, int code, RecordKind& kind);

/// What a tag of an object or of a table record or block kept as tags (of
/// `type`) names by its text (its kind, true), or false: a layer filter's
/// layers, a table style's text styles, an R12 dimension style's arrow
/// blocks.
bool OtherTagNames(std::string_view type, int code, RecordKind& kind);

/// Visits the names and pointers among kept tags of `type` (the visitor as
/// VisitEntityNames'), `names` telling which tag names what: KeptTagNames
/// for an entity's, OtherTagNames for an object's, a table record's or a
/// block's.
template <class Tags, class V>
void VisitTagNames(Tags& tags, std::string_view type, V& visit,
                   bool (*names)(std::string_view, int, RecordKind&) = OtherTagNames) {
  for (auto& t : tags) {
    RecordKind kind = RecordKind::Layer;
    if (IsUsePointer(t.code)) {
      if (Handle h = handleFromHex(t.value)) visit.pointer(h);
    } else if (names(type, t.code, kind)) {
      visit.text(kind, t.value);
    }
  }
}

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
  auto kept = [&](auto& tags, std::string_view type) { VisitTagNames(tags, type, visit, KeptTagNames); };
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

/// Visits every name and pointer a drawing holds outside its entities: its
/// table records' and blocks' own (a layer's linetype, a block's layer),
/// their kept tags, application data and extended data, its objects' tags,
/// and the header's current and default records and its pointers.  The
/// visitor is VisitEntityNames'.  On a drawing to change, the records are
/// changed through their tables (edit) and a header variable named anew is
/// set anew.
template <class D, class V>
void VisitRecordNames(D& d, V& visit) {
  constexpr bool kConst = std::is_const_v<D>;
  auto kept = [&](auto& tags, std::string_view type) { VisitTagNames(tags, type, visit); };
  auto records = [&](auto& table, std::string_view type, auto own) {
    auto each = [&](auto& rec) {
      own(rec);
      kept(rec.extras, type);
      kept(rec.appData, type);
      visit.xdata(rec.xdata);
    };
    for (const auto* r : table) {
      if constexpr (kConst)
        each(*r);
      else
        each(table.edit(*r));
    }
  };
  auto nothing = [](auto&) {};
  records(d.layers(), "LAYER", [&](auto& l) { visit.name(RecordKind::Linetype, l.linetype); });
  records(d.linetypes(), "LTYPE", [&](auto& t) { kept(t.pattern, "LTYPE"); });  // a complex one's text styles
  records(d.textStyles(), "STYLE", nothing);
  records(d.appIds(), "APPID", nothing);
  records(d.vports(), "VPORT", nothing);
  records(d.views(), "VIEW", nothing);
  records(d.ucss(), "UCS", nothing);
  records(d.dimStyles(), "DIMSTYLE", nothing);
  for (const auto& b : d.blocks()) {
    std::conditional_t<kConst, const BlockDef, BlockDef>& block = *b;
    visit.name(RecordKind::Layer, block.layer);
    kept(block.blockExtras, "BLOCK");
    kept(block.blockAppData, "BLOCK");
    kept(block.endExtras, "ENDBLK");
    visit.xdata(block.blockXData);
    kept(block.recordExtras, "BLOCK_RECORD");
    kept(block.recordAppData, "BLOCK_RECORD");
    visit.xdata(block.recordXData);
  }
  for (auto& o : d.objects()) kept(o.tags, o.type);
  // the header: renamed values are set once the walk is over
  std::vector<std::pair<std::string, RawTag>> renamed;
  for (const HeaderVars::Var& v : d.header().vars()) {
    const HeaderName* named = nullptr;
    for (const HeaderName& h : kHeaderNames)
      if (h.var == v.name) named = &h;
    for (const RawTag& t : v.tags) {
      if (IsUsePointer(t.code)) {
        if (Handle h = handleFromHex(t.value)) visit.pointer(h);
      } else if (named && codeKind(t.code) == CodeKind::String) {
        if constexpr (kConst) {
          visit.text(named->kind, t.value);
        } else {
          std::string value = t.value;
          visit.text(named->kind, value);
          if (value != t.value) renamed.push_back({v.name, {t.code, std::move(value)}});
        }
      }
    }
  }
  if constexpr (!kConst)
    for (auto& [name, t] : renamed) d.header().set(name, t.value, t.code);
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
