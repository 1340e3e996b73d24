// Drawing: the document database of the stand-in CAD.
//
// Holds model space and paper space entities in creation order (the newest
// is last: commands rely on Item(Count-1) being the entity they just made),
// the symbol tables, block definitions, groups, image definitions, header
// variables and everything of a DXF file the database does not model.
//
// Handles: every object has a unique handle; handles read from a file are
// kept; new objects get $HANDSEED and the seed moves on.
//
// Erasing: erase() marks an entity erased, drops it from the spatial index
// and the handle lookup; the object itself lives on until the drawing is
// destroyed, so references that callers hold stay valid (they see erased()).
//
// Threads: a drawing is changed on one thread only (the program's once it
// is open; the reading thread's while a file is read into it), and never
// while a reader on another thread runs.  Readers (the drawing window's
// painters, a fingerprint of the drawing) register with the drawing they
// read (cad/db/drawing_readers.h), and whatever may change the drawing
// first calls PauseDrawingReaders(), which returns once they have stopped.
// A const method never changes what a reader may look at: the caches const
// methods would fill or tidy on first use (the handle and object indexes,
// the entity lists' erased entries) are made ready as a reader registers
// (readyForReaders), and the tables' memory of names is the program's
// thread's alone (readers look names up with find(), not findName()).
// Every method below that changes the drawing checks that no reader of it
// is registered, and stops the program naming the method when one is
// (expectNoReaders): a test that breaks the rule fails at once, not only
// when a race happens to show.  The check is a load and a comparison, too
// little to measure beside any change, so every build has it and every
// test program runs with it, not only those built with ThreadSanitizer.
#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cad/db/entity.h"
#include "cad/db/handle_map.h"
#include "cad/db/header_vars.h"
#include "cad/db/tables.h"
#include "cad/db/types.h"
#include "platform/large_pages.h"

namespace dravik::cad {

class Drawing;
class DrawingReader;
void AddDrawingReader(DrawingReader* reader, Drawing& d);
void RemoveDrawingReader(DrawingReader* reader);
// What the check does when a drawing changes under a reader (prints what
// changed it and aborts, unless a test put its own handler in).
[[noreturn]] void ChangedUnderReaders(const char* what, int readers);

/// Boxes of model space's entities measured by a reader while it made them,
/// so that a spatial cache can be made without looking at the entities
/// again: `entities` in model space's order (erased ones with an empty
/// box), their boxes in pieces of consecutive entities as the reader's
/// threads measured them.
struct MeasuredBoxes {
  // An entity's box in the plane, all the spatial index takes of it: two
  // thirds of a Box, for each of a large sheet's hundred thousand entities
  // and more.
  struct FlatBox {
    double minX = std::numeric_limits<double>::infinity(), minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity(), maxY = -std::numeric_limits<double>::infinity();
    FlatBox() = default;
    FlatBox(const Box& b)  // NOLINT(google-explicit-constructor): the box, flattened
        : minX(b.min.x), minY(b.min.y), maxX(b.max.x), maxY(b.max.y) {}
    // at elevation 0
    Box box() const {
      Box b;
      b.min = {minX, minY, 0};
      b.max = {maxX, maxY, 0};
      return b;
    }
  };
  // Apart from the heap of the thread that measured them, among whose
  // objects they would otherwise stay in once freed: a large sheet's are
  // megabytes, freed as the spatial index takes its own.
  using Boxes = std::vector<FlatBox, platform::ApartAllocator<FlatBox>>;
  struct Piece {
    Boxes boxes;  // one an entity
    // the boxes of the runs of an entity indexed in runs, by its position
    // in the piece, in order
    std::vector<std::pair<std::uint32_t, std::vector<Box>>> runs;
  };
  std::vector<const Entity*> entities;
  std::vector<Piece> pieces;
  // Called once the cache has numbered the entities, its last look at
  // each of them, before it builds anything: whoever measured them gives
  // back then what it kept while it read them.
  std::function<void()> numbered;
};

/// Model space's boxes, kept for spatial queries and the extents by the
/// layer that measures entities (cad/geom/drawing_index.h): the database
/// does not know an entity's extent, and tells the cache what changed.
class SpatialCache {
 public:
  virtual ~SpatialCache() = default;
  /// A model space entity added, or its geometry changed.
  virtual void changed(const Entity& e) = 0;
  /// A copy of `source` added: its boxes are the source's.
  virtual void copied(const Entity& copy, const Entity& source) {
    (void)source;
    changed(copy);
  }
  virtual void removed(const Entity& e) = 0;
  /// Appends the entities whose box (or one of whose runs) meets `box`,
  /// unordered, erased ones and repeats included.
  virtual void query(const Box& box, std::vector<const Entity*>& out) = 0;
  virtual bool runsMeeting(const Entity& e, const Box& box, std::vector<std::uint32_t>& runs) = 0;
  virtual Box extents() = 0;
  /// Model space's extents as they stand, measured by whoever made the
  /// entities (a reader, while each entity was at hand): the next
  /// extents() may answer with them, unless anything changes before.
  virtual void measured(const Box& extents) { (void)extents; }
  /// Every model space entity's boxes, measured by whoever made them: the
  /// cache may get ready from them (on a thread of its own) before its
  /// first query.  Nothing in model space has changed since.
  virtual void measuredBoxes(MeasuredBoxes&& boxes) { (void)boxes; }
};

/// Entities of one space in creation order.  Erased entities are skipped by
/// iteration and dropped from the indexed view lazily (first operator[]
/// after an erase that does not reach the newest entities), so erasing many
/// entities costs linear time once, and commands that erase one entity and
/// then ask for the count or the newest entities never pay for a scan.
class EntityList {
 public:
  std::size_t size() const;
  bool empty() const { return size() == 0; }
  /// i-th live entity, 0-based, in creation order.
  Entity& operator[](std::size_t i) const;
  Entity& back() const { return (*this)[size() - 1]; }
  /// Visits the entities from the newest back, erased ones included,
  /// until `visit` returns false.
  template <class F>
  void visitNewest(F&& visit) const {
    for (std::size_t i = items_.size(); i-- > 0;)
      if (!visit(*items_[i])) return;
  }

  class iterator {
   public:
    using value_type = Entity;
    using difference_type = std::ptrdiff_t;
    using reference = Entity&;
    using pointer = Entity*;
    using iterator_category = std::forward_iterator_tag;
    iterator() = default;
    iterator(const std::unique_ptr<Entity>* p, const std::unique_ptr<Entity>* end) : p_(p), end_(end) { skip(); }
    Entity& operator*() const { return **p_; }
    Entity* operator->() const { return p_->get(); }
    iterator& operator++() {
      ++p_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator t = *this;
      ++*this;
      return t;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.p_ == b.p_; }

   private:
    void skip() {
      while (p_ != end_ && (*p_)->erased()) ++p_;
    }
    const std::unique_ptr<Entity>* p_ = nullptr;
    const std::unique_ptr<Entity>* end_ = nullptr;
  };
  iterator begin() const { return {items_.data(), items_.data() + items_.size()}; }
  iterator end() const { return {items_.data() + items_.size(), items_.data() + items_.size()}; }

 private:
  friend class Drawing;
  friend class DrawingLoader;
  friend class DrawingWriter;
  void compact() const;
  mutable std::vector<std::unique_ptr<Entity>> items_;
  mutable std::size_t erasedCount_ = 0;
  std::vector<std::unique_ptr<Entity>>* graveyard_ = nullptr;
  const Drawing* owner_ = nullptr;  // whose readers a compaction must not meet
};

/// A section of the file the database keeps verbatim (THUMBNAILIMAGE,
/// ACDSDATA, ...), with its tags after (2, name).
struct RawSection {
  std::string name;
  RawTags tags;
};

/// A handle the file gave to two objects: the later one (in file order)
/// gets a new handle, and what named it as its own goes along.
/// A handle at the top of the range (above Drawing::kLastFileHandle) is
/// renumbered the same way, in every holder.
struct Renumbering {
  Handle from = 0, to = 0;
  int occurrence = 2;  // which holder of `from` in file order was moved
  bool atTop = false;  // moved for lying at the top of the range (no holder kept it)
  std::string what;    // the object moved ("LINE", "图层“0”" ...)
  std::string holder;  // the object that kept the handle
};

/// Thrown when a new object would need a handle past FFFFFFFFFFFFFFFF.
struct HandlesSpent : std::runtime_error {
  HandlesSpent() : std::runtime_error("句柄已用尽，不能再添加对象") {}
};

/// What completing a loaded drawing repaired, for the load report.
struct LoadRepairs {
  std::vector<Renumbering> renumbered;
  std::vector<std::string> layouts;  // layout links mended or layouts left out
};

class Drawing {
 public:
  /// A new, empty drawing (as AutoCAD's acadiso template): layer "0",
  /// linetypes ByBlock/ByLayer/Continuous, text style "Standard",
  /// application "ACAD", model and paper space layouts, header defaults.
  Drawing();
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  /// The file this drawing was read from or last saved to ("" if none).
  std::string fileName;

  // --- entities ----------------------------------------------------------
  EntityList& modelSpace() { return model_; }
  const EntityList& modelSpace() const { return model_; }
  EntityList& paperSpace() { return paper_; }
  const EntityList& paperSpace() const { return paper_; }

  /// Appends an entity to model space (or paper space when
  /// e->paperSpace is set); gives it a handle (unless it has an unused
  /// one) and its owner; indexes it.  Returns the entity.
  Entity& add(std::unique_ptr<Entity> e);
  template <class T>
  T& add(std::unique_ptr<T> e) {
    return static_cast<T&>(add(std::unique_ptr<Entity>(std::move(e))));
  }
  /// Copies an entity of this drawing into model space (Copy): the copy
  /// comes last, with a new handle.
  Entity& addCopy(const Entity& e);
  /// Sets layer, colour, linetype and lineweight from CLAYER, CECOLOR,
  /// CELTYPE and CELWEIGHT, and the text style of texts from TEXTSTYLE,
  /// as the automation interface's Add... calls do.
  void applyCurrentProperties(Entity& e) const;

  /// Erases a model or paper space entity; false when it is not one of
  /// this drawing's live entities.
  bool erase(Entity& e);
  /// Frees erased entities that nobody can name again: ones a command
  /// made and erased itself (the pieces a join used up), which no undo
  /// step records and no automation object holds.  Kinds that own other
  /// objects (images) are kept as every erased entity is.
  void discard(const std::vector<Entity*>& erased);
  /// Tells the drawing that an entity's geometry (or anything the
  /// spatial index keeps) changed.
  void touch(Entity& e);
  /// Puts an entity back as it was: `before` is a copy made before a change,
  /// with the entity's handle (and its attributes' and vertices' handles).
  /// It takes the live entity's place in creation and draw order; the
  /// changed object stays alive, erased, for whoever still holds it.  An
  /// entity no longer live comes back as the newest.
  Entity& restore(std::unique_ptr<Entity> before);

  /// Live model/paper space entity (or block entity, attribute, vertex
  /// owner) by handle; nullptr when there is none or it is erased.
  Entity* entityByHandle(Handle h) const;
  /// Every entity of model or paper space erased so far, in the order
  /// erased: what changed since a moment is the tail after its size then.
  const std::vector<Entity*>& erasedLog() const { return erasedLog_; }
  /// The handle the next new entity gets (handles only grow).
  Handle nextHandle() const { return seed_; }
  Entity* entityByHandle(std::string_view hex) const { return entityByHandle(handleFromHex(hex)); }
  /// The index entityByHandle looks in (made when first asked for), for
  /// what it holds and how full it is.
  const HandleMap& handleIndex() const { return handles(); }
  /// The last handle an object read from a file keeps.  Above it lie the
  /// 2^32 handles kept for the objects made afterwards (FFFFFFFFFFFFFFFF,
  /// the last of them, is never given): the seed never runs past the top
  /// of the range to 0, and an object that held a handle above it is
  /// renumbered when the file is read, and the repair reported.
  static constexpr Handle kLastFileHandle = ~Handle{0} - (Handle{1} << 32);
  /// A fresh handle ($HANDSEED moves on); throws HandlesSpent when the
  /// range is spent.
  Handle newHandle();
  /// Marks a handle as used (reading a file); the seed stays above it.
  /// A handle above kLastFileHandle leaves the seed where it is.
  void reserveHandle(Handle h);

  /// Extended data with APPID registration: sets `items` on `e` (see
  /// XData::set) and registers every application named.
  void setXData(Entity& e, const std::vector<XItem>& items);

  // --- spatial queries ---------------------------------------------------
  /// Model space entities whose bounding box meets `box` (XY), in
  /// creation order.  Candidates only: callers test the exact shape.
  std::vector<Entity*> query(const Box& box) const;
  /// A long straight polyline is indexed as runs of kIndexRun segments
  /// (run r holds segments r * kIndexRun up to the next run's first).
  /// For such an entity: the runs whose box meets `box`, and true; false
  /// for an entity indexed whole.
  static constexpr std::size_t kIndexRun = 16;
  bool runsMeeting(const Entity& e, const Box& box, std::vector<std::uint32_t>& runs) const;
  /// Bounding box of all model space entities (empty box when none).
  Box extents() const;
  /// The same, measured by a reader as it made the entities, for the next
  /// extents() (the first view) unless model space changes before.
  void setMeasuredExtents(const Box& box) const;
  /// Makes the spatial cache of a drawing; the geometry layer registers
  /// it when the program starts.
  using SpatialCacheMaker = std::unique_ptr<SpatialCache> (*)(const Drawing&);
  static void setSpatialCacheMaker(SpatialCacheMaker make);

  // --- draw order of model space ------------------------------------------
  /// Model space entities back to front: creation order unless DRAWORDER
  /// (or the file's sort table) moved some to the front or back.
  std::vector<Entity*> drawOrder() const;
  /// Moves entities in front of (or behind) everything, keeping their
  /// order between them; the order is saved with the drawing.
  void bringToFront(const std::vector<Handle>& hs);
  void sendToBack(const std::vector<Handle>& hs);
  /// An entity's place in the draw order: greater is drawn later (0 for
  /// entities never moved).
  bool hasDrawRanks() const { return !drawRank_.empty(); }
  long drawRank(Handle h) const {
    auto it = drawRank_.find(h);
    return it == drawRank_.end() ? 0L : it->second;
  }
  /// Handle of model space's sort table object (0 when the order was
  /// never changed); the writer fills it with the current order.
  Handle sortTable() const { return sortTable_; }
  /// (entity, sort handle) pairs that give drawOrder() to a reader that
  /// draws by ascending sort handle.
  std::vector<std::pair<Handle, Handle>> sortHandles() const;

  // --- tables ------------------------------------------------------------
  SymbolTable<Layer>& layers() { return layers_; }
  const SymbolTable<Layer>& layers() const { return layers_; }
  SymbolTable<Linetype>& linetypes() { return linetypes_; }
  const SymbolTable<Linetype>& linetypes() const { return linetypes_; }
  SymbolTable<TextStyle>& textStyles() { return styles_; }
  const SymbolTable<TextStyle>& textStyles() const { return styles_; }
  SymbolTable<AppId>& appIds() { return appIds_; }
  const SymbolTable<AppId>& appIds() const { return appIds_; }
  SymbolTable<TableRecord>& vports() { return vports_; }
  SymbolTable<TableRecord>& views() { return views_; }
  SymbolTable<TableRecord>& ucss() { return ucss_; }
  SymbolTable<TableRecord>& dimStyles() { return dimStyles_; }
  const SymbolTable<TableRecord>& vports() const { return vports_; }
  const SymbolTable<TableRecord>& views() const { return views_; }
  const SymbolTable<TableRecord>& ucss() const { return ucss_; }
  const SymbolTable<TableRecord>& dimStyles() const { return dimStyles_; }
  BlockTable& blocks() { return blocks_; }
  const BlockTable& blocks() const { return blocks_; }

  /// The layer of that name, created (colour 7, Continuous) when absent.
  /// Read only, as every record is: a record is changed through its
  /// table's edit(), so that the undo log learns of it.
  const Layer& addLayer(std::string_view name);
  const TextStyle& addTextStyle(std::string_view name);
  const Linetype& addLinetype(std::string_view name);
  const AppId& registerApp(std::string_view name);
  /// The table of that kind, for the undo log.
  UndoableTable& table(TableKind kind);
  /// Tells `tables`, `header` and `objects` of every change to the table
  /// records, the header variables and the block definitions, groups and
  /// image definitions from now on (nullptr: nobody).  The undo log of an
  /// open drawing watches it so.
  void watch(TableWatch* tables, HeaderVars::Watch* header, ObjectWatch* objects = nullptr);
  /// A new, empty block definition (or the existing one of that name).
  BlockDef& addBlock(std::string_view name, Point3 base = {});
  /// Adds an entity to a block definition (handle and owner given).
  Entity& addToBlock(BlockDef& b, std::unique_ptr<Entity> e);
  /// Removes a block definition (not a layout's) with its entities, whose
  /// handles then name nothing; false when there is none of that name.
  bool removeBlock(std::string_view name);
  BlockDef& modelSpaceBlock() const;

  // --- groups and image definitions ------------------------------------
  const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
  Group* findGroup(std::string_view name) const;
  Group& addGroup(std::string_view name);
  bool removeGroup(std::string_view name);

  const std::vector<std::unique_ptr<ImageDef>>& imageDefs() const { return imageDefs_; }
  ImageDef* imageDef(Handle h) const;
  ImageDef* findImageDef(std::string_view name) const;
  /// The image definition of that name (its key in ACAD_IMAGE_DICT, by
  /// default the file's base name), created when absent.
  ImageDef& addImageDef(std::string_view name, std::string_view fileName, Point2 sizePixels);
  /// A group or image definition to be changed: the watch is told first.
  Group& editGroup(const Group& g);
  ImageDef& editImageDef(const ImageDef& d);

  // --- what the undo log asks of them (ObjectKind) ----------------------
  /// The object of that handle as it is now (ObjectWatch::changing).
  KeptObject keepObject(ObjectKind kind, Handle h) const;
  /// Takes away the object of that handle, one the step undone made (a
  /// block definition's entities stay alive, erased, for whoever still
  /// holds them).
  void takeAwayObject(ObjectKind kind, Handle h);
  /// Puts an object back as `was` keeps it: removed, at `place` (unless its
  /// name was taken since); changed, the live object of its handle gets
  /// its values back, and a block the entities it had.
  void putBackObject(ObjectKind kind, Handle h, KeptObject was, std::size_t place);

  // --- header and system variables ---------------------------------------
  HeaderVars& header() { return header_; }
  const HeaderVars& header() const { return header_; }
  /// A system variable: from the header when the drawing keeps it there,
  /// else from the session values (FILEDIA, SCREENSIZE, PALETTEOPAQUE ...).
  /// monostate for an unknown name.
  VarValue getVariable(std::string_view name) const;
  /// Sets a system variable; false when the name is unknown or the
  /// value's kind does not fit it.
  bool setVariable(std::string_view name, const VarValue& v);
  /// The view the drawing shows: its centre and height in drawing units.
  struct View {
    Point2 center;
    double height = 0;
  };
  /// The view the file was saved with ($VIEWCTR and $VIEWSIZE); none
  /// when it holds none that can be shown.
  std::optional<View> savedView() const;
  /// Records the view the drawing shows now: the file saves it, so the
  /// drawing reopens where the user left it.
  void setView(Point2 center, double height);
  /// DXF version of the file read ("AC1009" ... "AC1032") or of a new
  /// drawing; also the version written unless the writer is told another.
  std::string dxfVersion() const;

  // --- what the database keeps without modelling -------------------------
  std::vector<DxfObject>& objects() { return objects_; }
  const std::vector<DxfObject>& objects() const { return objects_; }
  std::vector<RawTags>& classes() { return classes_; }
  const std::vector<RawTags>& classes() const { return classes_; }
  std::vector<RawSection>& rawSections() { return rawSections_; }
  const std::vector<RawSection>& rawSections() const { return rawSections_; }
  /// Handle of the root dictionary of the OBJECTS section.
  Handle rootDictionary = 0;

  /// Called by the reader once everything is in: makes every handle
  /// unique, rebuilds the handle lookup and the spatial index, makes sure
  /// the required tables, records and layouts exist and that layouts and
  /// their block records name each other.  Returns what it repaired.
  LoadRepairs finishLoading();
  /// Called by the reader of a large drawing once its entities are in:
  /// starts making the memory of the handle index on threads of their
  /// own.  That memory comes fresh from the system, which costs more than
  /// filling the index, and is made meanwhile on cores the reader's last
  /// passes leave free; the index made next takes it.  A small drawing's
  /// is made with its index.
  void makeHandleIndexRoom();

  /// Object of the OBJECTS section by handle (nullptr if none).
  DxfObject* object(Handle h);
  const DxfObject* object(Handle h) const;
  /// Handle of a model/paper space or block entity that was erased (the
  /// writer drops objects they owned).
  bool wasErased(Handle h) const;

  // --- threads (see the head of this file) ---------------------------------
  /// Makes what const methods would make or tidy on first use: the handle
  /// and object indexes, and the entity lists without erased entries, so
  /// that const calls from then on only read.  AddDrawingReader calls it as
  /// a reader registers, on the drawing's own thread while nothing reads.
  void readyForReaders();
  /// Readers of this drawing registered now.
  int readers() const { return readers_.load(std::memory_order_relaxed); }
  /// Stops the program, naming `what`, when a reader of this drawing is
  /// registered.  Every method that changes the drawing calls it first.
  void expectNoReaders(const char* what) const {
    if (const int n = readers(); n != 0) ChangedUnderReaders(what, n);
  }

 private:
  friend void AddDrawingReader(DrawingReader* reader, Drawing& d);
  friend void RemoveDrawingReader(DrawingReader* reader);
  mutable std::atomic<int> readers_{0};  // changed on the drawing's own thread, read by the checks
  struct Bare {};
  explicit Drawing(Bare);
  void ensureDefaults();
  /// Visits every symbol table with its kind.
  template <class Visit>
  void forEachTable(Visit&& visit);
  void assignMissingHandles(LoadRepairs& repairs);
  // What holds a handle, for the claims of a load.
  enum class Holder { Entity, Object, Other };
  template <class Visit>
  void visitHandles(Visit&& visit);
  struct Moved {
    Renumbering r;
    Holder kind = Holder::Other, keeper = Holder::Other;
    Entity* entity = nullptr;  // the entity moved, if it is one
  };
  void claimHandles(LoadRepairs& repairs);
  void carryReferences(const std::vector<Moved>& moved);
  // its steps (drawing_handles.cpp)
  class PointerCarry;
  void carryOwners(const std::vector<Moved>& moved);
  void carryEntity(const PointerCarry& carry, Entity& e);
  void carryRecordsAndObjects(const PointerCarry& carry);
  /// Keeps an entity's handle when it is free and within the range a
  /// file may give, else gives it a new one.
  void takeHandle(Entity& e);
  void linkLayouts(Handle layoutDict, LoadRepairs* repairs);
  /// Gives a handle to every object that has none (objects put into the
  /// database without add()) or shares one with another entity, and sets
  /// the owner of every record and entity; the writer calls it before
  /// each save, loading after its claims.
  void fillMissingHandles(bool indexed = true);
  void assignSubHandles(Entity& e, bool indexed = true);
  /// Whether the entity has every handle assignSubHandles would give (and,
  /// `indexed`, is found under its own): then only its slot and owner are
  /// set by fillMissingHandles.  Reads only, on any thread.
  bool handlesWhole(const Entity& e, bool indexed) const;
  /// add() but for the spatial index: the entity's place in its space,
  /// its handle and owner.
  Entity& place(std::unique_ptr<Entity> e);
  void registerHandle(Entity& e);
  void unregisterHandle(const Entity& e);
  /// Tells the spatial cache (once made) of a model space entity's new
  /// box, or that it is gone.
  void reindex(Entity& e);
  void unindex(const Entity& e);

  EntityList model_, paper_;
  std::vector<Entity*> erasedLog_;
  std::vector<std::unique_ptr<Entity>> graveyard_;
  SymbolTable<Layer> layers_{"LAYER"};
  SymbolTable<Linetype> linetypes_{"LTYPE"};
  SymbolTable<TextStyle> styles_{"STYLE"};
  SymbolTable<AppId> appIds_{"APPID"};
  SymbolTable<TableRecord> vports_{"VPORT"}, views_{"VIEW"}, ucss_{"UCS"}, dimStyles_{"DIMSTYLE"};
  BlockTable blocks_;
  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<std::unique_ptr<ImageDef>> imageDefs_;
  ObjectWatch* objectWatch_ = nullptr;
  /// Tells the object watch (if any) that the object is about to change.
  void changingObject(ObjectKind kind, Handle h) {
    if (objectWatch_) objectWatch_->changing(kind, h);
  }
  /// A block definition keeps its first `count` entities; those after go,
  /// alive and erased.
  void cutBlock(BlockDef& b, std::size_t count);
  HeaderVars header_;
  // The current properties as read from the header at `version`: a check
  // adds tens of thousands of flags, and each would look the same five
  // variables up and intern their names again.
  struct CurrentProperties {
    std::uint64_t version = 0;
    Name layer, linetype, textStyle;
    std::int16_t color = 256, lineweight = -1;
  };
  mutable std::optional<CurrentProperties> current_;
  std::vector<DxfObject> objects_;
  std::vector<RawTags> classes_;
  std::vector<RawSection> rawSections_;
  // The handle -> entity index, made at the first lookup after a load
  // (reading gives every entity its handle, and a drawing just opened
  // may never be asked for one) and kept up to date from then on.
  mutable HandleMap byHandle_;
  mutable bool handlesIndexed_ = true;
  HandleMap& handles() const;
  // The entries the handle index would hold now (the entities and the
  // attributes of their block references), and the room it is made with
  // for them: half as many again, for a check over a crowded sheet adds
  // tens of thousands of flags, and growing the table then would write it
  // afresh.
  std::size_t entitiesHeld() const;
  // The attributes a reading gave the drawing's block references, counted
  // as they were read: an elevation point or a house number is a
  // reference with attributes, a sheet of them holds several times as
  // many attributes as entities, and counting them again would visit
  // every entity once more before the index is made.
  std::size_t attributesRead_ = 0;
  static std::size_t handleIndexRoom(std::size_t entities) { return entities + entities / 2 + 1024; }
  // The index's memory, being made on other threads (makeHandleIndexRoom).
  mutable std::future<HandleMap> handleIndexRoom_;
  Handle seed_ = 1;
  mutable std::unique_ptr<SpatialCache> spatial_;  // made at the first query or extents
  SpatialCache& spatial() const;
  std::vector<std::pair<std::string, VarValue>> session_;
  std::unordered_map<Handle, std::size_t, HandleHash> objectIndex_;  // handle -> position in objects_
  std::size_t objectIndexSize_ = 0;
  // Draw order: a rank per moved entity (front > 0, back < 0); others
  // keep creation order between them at rank 0.
  std::unordered_map<Handle, long, HandleHash> drawRank_;
  long frontRank_ = 0, backRank_ = 0;
  Handle sortTable_ = 0;
  void ensureSortTable();
  void readSortTable();

  friend class DrawingLoader;
  friend class DrawingWriter;
};

}  // namespace dravik::cad
