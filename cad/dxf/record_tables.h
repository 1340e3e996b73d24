// The tables of a drawing (LAYER, LTYPE, ...) and the attribute table of
// each kind of record, on the same machinery as the entities'
// (entity_attr_table.h).  A record's common part (handle, application
// data, owner) and its first marker, AcDbSymbolTableRecord, are read and
// written alike for every kind; its own part goes through its table.
//
// VPORT, VIEW, UCS and DIMSTYLE records are kept as their tags: only the
// name and the flags are read out of them, and they are written back as
// read, under the markers of the release written.
//
// A new table: its kind here, its name and records in `withTable`; the
// switches on RecordType name every other place.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cad/db/drawing.h"
#include "cad/dxf/entity_attr_table.h"

namespace dravik::cad {

enum class RecordType : std::uint8_t { Vport, Linetype, Layer, TextStyle, View, Ucs, AppId, DimStyle, BlockRecord };

/// Every table, in the order a file has them.
inline constexpr RecordType kRecordTypes[] = {
    RecordType::Vport, RecordType::Linetype, RecordType::Layer,    RecordType::TextStyle,   RecordType::View,
    RecordType::Ucs,   RecordType::AppId,    RecordType::DimStyle, RecordType::BlockRecord,
};

/// The table's name in a file ("LAYER"), which is also its records' type.
std::string_view tableName(RecordType t);
/// The table named `name`; none for a table the program does not know.
std::optional<RecordType> recordTypeOf(std::string_view name);
/// Whether the handle of a record is group 105 (DIMSTYLE) rather than 5.
inline bool handleIs105(RecordType t) { return t == RecordType::DimStyle; }

const attrs::Table<Layer>& layerRecordTable();
const attrs::Table<Linetype>& linetypeRecordTable();
const attrs::Table<TextStyle>& textStyleRecordTable();
const attrs::Table<AppId>& appIdRecordTable();
const attrs::Table<BlockDef>& blockRecordTable();
/// The records kept as their tags: every tag, markers too, stays in
/// `extras`; name and flags are read from them as well.
const attrs::Table<TableRecord>& keptRecordTable();

/// The parts every record has, wherever its kind keeps them (a block
/// definition keeps its record's under record...).
struct RecordParts {
  Handle& handle;
  Handle* owner;  // a block's record keeps none
  RawTags& appData;
  XData& xdata;
  RawTags& extras;
};
inline RecordParts partsOf(TableRecord& r) { return {r.handle, &r.owner, r.appData, r.xdata, r.extras}; }
inline RecordParts partsOf(BlockDef& b) {
  return {b.recordHandle, nullptr, b.recordAppData, b.recordXData, b.recordExtras};
}
/// The same parts to write.
struct RecordView {
  Handle handle;
  const RawTags& appData;
  const XData& xdata;
  const RawTags& extras;
};
inline RecordView viewOf(const TableRecord& r) { return {r.handle, r.appData, r.xdata, r.extras}; }
inline RecordView viewOf(const BlockDef& b) { return {b.recordHandle, b.recordAppData, b.recordXData, b.recordExtras}; }

/// Reads a tag of the record's own part through its table; a tag the table
/// does not model is kept under its marker (a marker itself is dropped:
/// the writer writes the release's).
template <class E>
void loadRecordTag(const attrs::Table<E>& table, E& rec, const Tag& t, LoadContext& c);

/// Writes a record of type `t` after its common part: AcDbSymbolTableRecord
/// and the tags kept under it, then its own part through its table (a kept
/// record: its tags), then its extended data.
template <class E>
void saveRecord(RecordType t, const attrs::Table<E>& table, const E& rec, TagWriter& w);
template <>
void saveRecord(RecordType t, const attrs::Table<TableRecord>& table, const TableRecord& rec, TagWriter& w);

/// Calls `f(table, attributeTable)` with the drawing's table of type `t`
/// and the attribute table of its records.
template <class D, class F>
void withTable(D& d, RecordType t, F&& f) {
  switch (t) {
    case RecordType::Vport:
      f(d.vports(), keptRecordTable());
      return;
    case RecordType::Linetype:
      f(d.linetypes(), linetypeRecordTable());
      return;
    case RecordType::Layer:
      f(d.layers(), layerRecordTable());
      return;
    case RecordType::TextStyle:
      f(d.textStyles(), textStyleRecordTable());
      return;
    case RecordType::View:
      f(d.views(), keptRecordTable());
      return;
    case RecordType::Ucs:
      f(d.ucss(), keptRecordTable());
      return;
    case RecordType::AppId:
      f(d.appIds(), appIdRecordTable());
      return;
    case RecordType::DimStyle:
      f(d.dimStyles(), keptRecordTable());
      return;
    case RecordType::BlockRecord:
      f(d.blocks(), blockRecordTable());
      return;
  }
}

}  // namespace dravik::cad
