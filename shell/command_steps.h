// The steps every drawing command takes on its way to the drawing, each
// written once: the connected drawing, fresh named selection sets filled
// on screen or from the whole drawing, selection filters, questions and
// notices on the command line, picks, command strings, the zoom about an
// entity, the flag line and the probe polygon that find a position, the
// report file shown in Notepad, and the feature-code record.
//
// A command's own folder keeps only the steps no other folder needs; a
// step two folders share lives here (shell/README.md).
//
// Every step here skips what fails, the commands' usual convention: a step
// that cannot be done gives an empty result and shows nothing, unless its
// comment says otherwise.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/host/automation.h"
#include "shell/host/connect.h"
#include "shell/maimod_keys.h"

namespace dravik::shell {

// ---------------------------------------------------------------------------
// The connected drawing (ConnectPreamble)

// The active drawing of the connected CAD, or nullptr when there is none
// (no CAD connected, no drawing open); never fails to its caller.
host::DocumentPtr ActiveDocument();
// The same, and without a drawing the box "没有打开的图形！" (titled "提示")
// says so: for the commands whose quiet end would look like a finished run.
host::DocumentPtr ActiveDocumentOrNotice();

// The connect step at the head of a command in the given form, then the
// active drawing.  nullptr ends the command: no CAD runs (a form with the
// box has shown it), or no drawing is open (every drawing step would fail).
host::DocumentPtr ConnectedDocument(const host::ConnectForm& form = {});
// The same, and when a CAD runs without an open drawing the box
// "没有打开的图形！" says so (ActiveDocumentOrNotice); with no CAD running, a
// form without the connect box ends without a word, as it does elsewhere.
host::DocumentPtr ConnectedDocumentOrNotice(const host::ConnectForm& form = {});

// The forms of the connect step the commands carry.
inline constexpr host::ConnectForm kFullConnect{};
// Without making the CAD visible.
inline constexpr host::ConnectForm kNoVisibleConnect{true, false, true, true};
// No box when no CAD runs; made visible and brought to the front, not maximised.
inline constexpr host::ConnectForm kQuietConnect{false, true, true, false};
// The lookup alone (the box when no CAD runs): nothing is shown or moved.
inline constexpr host::ConnectForm kLookupConnect{true, false, false, false};

// ---------------------------------------------------------------------------
// Selection sets (RecreateSelectionSet) and filters (SelectionFilter)

// A fresh, empty selection set of that name in the active drawing (a set of
// the name is deleted first); nullptr when none can be made.  The set stays
// in the drawing.
host::SelectionSetPtr RecreateSelectionSet(const std::string& name);

// The entities of a selection set, in set order; members that cannot be
// read (erased since the selection) are left out, and nothing for no set.
host::Entities Items(const host::SelectionSetPtr& set);
// The set's count; 0 for no set or when it cannot be read.
int CountOf(const host::SelectionSetPtr& set);

// Recreates the named set and lets the user select on screen with the
// filter.  The set is returned even when the selection was cancelled or
// failed (it then holds what the host left in it, normally nothing);
// nullptr when no set could be made.
host::SelectionSetPtr SelectOnScreenSet(const std::string& setName, const host::SelectionFilter& filter = {});
// The same, giving the selected entities in set order: none when the set
// could not be made or the selection was cancelled or failed.
host::Entities SelectOnScreen(const std::string& setName, const host::SelectionFilter& filter = {});
// Lets the user select on screen into a set the command made earlier; the
// selected entities, none for Esc, a missing set or a failing step.
host::Entities SelectOnScreen(const host::SelectionSetPtr& set, const host::SelectionFilter& filter);

// Recreates the named set and fills it with every entity of the drawing
// that passes the filter (selection mode "all", no picking).  nullptr when
// the set could not be made; a failing selection leaves it empty.
host::SelectionSetPtr SelectAllSet(const std::string& setName, const host::SelectionFilter& filter = {});
// The same, giving the entities: none when any step failed.
host::Entities SelectAll(const std::string& setName, const host::SelectionFilter& filter = {});

// A filter of one pair (code, value), or of two pairs (ANDed).  The values
// go to the host as they are: a value taken from the drawing or a file
// passes through FilterLiteral (shell/command_text.h) first.
host::SelectionFilter Filter(std::int16_t code, host::Variant value);
host::SelectionFilter Filter(std::int16_t code1, host::Variant value1, std::int16_t code2, host::Variant value2);
// A filter from code, value, code, value ... (FilterPairs, through
// MaiMod::BuildFilter); fails as BuildFilter does for a malformed list.
host::SelectionFilter Filter(std::initializer_list<host::Variant> pairs);

// The layer of that name, added when the drawing lacks it (the layer
// table's Add returns the existing one); nullptr when it cannot be had.
host::LayerPtr EnsureLayer(const host::DocumentPtr& doc, const std::string& name);

// The entity's kind as the host names it ("AcDbText", "AcDbPolyline"), ""
// when it cannot be read.
std::string KindOf(const host::EntityPtr& entity);

// Every entity of the drawing on the layer; the name matches only itself,
// never as a pattern.
host::SelectionSetPtr SelectLayer(const std::string& setName, const std::string& layer);

// ---------------------------------------------------------------------------
// The command line

// Writes to the CAD's command line as it stands (no line break added).
void Prompt(host::Document& doc, std::string_view text);
void Prompt(const host::DocumentPtr& doc, std::string_view text);

// A question on the command line without blanks (an answer ends at a blank
// or at Enter; Enter alone gives "").  nullopt when the user cancelled it
// with Esc or it could not be asked.
std::optional<std::string> Ask(host::Document& doc, const std::string& question);
std::optional<std::string> Ask(const host::DocumentPtr& doc, const std::string& question);

// Types a command string on the CAD's command line; false when it failed.
bool Send(const host::DocumentPtr& doc, std::string_view text);

// An entity picked at the prompt; nullptr when the pick is cancelled,
// empty or fails.
host::EntityPtr PickEntity(const host::DocumentPtr& doc, const std::string& prompt);
// The layer of an entity the user picks; nothing when the pick is
// cancelled, empty or fails.
std::optional<std::string> PickedLayer(const host::DocumentPtr& doc, const std::string& prompt);
// A point asked for at a prompt; nothing when cancelled, empty or failing.
std::optional<host::Point3> PickPoint(const host::DocumentPtr& doc, const std::string& prompt);

// Whether a failing host step was the user's Esc at a prompt.
bool Cancelled(std::int32_t err);

// EscAbort: one poll of the Esc key by a long loop (MaiMod::EscAbort).
using MaiMod::EscAbort;

// FilediaGuard: "filedia" is 0 while the guard lives and 1 afterwards, on
// every path out of the command, so that command strings ask for file
// names on the command line and open no dialog.
class FilediaGuard {
 public:
  explicit FilediaGuard(host::DocumentPtr doc);
  ~FilediaGuard();
  FilediaGuard(const FilediaGuard&) = delete;
  FilediaGuard& operator=(const FilediaGuard&) = delete;

 private:
  host::DocumentPtr doc_;
};

// VariableGuard: the system variables a command sets as its working state
// (OSMODE above all, CLAYER, TEXTSTYLE…) go back to the values they held
// before the command on every path out of it: its end, Esc, a failing
// step.  Each variable is read the first time the guard sets it; a
// variable that cannot be read is set but not given back.  A variable
// whose setting is the command's visible purpose (the user works on with
// it) is set directly, not through the guard.
class VariableGuard {
 public:
  explicit VariableGuard(host::DocumentPtr doc);
  ~VariableGuard();
  VariableGuard(const VariableGuard&) = delete;
  VariableGuard& operator=(const VariableGuard&) = delete;

  // Sets the variable, remembering what it held first; a failing step is
  // skipped.
  void Set(const std::string& name, const host::Variant& value);

 private:
  host::DocumentPtr doc_;
  std::vector<std::pair<std::string, host::Variant>> saved_;
};

// Whether the entity lies on a locked layer, where the CAD refuses to
// change or erase it: a command that replaces entities asks this before it
// draws the replacement, so that nothing is drawn beside a source that
// must stay.  An entity or layer that cannot be read counts as locked.
bool OnLockedLayer(host::Document& doc, const host::Entity& entity);

// SendWriteBlock: sends a write-block command string ("-wblock …", with
// "filedia" at 0 meanwhile) and keeps in the drawing what it wrote.  The
// CAD's write-block takes the objects it writes out of the drawing; a
// write is a copy to a file here, never a removal, so the one step is
// undone ("_U") when it took anything away, and the file stays written.
// False when the drawing does not hold again what it held before.
bool SendWriteBlock(const host::DocumentPtr& doc, std::string_view command);

// Brings the toolbar window to the front by its caption; nothing happens
// when no window of that caption is shown.
void BringToolbarForward();

// ---------------------------------------------------------------------------
// Finding a position: the zoom (ZoomToEntity), the flag line (FlagLine) and
// the probe polygon (ProbePolygon)

struct Box {
  host::Point3 min, max;
};

// The bounding box of an entity; nullopt when the host cannot give it.
std::optional<Box> BoundingBox(const host::Entity& entity);
std::optional<Box> BoundingBox(const host::EntityPtr& entity);

// The view window from (lower − margin) to (upper + margin) in x and y
// (z as given), through AutoAcadApp.
void ZoomWindow(const host::Point3& lower, const host::Point3& upper, double margin = 0);
// The view window about a point: `half` to each side of it.
void ZoomAbout(const host::Point3& centre, double half);
// ZoomToEntity: the entity's bounding box widened by `margin` on every
// side.  Returns the box (nullopt and no zoom when it cannot be read).
std::optional<Box> ZoomToEntity(const host::Entity& entity, double margin);
std::optional<Box> ZoomToEntity(const host::EntityPtr& entity, double margin);

// The forms of the flag line the commands draw.
enum class FlagForm {
  Upward,               // old-style polyline from (x, 0, 0) up to (x, y, 0)
  Downward,             // old-style polyline from (x, y, 0) down to (x, 0, 0)
  DownwardLightweight,  // lightweight polyline from (x, y) down to (x, 0)
};
// FlagLine: a two-vertex polyline in model space between the position and
// the drawing's x axis, so that the position can be found.  It is updated
// and left on the drawing's current layer and colour, or put on `layer`
// when one is given.  nullptr when it could not be added.
host::EntityPtr AddFlagLine(host::Document& doc, double x, double y, FlagForm form = FlagForm::Upward,
                            const std::string& layer = {});
host::EntityPtr AddFlagLine(const host::DocumentPtr& doc, double x, double y, FlagForm form = FlagForm::Upward,
                            const std::string& layer = {});

// The factor by which the probe turns degrees into radians, as the
// commands have always used it (not the exact pi/180: the vertex of 330
// degrees lies about 0.0011 radians short).
inline constexpr double kProbeDegree = 0.01745;
// ProbePolygon: twelve vertices about `centre` at the distance `radius`,
// at 30 k degrees (k = 0..11, turned by kProbeDegree) through the host's
// PolarPoint, each with z = 0, as 36 doubles for a crossing-polygon
// selection.  Empty when the host cannot compute the points.
std::vector<double> ProbePolygon(host::Utility& util, const host::Point3& centre, double radius);

// ---------------------------------------------------------------------------
// The report file (NotepadReport)

// The report file every listing is written to.
inline constexpr const char* kReportFile = "d:\\watch.txt";

// Rewrites the report file with the lines (GBK, CR LF, replaced in one
// step).  A file that cannot be written is reported in the critical box
// "无法写入报告文件:d:\watch.txt" with the reason, titled "错误", and gives
// false.
bool WriteReport(const std::vector<std::string>& lines);
// The same without the box, for a command that tells a failed write in its
// own words: false, with the reason in `error` when one is given.
bool WriteReportQuietly(const std::vector<std::string>& lines, std::string* error = nullptr);
// Starts the text viewer on the report file with the given program
// ("notepad.exe d:\watch.txt").
void ShowReport(const std::string& program = "notepad.exe");
// NotepadReport: WriteReport, then ShowReport when it was written.
bool NotepadReport(const std::vector<std::string>& lines);

// ---------------------------------------------------------------------------
// The progress of a long walk over entities

// A window that shows how far a long command has come (the map checking
// dialog's "处理进度:" bar): it links itself while it is open, and
// without it (the headless runner, a closed dialog) nothing shows.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  // done of total items handled; total > 0.
  virtual void ShowProgress(int done, int total) = 0;
  // The walk has ended: nothing is shown.
  virtual void ClearProgress() = 0;
};
void SetProgressDisplay(ProgressDisplay* display);
ProgressDisplay* CurrentProgressDisplay();

// One walk's progress: Step() after each item; the display is emptied when
// the walk ends (also when it is left early, by Esc or a failure).  It is
// shown once a percent, so that a walk over a large drawing stays fast.  A
// total of 0 shows nothing.
class LoopProgress {
 public:
  explicit LoopProgress(std::size_t total);
  ~LoopProgress();
  LoopProgress(const LoopProgress&) = delete;
  LoopProgress& operator=(const LoopProgress&) = delete;
  void Step();

 private:
  ProgressDisplay* display_;
  int done_ = 0;
  int total_ = 0;
  int shownPercent_ = -1;
};

// ---------------------------------------------------------------------------
// Extended data and the feature-code record (CassCodeXData)

// The entity's extended data of all applications (empty when it has none
// or cannot be read).
host::XDataArrays AllXData(const host::Entity& entity);
host::XDataArrays AllXData(const host::EntityPtr& entity);

// The record that gives an entity a code under an application: 1001 app,
// 1000 code.  Setting it replaces what the entity held under that
// application and keeps the records of the others.  Feature codes go
// through SetFeatureCode, which picks the application's name.
host::XDataArrays CodeRecord(const std::string& app, const std::string& code);

// The CASS feature-code application goes by three names: "SOUTH" (as CASS
// writes it), "south" and "Radoz".  They are one application: a reader
// takes whichever record the entity carries, a writer writes into the
// record that exists, keeping its name, and creates "SOUTH" when there is
// none.  When an entity carries both "SOUTH" and "Radoz", the "SOUTH"
// record is the one read and written; the other is left as it is.
inline constexpr const char* kFeatureApp = "SOUTH";
// Whether an application name is one of the feature-code application's
// names (letter case aside, as the CAD compares application names).
bool IsFeatureApp(std::string_view app);

// The entity's feature-code record as its own list: item 0 the 1001 name
// under which the entity carries it, item 1 the feature code, then the
// items that follow (the parcel attributes on parcels).  The records of
// other applications are not part of it.  Empty when the entity carries no
// record of the application or it cannot be read.
host::XDataArrays ReadFeatureRecord(const host::Entity& entity);
host::XDataArrays ReadFeatureRecord(const host::EntityPtr& entity);

// Writes a feature-code record back: item 0 is set to the name of the
// record the entity carries (kFeatureApp when it carries none), whatever
// the caller put there, and the record replaces that one alone; the
// records of other applications stay byte for byte.  A record of the
// 1001 item alone removes the application's record.  False when the record
// is empty or the host refuses it.
bool WriteFeatureRecord(host::Entity& entity, host::XDataArrays record);
bool WriteFeatureRecord(const host::EntityPtr& entity, host::XDataArrays record);

// Gives the entity the feature code: its feature-code record becomes
// [name, code] (what followed the code before is replaced, as writing a
// code always has).  False when it could not be written.
bool SetFeatureCode(host::Entity& entity, const std::string& code);
bool SetFeatureCode(const host::EntityPtr& entity, const std::string& code);

// The feature code of an entity (CassCodeXData), as text: the first string
// of its feature-code record; an entity without such a record gives the
// second value of its extended data read for all applications (the code
// of whichever record comes first).  nullopt when it has no extended data,
// fewer than two values, or cannot be read.
std::optional<std::string> FeatureCode(const host::Entity& entity);
std::optional<std::string> FeatureCode(const host::EntityPtr& entity);

}  // namespace dravik::shell
