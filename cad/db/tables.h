// Symbol tables (layers, linetypes, text styles, registered applications,
// and the tables kept verbatim: VPORT, VIEW, UCS, DIMSTYLE), block
// definitions, groups and image definitions.
//
// Symbol names compare without regard to ASCII case (AutoCAD's rule); the
// spelling first given is kept.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cad/db/entity.h"
#include "cad/db/types.h"
#include "cad/db/xdata.h"

namespace dravik::cad {

/// What every table record has.  `extras` keeps the tags of the record that
/// are not modelled (for VPORT, VIEW, UCS, DIMSTYLE: all of them after the
/// name and flags), written back after the modelled ones.
struct TableRecord {
  Handle handle = 0;
  Handle owner = 0;
  Name name;
  std::int16_t flags = 0;  // 70
  XData xdata;
  RawTags appData;
  RawTags extras;
  virtual ~TableRecord() = default;
};

struct Layer : TableRecord {
  std::int16_t color = 7;                        // 62, always positive here (ACI 1..255)
  bool off = false;                              // written as a negative colour
  std::int32_t trueColor = -1;                   // 420
  Name linetype{"Continuous"};                   // 6
  std::int16_t lineweight = kLineweightDefault;  // 370
  bool plot = true;                              // 290
  Handle plotStyle = 0;                          // 390
  Handle material = 0;                           // 347

  bool frozen() const { return flags & 1; }
  void setFrozen(bool f) { flags = f ? (flags | 1) : (flags & ~1); }
  bool locked() const { return flags & 4; }
  void setLocked(bool l) { flags = l ? (flags | 4) : (flags & ~4); }
};

struct Linetype : TableRecord {
  std::string description;     // 3
  double patternLength = 0;    // 40
  std::vector<double> dashes;  // 49 (simple dashes; complex elements kept in `pattern`)
  RawTags pattern;             // 72, 73, 40, 49, 74, ... verbatim as read
};

struct TextStyle : TableRecord {
  double fixedHeight = 0;       // 40
  double widthFactor = 1;       // 41
  double oblique = 0;           // 50, degrees
  std::int16_t generation = 0;  // 71
  double lastHeight = 2.5;      // 42
  std::string font = "txt";     // 3
  std::string bigFont;          // 4
};

struct AppId : TableRecord {};

/// A table: records in file order, looked up by name without regard to
/// case.
template <class T>
class SymbolTable {
 public:
  explicit SymbolTable(std::string dxfName) : dxfName_(std::move(dxfName)) {}
  SymbolTable(SymbolTable&&) = default;
  SymbolTable& operator=(SymbolTable&&) = default;

  const std::string& dxfName() const { return dxfName_; }
  std::size_t size() const { return records_.size(); }
  T* find(std::string_view name) const {
    auto it = index_.find(upperAscii(name));
    return it == index_.end() ? nullptr : it->second;
  }
  /// The same for a name an entity carries; remembered, since selections
  /// look up the layer of every candidate.
  T* findName(const Name& name) const {
    auto memo = byName_.find(&name.str());
    if (memo != byName_.end()) return memo->second;
    T* rec = find(std::string_view(name));
    byName_.emplace(&name.str(), rec);
    return rec;
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  /// Adds a record; returns the existing one (unchanged) when the name is
  /// taken.  The drawing gives records without a handle their own.
  T& add(std::unique_ptr<T> rec) {
    if (T* old = find(rec->name)) return *old;
    T* p = rec.get();
    index_.emplace(upperAscii(rec->name), p);
    byName_.clear();
    records_.push_back(std::move(rec));
    return *p;
  }
  bool remove(std::string_view name) {
    auto it = index_.find(upperAscii(name));
    if (it == index_.end()) return false;
    T* p = it->second;
    index_.erase(it);
    byName_.clear();
    std::erase_if(records_, [p](const std::unique_ptr<T>& r) { return r.get() == p; });
    return true;
  }
  /// Renames keeping the record; false when the new name is taken by
  /// another record.
  bool rename(T& rec, std::string_view newName) {
    T* other = find(newName);
    if (other && other != &rec) return false;
    index_.erase(upperAscii(rec.name));
    byName_.clear();
    rec.name = Name(newName);
    index_.emplace(upperAscii(rec.name), &rec);
    return true;
  }
  const std::vector<std::unique_ptr<T>>& records() const { return records_; }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }

  /// The TABLE entry itself.
  Handle handle = 0;
  RawTags headExtras;  // tags of the table head after the record count

 private:
  std::string dxfName_;
  std::vector<std::unique_ptr<T>> records_;
  std::unordered_map<std::string, T*> index_;
  mutable std::unordered_map<const std::string*, T*> byName_;  // interned name -> record
};

/// A block definition: the BLOCK_RECORD, the BLOCK and ENDBLK entities and
/// the entities between them.  Model space and paper space are blocks too
/// (their entities of the ENTITIES section live in the drawing's lists).
class BlockDef {
 public:
  Name name;
  Point3 base;                  // 10
  std::int16_t blockFlags = 0;  // 70 of BLOCK: 1 anonymous, 2 attributes, 4 xref ...
  std::string xrefPath;         // 1
  std::string description;      // 4
  Name layer{"0"};              // layer of the BLOCK entity
  Handle blockHandle = 0;       // BLOCK
  Handle endHandle = 0;         // ENDBLK
  Handle recordHandle = 0;      // BLOCK_RECORD
  RawTags blockExtras, endExtras;
  XData blockXData;
  RawTags blockAppData;
  // BLOCK_RECORD
  std::int16_t insertUnits = 0;  // 70
  bool explodable = true;        // 280
  bool scalable = true;          // 281
  Handle layout = 0;             // 340
  XData recordXData;
  RawTags recordAppData;
  RawTags recordExtras;

  std::vector<std::unique_ptr<Entity>> entities;

  bool isModelSpace() const { return name.sameNoCase("*Model_Space"); }
  bool isPaperSpace() const;  // *Paper_Space, *Paper_Space0, ...
  bool isLayout() const { return isModelSpace() || isPaperSpace(); }
};

class BlockTable {
 public:
  BlockDef* find(std::string_view name) const;
  BlockDef& add(std::unique_ptr<BlockDef> b);
  bool remove(std::string_view name);
  std::size_t size() const { return blocks_.size(); }
  const std::vector<std::unique_ptr<BlockDef>>& records() const { return blocks_; }
  auto begin() const { return blocks_.begin(); }
  auto end() const { return blocks_.end(); }

  Handle handle = 0;  // the BLOCK_RECORD table
  RawTags headExtras;

 private:
  std::vector<std::unique_ptr<BlockDef>> blocks_;
  std::unordered_map<std::string, BlockDef*> index_;
};

/// A named group (GROUP object in the ACAD_GROUP dictionary).
struct Group {
  Name name;
  Handle handle = 0;
  std::string description;       // 300
  bool unnamed = false;          // 70
  bool selectable = true;        // 71
  std::vector<Handle> entities;  // 340
  RawTags appData;
  XData xdata;
};

/// An image definition (IMAGEDEF object in the ACAD_IMAGE_DICT dictionary).
struct ImageDef {
  Handle handle = 0;
  Name name;                         // its key in ACAD_IMAGE_DICT
  std::string fileName;              // 1
  Point2 sizePixels;                 // 10/20
  Point2 pixelSize{1, 1};            // 11/21, drawing units of one pixel
  bool loaded = true;                // 280
  std::int16_t resolutionUnits = 0;  // 281
  std::int32_t classVersion = 0;     // 90
  RawTags appData;                   // reactors
};

/// An object of the OBJECTS section kept verbatim: every tag after (0, type).
struct DxfObject {
  std::string type;
  Handle handle = 0;
  Handle owner = 0;
  RawTags tags;
};

}  // namespace dravik::cad
