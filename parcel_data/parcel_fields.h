// The attribute editor's layer groups and their field tables.
//
// A parcel of the land-administration layers keeps an attribute record whose
// fields depend on its layer group.  Seven groups, each with a fixed table
// of rows in record order; a row text is "code,caption,flag", taken apart
// only by splitting at commas and trimming (code: the attribute's code, read
// by nothing; caption: the text of the row's label; flag: "0" makes the row
// read-only, any other text leaves it editable).
//
// Row r of a table is shown by label r and box r + 2 of the editor, and its
// value is record item r + 2: box, item and the number a user types to
// label parcels by a field are one number.
//
// The four groups 地籍, 统征, 批次 and 供地 have a base layer "1" + name and
// an update layer "1" + name + "_1" (the one a saved parcel goes to); 征地,
// 留用地 and 五边地 have one layer of their own name.  The record size S is
// the highest item index of a record (S + 1 items): n + 8 for the first four
// groups, 26 for the last three, whose records carry spare field items.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::parcel_data {

// The groups in the order of the editor's options Option1(0) to Option1(6).
enum class ParcelLayerGroup : int {
  Cadastre = 0,        // 地籍
  UnifiedAcquisition,  // 统征
  Batch,               // 批次
  LandSupply,          // 供地
  Acquisition,         // 征地
  Reserved,            // 留用地
  Edge,                // 五边地
};
inline constexpr int kGroupCount = 7;

// The editor's boxes: field boxes 2 to 52 (at most 51 rows), the notes box 53.
inline constexpr int kFirstFieldBox = 2;
inline constexpr int kLastFieldBox = 52;
inline constexpr int kNotesBox = 53;
inline constexpr int kMaxRows = kLastFieldBox - kFirstFieldBox + 1;

// One row text of a field table, exactly as the program holds it.
using ParcelFieldTable = std::vector<const char*>;

struct ParcelLayerGroupInfo {
  const char* name;                 // the option's caption: "地籍"
  std::vector<const char*> layers;  // layers recognised when loading
  const char* saveLayer;            // where a saved parcel goes
  int recordSize;                   // S: the highest item index
  const ParcelFieldTable* table;
};

const ParcelLayerGroupInfo& GroupInfo(ParcelLayerGroup group);

// The group of a parcel's layer: the name with its blanks removed equals one
// of a group's layer names exactly (whole string, case-sensitive); groups
// tried in order.  nullopt for a layer of no group.
std::optional<ParcelLayerGroup> GroupOfLayer(std::string_view layer);

const ParcelFieldTable& FieldTable(ParcelLayerGroup group);
int RecordSize(ParcelLayerGroup group);
const char* SaveLayer(ParcelLayerGroup group);

// The caption of a row text (its second field); "" when it has none.
std::string RowCaption(std::string_view row);
// Whether a row is read-only: its third field, trimmed, is exactly "0"
// (text, not number: "00" or the letter "O" leave the row editable).
bool RowReadOnly(std::string_view row);

// The legend of the editor's update layers.
inline constexpr const char* kUpdateLayerLegend = "XX_1图层代表更新或增加的数据";

}  // namespace dravik::parcel_data
