// The state of one open drawing: its database, selection sets and view, and
// the command line's and LISP's state of it.  The session owns it; the
// document, entity and Visual LISP objects reach it through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cad/db/drawing.h"
#include "cad/db/handle_map.h"

namespace dravik::host {
class Document;
}

namespace dravik::cad {

class CadSession;
namespace lisp {
class Environment;
}

// One step the command line's UNDO can take back: the entities a command
// (or the automation calls between two command strings, or everything a
// command of the program did between its undo marks) added and erased,
// and copies of the ones it changed as they were before; and the table
// records and header variables it changed, as they were before.
// Entities' own properties as they were before automation calls changed
// only them: U puts them back on the live entities, with no copy of their
// geometry (a check that colours every line it looked at would otherwise
// copy every line of the sheet).  A sheet's entities share a few sets of
// properties (a layer's colour and linetype), so each set is kept once and
// an entity's note is its handle and the set it had: a check that colours
// forty thousand lines notes forty thousand handles, not as many copies of
// the same properties.
class PropertiesBefore {
 public:
  /// Notes that the entity `h` had the properties `p`.
  void add(Handle h, const CommonProperties& p);
  /// The notes, in the order made: f(handle, properties).
  template <class F>
  void each(F&& f) const {
    for (const auto& [h, set] : notes_) f(h, sets_[set]);
  }
  std::size_t size() const { return notes_.size(); }
  bool empty() const { return notes_.empty(); }
  /// The distinct sets of properties kept.
  std::size_t sets() const { return sets_.size(); }
  void clear();

 private:
  std::vector<std::pair<Handle, std::uint32_t>> notes_;
  std::vector<CommonProperties> sets_;
  std::unordered_map<std::size_t, std::uint32_t> setOf_;  // a set's hash (or a key after it) -> the set
};

// A table record as it was before a step first changed it: `before` is a
// copy of it (or the record itself, removed), null for a record the step
// made, which U takes away.  A record removed goes back at `place`.
struct RecordBefore {
  static constexpr std::size_t kNotRemoved = ~std::size_t{0};
  TableKind table = TableKind::Layer;
  Handle handle = 0;
  std::unique_ptr<TableRecord> before;
  std::size_t place = kNotRemoved;
};

// A block definition, group or image definition (`kind`, its handle: a
// block's that of its BLOCK_RECORD) as it was before a step first changed
// it: `before` keeps it (KeptObject); nothing of one the step made
// (`made`), which U takes away.  A removed one goes back at `place`.
struct ObjectBefore {
  ObjectKind kind = ObjectKind::Block;
  Handle handle = 0;
  bool made = false;
  KeptObject before;
  std::size_t place = RecordBefore::kNotRemoved;
};

// A header variable as it was before a step first set it (none: it was
// absent, and U removes it), and its place in the header.
struct VariableBefore {
  std::string name;
  std::optional<HeaderVars::Var> before;
  std::size_t place = 0;
};

struct UndoStep {
  std::string name;  // what U says it took back: the command, or the group's name
  std::vector<Handle> added;
  std::vector<Entity*> erased;                  // still owned by the drawing, marked erased
  std::vector<std::unique_ptr<Entity>> before;  // copies, handle kept
  // Put back after the copies: each is older than any copy of its entity.
  PropertiesBefore properties;
  // The tables and the header as they were, in the order first changed;
  // so the block definitions, groups and image definitions.
  std::vector<RecordBefore> records;
  std::vector<VariableBefore> variables;
  std::vector<ObjectBefore> objects;
  bool empty() const {
    return added.empty() && erased.empty() && before.empty() && properties.empty() && records.empty() &&
           variables.empty() && objects.empty();
  }
};

struct DocState;

// Notes the changes to a watched drawing's tables, header, block
// definitions, groups and image definitions for the undo log, as DocState
// says (its functions are the log's: undo_log.cpp).
class UndoWatch final : public TableWatch, public HeaderVars::Watch, public ObjectWatch {
 public:
  explicit UndoWatch(DocState& doc) : doc_(doc) {}
  void added(TableKind table, const TableRecord& rec) override;
  void changing(TableKind table, const TableRecord& rec) override;
  void removed(TableKind table, std::unique_ptr<TableRecord> rec, std::size_t place) override;
  void changing(const std::string& name, const HeaderVars::Var* now, std::size_t place) override;
  void added(ObjectKind kind, Handle h) override;
  void changing(ObjectKind kind, Handle h) override;
  void removed(ObjectKind kind, Handle h, KeptObject was, std::size_t place) override;

 private:
  bool noting() const;
  DocState& doc_;
};

// Everything a document's objects share; entities and sets hold it weakly,
// so that they fail once the document is closed.
struct DocState {
  DocState();
  // A closed drawing's memory goes back to the system with it.
  ~DocState();
  std::unique_ptr<Drawing> drawing;
  std::weak_ptr<CadSession> session;
  // The same session, looked at while `session` has not expired: every
  // call of the automation interface checks that its session is alive, and
  // taking a hold of it for that would cost two atomic operations a call.
  const CadSession* sessionObject = nullptr;
  // The automation interface's object for this drawing while a holder
  // keeps it: it holds nothing but the drawing, and a program asks for the
  // active document again and again (a selection set made anew for every
  // parcel it clips).
  std::weak_ptr<host::Document> hostDocument;
  std::string name;      // "Drawing1.dwg" or the file's name
  std::string fullName;  // path, "" until saved
  // Named selection sets: name (as given) -> handles in selection order.
  struct SetData {
    std::string name;
    std::vector<Handle> items;
    bool deleted = false;
  };
  std::vector<std::shared_ptr<SetData>> selectionSets;
  std::vector<Handle> previousSelection;  // what a "previous" pick takes
  std::vector<Handle> highlighted;
  // The current view: centre and height in drawing units.
  Point2 viewCenter{0, 0};
  double viewHeight = 1000;
  bool closed = false;
  // The drawing was made ready for writing where it was read, and nothing
  // has changed it since: the first fingerprint taken of it, as it opens,
  // need not make it ready again.
  bool preparedForWriting = false;
  // Counts the automation calls that reached this drawing.  Any of them may
  // have changed it; the drawing window redraws once they stop coming.
  std::uint64_t touched = 0;
  // InitializeUserInput's rules for the next prompt, and the last keyword.
  struct InputRules {
    int bits = 0;
    std::vector<std::string> keywords;
  } inputRules;
  std::string lastInput;

  // --- the command line's state of this drawing ---
  // The gripped (pickfirst) selection that sssetfirst sets.
  std::vector<Handle> pickfirst;
  // The drawing's LISP symbols; made on first use.
  std::shared_ptr<lisp::Environment> lisp;
  // The WIPEOUT Frames option (off: frames hidden and wipeouts not pickable)
  // and the IMAGEFRAME setting (0 hidden, 1 shown and plotted, 2 shown).
  bool wipeoutFrames = true;
  int imageFrame = 1;
  // The command Enter repeats at the command prompt.
  std::string lastCommand;
  // UNDO's log, newest last, and the model space as the command line left
  // it, to find what automation calls changed in between
  // (cad/db/undo_log.h).
  std::deque<UndoStep> undoLog;
  // An undo group (StartUndoMark .. EndUndoMark): its depth, its name, and
  // where its steps begin in the log.  While one is open, automation calls
  // keep a copy of each existing entity they change, once, until the next
  // string sent or the group's end makes a step of them; a call that
  // changes only an entity's properties keeps those alone.
  int undoGroupDepth = 0;
  std::string undoGroupName;
  std::size_t undoGroupStart = 0;
  std::vector<std::unique_ptr<Entity>> changedBefore;
  HandleSet changedHandles;
  PropertiesBefore changedProperties;
  HandleSet propertiesHandles;
  // The table records, block definitions, groups, image definitions and
  // header variables changed since the last step was cut (by a command of
  // the command line, or by automation calls in an undo group), each as it
  // was before its first change; the watch on
  // the drawing that notes them (cad/db/undo_log.h).  A command of the
  // command line runs while `commandDepth` is above 0; U itself notes
  // nothing (`undoing`).
  std::vector<RecordBefore> recordsBefore;
  std::set<std::pair<TableKind, Handle>> recordsNoted;
  std::vector<ObjectBefore> objectsBefore;
  std::set<std::pair<ObjectKind, Handle>> objectsNoted;
  std::vector<VariableBefore> variablesBefore;
  std::unordered_set<std::string> variablesNoted;
  int commandDepth = 0;
  bool undoing = false;
  UndoWatch undoWatch{*this};
  // The moment the command line last finished: the drawing's erase log size
  // and its next handle then.
  std::size_t snapshotErased = 0;
  Handle snapshotSeed = 0;
  bool snapshotTaken = false;

  Drawing& db() const { return *drawing; }
};
using DocStatePtr = std::shared_ptr<DocState>;

}  // namespace dravik::cad
