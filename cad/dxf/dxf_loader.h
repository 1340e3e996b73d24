// The drawing loader: DXF text -> sections -> chunks (one object or entity
// each, the tags up to the next group code 0) -> table records, blocks,
// entities, objects.  Its parts live in files of their own:
//   dxf_loader.cpp         the tag stream and the sections (load(), chunks)
//   dxf_read_sections.cpp  HEADER, CLASSES, TABLES, BLOCKS
//   dxf_read_entities.cpp  ENTITIES: entities, vertices, attributes, xdata
//   dxf_read_threads.cpp   a large ENTITIES section read on several threads
//   dxf_read_objects.cpp   OBJECTS
//   dxf_reader.cpp         the entry points (text, file, recovery)
// Internal to cad/dxf.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/db/entity_polyline.h"
#include "cad/dxf/audit.h"
#include "cad/dxf/dxf_io.h"
#include "cad/dxf/dxf_tags.h"

namespace dravik::cad {

enum class RecordType : std::uint8_t;
namespace attrs {
template <class E>
struct Table;
}

class DrawingLoader {
 public:
  DrawingLoader(std::string_view text, const ReadOptions& opt, LoadReport* report, long firstLine = 0)
      : text_(text),
        r_(text, opt.lenient, firstLine),
        ctx_(opt.lenient, report),
        lenient_(opt.lenient),
        mostReaders_(opt.mostReaders),
        moreReaders_(opt.moreReaders),
        indexHandlesNext_(opt.indexHandlesNext) {
    ctx_.setTextSize(text.size());
  }

  std::unique_ptr<Drawing> load();
  /// Called now and then with an offset below which the text is no longer
  /// looked at (lets a memory-mapped file drop the pages it has read).
  std::function<void(std::size_t)> release;
  /// The same for a part [from, to) of the text read by one of several
  /// threads: its pages may be dropped, and those after it brought in.
  std::function<void(std::size_t from, std::size_t to, std::size_t end)> releasePart;

 private:
  using Chunk = std::vector<Tag>;

  bool next(Tag& t) { return r_.next(t); }
  // Reads the tags up to (not including) the next group code 0.
  void readChunk(Chunk& c);
  [[noreturn]] void fail(const std::string& what, long line) { throw DxfStructureError(what, line); }
  // strict: throws; lenient: records the repair
  void fault(AuditCode code, const std::string& what, long line);
  // Returns the type of the next (0, X) tag without consuming it, or ""
  // at the end of the text.
  std::string_view peekType(long* line = nullptr);

  void loadSection(std::string_view name);
  // Decodes the text from here on in the code page the file names
  // (`named`; empty: none), or in the one assumed for a file up to R2004
  // that names none, which the report notes where the file holds text
  // beyond ASCII.
  void settleEncoding(std::string_view named);
  static bool isSectionName(std::string_view name);
  void loadHeader();
  void loadClasses();
  void loadTables();
  void loadTable(std::string_view name, long line);
  /// Reads the record in `chunk_` into `table` (its kind's own rules for
  /// a name that is taken or missing in `addRecord`).
  template <class T, class E>
  void readRecord(RecordType type, T& table, const attrs::Table<E>& attrs, long line);
  void addRecord(RecordType kind, SymbolTable<Layer>& t, std::unique_ptr<Layer> rec, long line);
  void addRecord(RecordType kind, SymbolTable<TextStyle>& t, std::unique_ptr<TextStyle> rec, long line);
  void addRecord(RecordType kind, BlockTable& t, std::unique_ptr<BlockDef> rec, long line);
  template <class T>
  void addRecord(RecordType kind, SymbolTable<T>& t, std::unique_ptr<T> rec, long line);
  void loadBlocks();
  // The steps of a block: its BLOCK entity read (`owner`: the block record
  // it names), the block it fills (a twin kept), its entities to ENDBLK.
  std::unique_ptr<BlockDef> readBlockHead(Handle& owner);
  void readBlockTag(BlockDef& b, const Tag& x);
  BlockDef& placeBlock(std::unique_ptr<BlockDef> head, Handle owner, std::unordered_set<const BlockDef*>& filled,
                       long blockLine);
  void readBlockEntities(BlockDef& b, long blockLine);
  void loadEntities();
  bool loadEntitiesOnThreads();
  // Its steps (dxf_read_threads.cpp): the parts read by readers of their
  // own, each part, the parts joined into the drawing.
  struct EntityParts;
  std::size_t readPartsOnThreads(EntityParts& parts, std::size_t readers, std::size_t all);
  void readPart(EntityParts& parts, std::size_t k);
  void joinParts(EntityParts& parts, std::size_t last);
  // What a part of the ENTITIES section holds, in file order, each space
  // apart: the part's reader has every entity at hand, so the join need
  // not look at them again.
  struct PartEntities {
    std::vector<std::unique_ptr<Entity>> model, paper;
    // where the section's (0, ENDSEC) is, when the part holds it: the
    // offset after it, then where it begins in the whole text; the
    // number of lines before it
    std::size_t endsAt = std::string_view::npos;
    long endLine = 0;
    // positions in model and paper of the entities the audit must see
    std::vector<std::size_t> loudModel, loudPaper;
    // the extents of the part's model space entities, measured while they
    // are at hand, but for those in `unmeasured` (positions in model): the
    // block references, measured once the drawing is whole, and those the
    // audit looks at again, which it may change
    Box extents;
    std::vector<std::size_t> unmeasured;
    // the boxes of its model space entities for the drawing's spatial
    // index (those in `unmeasured` empty until measured)
    MeasuredBoxes::Piece boxes;
    // the attributes read (the handle index makes room for them)
    std::size_t attributes = 0;
  };
  // Reads every entity of the text (a part of an ENTITIES section), up
  // to the section's end if the part holds it.
  void readAllEntities(PartEntities& out);
  static void measurePart(PartEntities& part);
  void loadObjects();
  void loadRawSection(std::string name);
  bool atSectionEnd(const Tag& t);

  // entity building
  std::unique_ptr<Entity> readEntity(std::string_view type, long line);
  std::unique_ptr<Entity> buildEntity(std::string_view type, const Chunk& c);
  void readFollowers(Entity& e);
  PolyVertex buildVertex(const Chunk& c);
  void parseXData(const Chunk& c, std::size_t from, XData& out);

  std::string_view text_;
  TagReader r_;
  LoadContext ctx_;
  bool lenient_;
  std::size_t mostReaders_;
  std::shared_ptr<ReaderGate> moreReaders_;
  bool indexHandlesNext_ = false;  // the caller makes the handle index next
  std::string codepage_ = "ANSI_1252";
  bool encodingSettled_ = false;
  bool codepageAssumed_ = false;  // the drawing is to name codepage_
  std::unique_ptr<Drawing> d_;
  Chunk chunk_;
  XData::Builder xdataItems_;
  // the attributes of block references read so far, the parts' among them
  std::size_t attributesRead_ = 0;
  // a part's reader: looks at each entity as the audit would
  AuditProbe* probe_ = nullptr;
  // the entities read on threads that the audit must see (scoped_)
  AuditScope scope_;
  bool scoped_ = false;
  // model space's extents from the parts (scoped_), and the entities of
  // the parts they leave out
  Box partsExtents_;
  std::vector<const Entity*> unmeasured_;
  // the parts' boxes for the spatial index; where each of unmeasured_ is
  // among them (piece, position)
  MeasuredBoxes boxes_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> unmeasuredAt_;
  // Each reader's heap ends inside a large page that nothing fills once
  // the readers are done (a megabyte a reader, as much as a thousand
  // entities take): given back once the load has walked the entities, as
  // the spatial index starts, or else as the loader goes.
  platform::ThreadHeapEnds heapEnds_;
  // Records of any table whose names differ from an earlier one's only by
  // case: kept under a new name, which what names them exactly follows.
  // The new name is chosen once every name is known (settleTwins); till
  // then the twin has one no file can give.
  struct Twin {
    RecordType kind;
    std::string original;  // the name as the file gives it
    Name renamed;
    Handle record = 0;  // (a block) the block record read under that name (0: none)
    Name earlier;       // the name it differs from
    long line = 0;
  };
  std::vector<Twin> twins_;
  // The name a twin has until it is settled.
  Name keepTwin(RecordType kind, const Name& name, const Name& earlier, Handle record, long line);
  // Gives each twin the first free of NAME_2, NAME_3 ... among every name
  // of its table and the twins named before it, and reports it.
  void settleTwins();
  // After the load: what names a twin by its exact name names the twin.
  void followTwins();
  int acVersion_ = 1009;
  std::size_t released_ = 0;
};

/// Keeps a tag of a record or vertex the reader does not model with the
/// extras, after the marker of its subclass (written once per run).
void pushExtra(RawTags& extras, std::string_view subclass, RawTag t);

}  // namespace dravik::cad
