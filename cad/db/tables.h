// Symbol tables (layers, linetypes, text styles, registered applications,
// and the tables kept verbatim: VPORT, VIEW, UCS, DIMSTYLE), block
// definitions, groups and image definitions.
//
// Symbol names compare without regard to ASCII case (AutoCAD's rule); the
// spelling first given is kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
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

  /// Gives the layer an ACI colour: a true colour would outweigh it in
  /// every reader, so it goes.
  void setColor(std::int16_t aci) {
    color = aci;
    trueColor = -1;
  }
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

/// Which table a record belongs to, for the undo log's notes.
enum class TableKind : std::uint8_t { Layer, Linetype, TextStyle, AppId, VPort, View, Ucs, DimStyle };

/// Told of every change to a watched drawing's table records before it
/// happens: the undo log keeps what it needs to take the change back (a
/// copy of a record as it was, a record removed).  The tables call it from
/// the one place each kind of change goes through (add, edit, remove), so
/// no command can change a record without its being told.
class TableWatch {
 public:
  virtual ~TableWatch() = default;
  virtual void added(TableKind table, const TableRecord& rec) = 0;
  /// `rec` is about to change in place.
  virtual void changing(TableKind table, const TableRecord& rec) = 0;
  /// `rec` left the table from `place`; the watch may keep it.
  virtual void removed(TableKind table, std::unique_ptr<TableRecord> rec, std::size_t place) = 0;
};

class Drawing;
/// The check of the drawing that holds a table: no reader of the drawing
/// runs while the table changes (Drawing::expectNoReaders).
void ExpectNoReadersOf(const Drawing* d, const char* what);

/// What the undo log asks of a table, whatever its record type.
class UndoableTable {
 public:
  virtual ~UndoableTable() = default;
  /// A copy of one of its records, as it is now.
  virtual std::unique_ptr<TableRecord> copy(const TableRecord& rec) const = 0;
  /// Takes away the record of that handle (one made by the step undone).
  virtual void takeAway(Handle h) = 0;
  /// Puts a record back as `before` has it: the live record of its handle
  /// gets its values (and name), or `before` itself goes back at `place`.
  virtual void putBack(std::unique_ptr<TableRecord> before, std::size_t place) = 0;
};

/// A table: records in file order, looked up by name without regard to
/// case.  Records are read through const access; a record is changed
/// through edit(), which tells the drawing's watch first.
template <class T>
class SymbolTable : public UndoableTable {
 public:
  explicit SymbolTable(std::string dxfName) : dxfName_(std::move(dxfName)) {}
  SymbolTable(SymbolTable&&) = default;
  SymbolTable& operator=(SymbolTable&&) = default;

  const std::string& dxfName() const { return dxfName_; }
  std::size_t size() const { return records_.size(); }
  const T* find(std::string_view name) const {
    auto it = index_.find(upperAscii(name));
    return it == index_.end() ? nullptr : it->second;
  }
  /// The same for a name an entity carries; remembered, since selections
  /// look up the layer of every candidate.
  const T* findName(const Name& name) const {
    auto memo = byName_.find(&name.str());
    if (memo != byName_.end()) return memo->second;
    T* rec = findMutable(std::string_view(name));
    byName_.emplace(&name.str(), rec);
    return rec;
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  /// A record of this table, to be changed: the watch is told first.
  T& edit(const T& rec) {
    ExpectNoReadersOf(owner_, "SymbolTable::edit");
    if (watch_) watch_->changing(kind_, rec);
    return const_cast<T&>(rec);
  }
  /// The record of that name to be changed; nullptr when there is none.
  T* edit(std::string_view name) {
    const T* rec = find(name);
    return rec ? &edit(*rec) : nullptr;
  }
  /// Adds a record; returns the existing one (unchanged) when the name is
  /// taken.  The drawing gives records without a handle their own.
  const T& add(std::unique_ptr<T> rec) {
    if (const T* old = find(rec->name)) return *old;
    ExpectNoReadersOf(owner_, "SymbolTable::add");
    T* p = rec.get();
    index_.emplace(upperAscii(rec->name), p);
    byName_.clear();
    records_.push_back(std::move(rec));
    if (watch_) watch_->added(kind_, *p);
    return *p;
  }
  bool remove(std::string_view name) {
    auto it = index_.find(upperAscii(name));
    if (it == index_.end()) return false;
    ExpectNoReadersOf(owner_, "SymbolTable::remove");
    T* p = it->second;
    index_.erase(it);
    byName_.clear();
    const std::size_t place = placeOf(*p);
    std::unique_ptr<T> gone = std::move(records_[place]);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(place));
    if (watch_) watch_->removed(kind_, std::move(gone), place);
    return true;
  }
  /// Renames keeping the record; false when the new name is taken by
  /// another record.
  bool rename(const T& rec, std::string_view newName) {
    const T* other = find(newName);
    if (other && other != &rec) return false;
    T& r = edit(rec);
    index_.erase(upperAscii(r.name));
    byName_.clear();
    r.name = Name(newName);
    index_.emplace(upperAscii(r.name), &r);
    return true;
  }
  /// The records in file order, read only.
  class Records {
   public:
    using Items = std::vector<std::unique_ptr<T>>;
    class iterator {
     public:
      using value_type = const T*;
      using difference_type = std::ptrdiff_t;
      using reference = const T*;
      using pointer = const T* const*;
      using iterator_category = std::forward_iterator_tag;
      iterator() = default;
      explicit iterator(typename Items::const_iterator it) : it_(it) {}
      const T* operator*() const { return it_->get(); }
      iterator& operator++() {
        ++it_;
        return *this;
      }
      iterator operator++(int) {
        iterator t = *this;
        ++it_;
        return t;
      }
      friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }

     private:
      typename Items::const_iterator it_;
    };
    explicit Records(const Items& items) : items_(&items) {}
    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const T* operator[](std::size_t i) const { return (*items_)[i].get(); }
    iterator begin() const { return iterator(items_->begin()); }
    iterator end() const { return iterator(items_->end()); }

   private:
    const Items* items_;
  };
  Records records() const { return Records(records_); }
  auto begin() const { return records().begin(); }
  auto end() const { return records().end(); }

  /// The drawing that holds the table (whose readers its changes check),
  /// and which of its tables it is.
  void bind(const Drawing* d, TableKind kind) {
    owner_ = d;
    kind_ = kind;
  }
  /// Tells `watch` of every change from now on (nullptr: nobody).
  void setWatch(TableWatch* watch) { watch_ = watch; }

  std::unique_ptr<TableRecord> copy(const TableRecord& rec) const override {
    return std::make_unique<T>(static_cast<const T&>(rec));
  }
  void takeAway(Handle h) override {
    for (const auto& r : records_)
      if (r->handle == h) {
        remove(std::string(r->name.str()));
        return;
      }
  }
  void putBack(std::unique_ptr<TableRecord> before, std::size_t place) override {
    ExpectNoReadersOf(owner_, "SymbolTable::putBack");
    auto* was = static_cast<T*>(before.get());
    for (const auto& r : records_)
      if (r->handle == was->handle) {
        if (!r->name.sameNoCase(was->name)) rename(*r, was->name.str());
        T& live = edit(*r);
        const Name name = was->name;
        live = std::move(*was);
        live.name = name;
        return;
      }
    if (find(was->name)) return;  // its name was taken since: what holds it stays
    std::unique_ptr<T> rec(static_cast<T*>(before.release()));
    T* p = rec.get();
    index_.emplace(upperAscii(p->name), p);
    byName_.clear();
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(std::min(place, records_.size())), std::move(rec));
    if (watch_) watch_->added(kind_, *p);
  }

  /// The TABLE entry itself.
  Handle handle = 0;
  RawTags headExtras;  // tags of the table head after the record count

 private:
  // The drawing's own passes (loading, handles, references) and its
  // reader change records where they stand, before anyone watches.
  friend class Drawing;
  friend class DrawingLoader;
  T* findMutable(std::string_view name) const {
    auto it = index_.find(upperAscii(name));
    return it == index_.end() ? nullptr : it->second;
  }
  const std::vector<std::unique_ptr<T>>& items() const { return records_; }
  std::size_t placeOf(const T& rec) const {
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (records_[i].get() == &rec) return i;
    return records_.size();
  }

  std::string dxfName_;
  std::vector<std::unique_ptr<T>> records_;
  std::unordered_map<std::string, T*> index_;
  mutable std::unordered_map<const std::string*, T*> byName_;  // interned name -> record
  TableWatch* watch_ = nullptr;
  const Drawing* owner_ = nullptr;
  TableKind kind_ = TableKind::Layer;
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
  /// Takes the block of that name out, with its place (null when there is
  /// none), and puts one back at a place (the undo log's).
  std::unique_ptr<BlockDef> take(std::string_view name, std::size_t& place);
  void insert(std::unique_ptr<BlockDef> b, std::size_t place);
  /// Renames keeping the block's place; false when the new name is taken
  /// by another block.
  bool rename(BlockDef& b, std::string_view newName);
  std::size_t size() const { return blocks_.size(); }
  const std::vector<std::unique_ptr<BlockDef>>& records() const { return blocks_; }
  auto begin() const { return blocks_.begin(); }
  auto end() const { return blocks_.end(); }

  Handle handle = 0;  // the BLOCK_RECORD table
  RawTags headExtras;

 private:
  // Keeps modelSpace_ the block the index holds as "*Model_Space".
  void noteModelSpace();

  std::vector<std::unique_ptr<BlockDef>> blocks_;
  std::unordered_map<std::string, BlockDef*> index_;
  BlockDef* modelSpace_ = nullptr;  // found without the index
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

/// The drawing's objects beside its table records that the undo log keeps
/// as it keeps records: block definitions (known by their BLOCK_RECORD's
/// handle), groups, image definitions, and the image dictionary that the
/// first image definition of a drawing makes.
enum class ObjectKind : std::uint8_t { Block, Group, ImageDef, ImageDictionary };

/// One of them as the undo log keeps it: a group or an image definition
/// removed, or a copy of it as it was before a change; a block definition
/// removed, and how many of its entities it had before (entities added is
/// the one change a definition takes, so that is all a block that grew
/// keeps).
struct KeptObject {
  std::unique_ptr<BlockDef> block;
  std::size_t blockEntities = 0;
  std::unique_ptr<Group> group;
  std::unique_ptr<ImageDef> imageDef;
};

/// Told of every block definition, group and image definition added,
/// about to change or removed in a watched drawing, as TableWatch is of its
/// records: the drawing tells it from the one place each change goes
/// through (Drawing::addBlock, addToBlock, removeBlock, addGroup,
/// editGroup, removeGroup, addImageDef, editImageDef).
class ObjectWatch {
 public:
  virtual ~ObjectWatch() = default;
  virtual void added(ObjectKind kind, Handle h) = 0;
  /// The object of that handle is about to change in place.
  virtual void changing(ObjectKind kind, Handle h) = 0;
  /// It left the drawing from `place`; the watch may keep it.
  virtual void removed(ObjectKind kind, Handle h, KeptObject was, std::size_t place) = 0;
};

/// An object of the OBJECTS section kept verbatim: every tag after (0, type).
struct DxfObject {
  std::string type;
  Handle handle = 0;
  Handle owner = 0;
  RawTags tags;
};

}  // namespace dravik::cad
