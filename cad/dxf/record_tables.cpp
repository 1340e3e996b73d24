// The attribute tables of the table records (see record_tables.h).
#include "cad/dxf/record_tables.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "cad/dxf/dxf_entity_io.h"
#include "cad/dxf/dxf_loader.h"
#include "cad/dxf/subclass_table.h"

namespace dravik::cad {

using attrs::Emit;
using attrs::Table;

// There is no default label, so a value outside the listed enumerators leaves the switch and gives
// an empty view. recordTypeOf and the kept-record saveRecord both build on these names, so each
// string has to match the table name as files spell it.
std::string_view tableName(RecordType t) {
  switch (t) {
    case RecordType::Vport:
      return "VPORT";
    case RecordType::Linetype:
      return "LTYPE";
    case RecordType::Layer:
      return "LAYER";
    case RecordType::TextStyle:
      return "STYLE";
    case RecordType::View:
      return "VIEW";
    case RecordType::Ucs:
      return "UCS";
    case RecordType::AppId:
      return "APPID";
    case RecordType::DimStyle:
      return "DIMSTYLE";
    case RecordType::BlockRecord:
      return "BLOCK_RECORD";
  }
  return {};
}

// Inverts tableName by trying each entry of kRecordTypes, so a type absent from that list is not
// found even if tableName knows it. The comparison is exact: "LAYER" gives Layer, "layer" gives
// nullopt.
std::optional<RecordType> recordTypeOf(std::string_view name) {
  for (RecordType t : kRecordTypes)
    if (tableName(t) == name) return t;
  return std::nullopt;
}

// The table is a function-local static: it is built at the first call, and every later call
// returns the same object.
const Table<Layer>& layerRecordTable() {
  using F = attrs::Fields<Layer>;
  using A = F::A;
  const std::string_view S = subclassMarker("LAYER");
  static const Table<Layer> t({
      F::name<&Layer::name>(S, 2),
      F::integer<&Layer::flags>(S, 70, 0, Emit::Always),
      // an off layer has its colour negative
      F::custom(
          S, 62,
          [](Layer& r, const Tag& g, LoadContext& c) {
            int colour = c.color(g, -255, 255, 7, " 7 号色");
            // The sign carries the off state and the magnitude the colour: -3 loads as off with
            // colour 3. Saving raises an off layer's colour to at least 1 before negating it,
            // because a colour of 0 has no negative and would read back as on.
            r.off = colour < 0;
            r.color = static_cast<std::int16_t>(colour < 0 ? -colour : colour);
          },
          [](const Layer& r, TagWriter& w, const A&) { w.writeInt(62, r.off ? -std::max<int>(1, r.color) : r.color); }),
      F::custom(
          S, 420, [](Layer& r, const Tag& g, LoadContext& c) { r.trueColor = c.integer(g); },
          [](const Layer& r, TagWriter& w, const A&) {
            // Zero is a real colour value and is written; only a negative trueColor means that the
            // layer has none.
            if (r.trueColor >= 0) w.writeInt(420, r.trueColor);
          }),
      F::name<&Layer::linetype>(S, 6),
      F::flag<&Layer::plot>(S, 290, true),
      F::integer<&Layer::lineweight>(S, 370, 0, Emit::Always),
      F::custom(
          S, 390, [](Layer& r, const Tag& g, LoadContext& c) { r.plotStyle = c.handle(g); },
          [](const Layer& r, TagWriter& w, const A&) {
            if (r.plotStyle) w.writeHandle(390, r.plotStyle);
          }),
      F::custom(
          S, 347, [](Layer& r, const Tag& g, LoadContext& c) { r.material = c.handle(g); },
          [](const Layer& r, TagWriter& w, const A&) {
            if (r.material) w.writeHandle(347, r.material);
          }),
  });
  return t;
}

const Table<Linetype>& linetypeRecordTable() {
  using F = attrs::Fields<Linetype>;
  using A = F::A;
  const std::string_view S = subclassMarker("LTYPE");
  static const Table<Linetype> t({
      F::name<&Linetype::name>(S, 2),
      F::integer<&Linetype::flags>(S, 70, 0, Emit::Always),
      F::text<&Linetype::description>(S, 3),
      // the pattern starts at 72; it is kept as read (complex elements
      // too), or made from the dashes of a linetype made here
      F::custom(
          S, 72, [](Linetype& r, const Tag& g, LoadContext& c) { r.pattern.push_back(c.raw(g)); },
          [](const Linetype& r, TagWriter& w, const A&) {
            // Tags kept from a file win over the parsed fields. On a linetype that was read, a
            // change to dashes or patternLength reaches the file only once pattern is emptied.
            if (!r.pattern.empty()) {
              w.writeRawTags(r.pattern);
              return;
            }
            double len = 0;
            // Gaps are negative, so lengths are summed as magnitudes: dashes 0.5, -0.25, 0 give
            // 0.75. The sum is used only when patternLength is 0.
            for (double x : r.dashes) len += std::fabs(x);
            w.writeInt(72, 65);
            w.writeInt(73, static_cast<std::int64_t>(r.dashes.size()));
            w.writeReal(40, r.patternLength != 0 ? r.patternLength : len);
            for (double x : r.dashes) {
              w.writeReal(49, x);
              w.writeInt(74, 0);
            }
          }),
  });
  return t;
}

const Table<TextStyle>& textStyleRecordTable() {
  using F = attrs::Fields<TextStyle>;
  using A = F::A;
  const std::string_view S = subclassMarker("STYLE");
  static const Table<TextStyle> t({
      // a shape file's record has no name (the reader names it "*shape...")
      F::custom(
          S, 2, [](TextStyle& r, const Tag& g, LoadContext& c) { r.name = c.name(g); },
          [](const TextStyle& r, TagWriter& w, const A&) {
            // Both the flag bit and the "*shape" prefix are required, so an ordinary style whose
            // name merely starts that way keeps its name in the file.
            bool shape = (r.flags & 1) && r.name.str().rfind("*shape", 0) == 0;
            w.writeString(2, shape ? std::string_view() : std::string_view(r.name));
          }),
      F::integer<&TextStyle::flags>(S, 70, 0, Emit::Always),
      F::real<&TextStyle::fixedHeight>(S, 40, 0, Emit::Always),
      F::real<&TextStyle::widthFactor>(S, 41, 1, Emit::Always),
      F::real<&TextStyle::oblique>(S, 50, 0, Emit::Always),
      F::integer<&TextStyle::generation>(S, 71, 0, Emit::Always),
      F::real<&TextStyle::lastHeight>(S, 42, 2.5, Emit::Always),
      F::text<&TextStyle::font>(S, 3),
      F::text<&TextStyle::bigFont>(S, 4),
  });
  return t;
}

const Table<AppId>& appIdRecordTable() {
  using F = attrs::Fields<AppId>;
  const std::string_view S = subclassMarker("APPID");
  static const Table<AppId> t({
      F::name<&AppId::name>(S, 2),
      F::integer<&AppId::flags>(S, 70, 0, Emit::Always),
  });
  return t;
}

const Table<BlockDef>& blockRecordTable() {
  using F = attrs::Fields<BlockDef>;
  const std::string_view S = subclassMarker("BLOCK_RECORD");
  static const Table<BlockDef> t({
      F::name<&BlockDef::name>(S, 2),
      F::handle<&BlockDef::layout>(S, 340),
      attrs::since(1021, F::integer<&BlockDef::insertUnits>(S, 70, 0, Emit::Always)),
      attrs::since(1021, F::flag<&BlockDef::explodable>(S, 280, true, Emit::Always)),
      attrs::since(1021, F::flag<&BlockDef::scalable>(S, 281, true, Emit::Always)),
  });
  return t;
}

// These loaders push the raw tag themselves, because a tag the table accepts never reaches
// pushExtra in loadRecordTag. Code 100 is listed for the same reason: loadRecordTag would
// otherwise drop it.
const Table<TableRecord>& keptRecordTable() {
  using F = attrs::Fields<TableRecord>;
  // every tag stays as read; the name and the flags are read out as well
  auto kept = [](int code, void (*load)(TableRecord&, const Tag&, LoadContext&)) {
    // The save function can be null because the TableRecord form of saveRecord writes from extras
    // and does not consult the table.
    return attrs::readOnly(attrs::loose(F::custom({}, code, load, nullptr)));
  };
  static const Table<TableRecord> t({
      kept(100, [](TableRecord& r, const Tag& g, LoadContext& c) { r.extras.push_back(c.raw(g)); }),
      kept(2,
           [](TableRecord& r, const Tag& g, LoadContext& c) {
             // The name is held twice: r.name is the current one, while the raw tag marks where in
             // the record saveRecord writes it.
             r.name = c.name(g);
             r.extras.push_back(c.raw(g));
           }),
      kept(70,
           [](TableRecord& r, const Tag& g, LoadContext& c) {
             // This is a parsed copy for callers. Saving writes the raw 70 tag from extras, so
             // changing flags alone does not alter the file.
             r.flags = static_cast<std::int16_t>(c.integer(g));
             r.extras.push_back(c.raw(g));
           }),
  });
  return t;
}

namespace {

// Once a linetype's pattern has begun, every tag is the pattern's.
bool continuesRecord(Linetype& r, const Tag& t, LoadContext& c) {
  // The table's loader for 72 puts the first tag in pattern, and from then on this function takes
  // over. A 100 is let through so that a following subclass marker is not swallowed.
  if (r.pattern.empty() || t.code == 100) return false;
  // The total length comes right after 72 and 73, when pattern holds two tags. A 40 further on,
  // after a 49 has been added, belongs to an element and is only kept raw.
  if (t.code == 40 && r.pattern.size() <= 2) r.patternLength = c.real(t);
  if (t.code == 49) r.dashes.push_back(c.real(t));
  r.pattern.push_back(c.raw(t));
  return true;
}
// Overload resolution prefers the plain Linetype function above; other record types land here and
// go straight to their table.
template <class E>
bool continuesRecord(E&, const Tag&, LoadContext&) {
  return false;
}

}  // namespace

template <class E>
void loadRecordTag(const Table<E>& table, E& rec, const Tag& t, LoadContext& c) {
  // The order matters: a linetype pattern under way claims the tag before the table can match its
  // code. A 100 that neither takes is dropped, not stored as an extra.
  if (continuesRecord(rec, t, c) || table.load(rec, t, c) || t.code == 100) return;
  // Filing the tag under the current subclass lets saveRecord write it back behind the same
  // marker.
  pushExtra(partsOf(rec).extras, c.subclass, c.raw(t));
}

// Extras of the common marker must follow it directly, before the table writes the record's own
// fields, and extended data closes the record. The unnamed type is needed only by the TableRecord
// specialization.
template <class E>
void saveRecord(RecordType, const Table<E>& table, const E& rec, TagWriter& w) {
  const RecordView v = viewOf(rec);
  w.writeString(100, "AcDbSymbolTableRecord");
  writeExtrasOf(w, v.extras, "AcDbSymbolTableRecord");
  table.save(rec, w, v.extras);
  w.writeXData(v.xdata);
}

// A kept record: the markers of the release written, in their order,
// whatever the file had (R12 files have none; some writers leave one out).
template <>
void saveRecord(RecordType type, const Table<TableRecord>&, const TableRecord& r, TagWriter& w) {
  // TableRecord serves several tables, so the marker has to come from the type passed in, not from
  // the C++ type.
  const std::string_view marker = subclassMarker(tableName(type));
  w.writeString(100, "AcDbSymbolTableRecord");
  w.writeString(100, marker);
  // Only the first 2 tag is the record's name; later ones are written back unchanged.
  bool named = false;
  for (const RawTag& t : r.extras) {
    if (t.code == 2 && !named) {
      // the name the record has now (a twin renamed, a record renamed)
      w.writeString(2, r.name);
      named = true;
    } else if (t.code != 100 || (!equalsNoCase(t.value, "AcDbSymbolTableRecord") && !equalsNoCase(t.value, marker))) {
      // The two markers already written above are skipped, whatever their letter case, so neither
      // appears twice. A 100 with another value is kept in place.
      w.writeRaw(t);
    }
  }
  w.writeXData(r.xdata);
}

// The template bodies live in this source file, so other files can link only against the
// instantiations listed here. A new record type needs a line in both groups.
template void loadRecordTag(const Table<Layer>&, Layer&, const Tag&, LoadContext&);
template void loadRecordTag(const Table<Linetype>&, Linetype&, const Tag&, LoadContext&);
template void loadRecordTag(const Table<TextStyle>&, TextStyle&, const Tag&, LoadContext&);
template void loadRecordTag(const Table<AppId>&, AppId&, const Tag&, LoadContext&);
template void loadRecordTag(const Table<BlockDef>&, BlockDef&, const Tag&, LoadContext&);
template void loadRecordTag(const Table<TableRecord>&, TableRecord&, const Tag&, LoadContext&);
// TableRecord has no line in this group because its explicit specialization above is already a
// full definition.
template void saveRecord(RecordType, const Table<Layer>&, const Layer&, TagWriter&);
template void saveRecord(RecordType, const Table<Linetype>&, const Linetype&, TagWriter&);
template void saveRecord(RecordType, const Table<TextStyle>&, const TextStyle&, TagWriter&);
template void saveRecord(RecordType, const Table<AppId>&, const AppId&, TagWriter&);
template void saveRecord(RecordType, const Table<BlockDef>&, const BlockDef&, TagWriter&);

}  // namespace dravik::cad
