// Our CAD behind the automation API: the running session (the application
// object), its documents and their collections, over the drawing database.
//
// A session is "the CAD is running": commands find it through
// host::GetObject while it runs; after Stop() every object it handed out
// fails its calls, as the objects of a closed CAD do.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cad/drawing.h"
#include "cad/scripted_user.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::cad {

class CadSession;
namespace lisp {
class Environment;
}

// One step the command line's UNDO can take back: the entities a command
// (or the automation calls between two command strings) added and erased,
// and copies of the ones it changed as they were before.
struct UndoStep {
  std::vector<Handle> added;
  std::vector<Entity*> erased;  // still owned by the drawing, marked erased
  std::vector<std::unique_ptr<Entity>> before;  // copies, handle kept
  bool empty() const { return added.empty() && erased.empty() && before.empty(); }
};

// Everything a document's objects share; entities and sets hold it weakly,
// so that they fail once the document is closed.
struct DocState {
  std::unique_ptr<Drawing> drawing;
  std::weak_ptr<CadSession> session;
  std::string name;        // "Drawing1.dwg" or the file's name
  std::string fullName;    // path, "" until saved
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
  // Draw order changed by DRAWORDER: a rank per entity (front > 0, back < 0);
  // entities without one keep their creation order between them.
  std::map<Handle, long> drawRank;
  long frontRank = 0, backRank = 0;
  // The WIPEOUT Frames option (off: frames hidden and wipeouts not pickable)
  // and the IMAGEFRAME setting (0 hidden, 1 shown and plotted, 2 shown).
  bool wipeoutFrames = true;
  int imageFrame = 1;
  // The command Enter repeats at the command prompt.
  std::string lastCommand;
  // UNDO's log, newest last, and the model space as the command line left
  // it, to find what automation calls changed in between.
  std::deque<UndoStep> undoLog;
  // The moment the command line last finished: the drawing's erase log size
  // and its next handle then.
  std::size_t snapshotErased = 0;
  Handle snapshotSeed = 0;
  bool snapshotTaken = false;

  Drawing& db() const { return *drawing; }
};
using DocStatePtr = std::shared_ptr<DocState>;

// What SendCommand types into: the CAD's command line (cad/command_line.h).
class CommandLine {
 public:
  virtual ~CommandLine() = default;
  virtual void Execute(const DocStatePtr& doc, const std::string& text) = 0;
};

class CadSession : public host::Application, public std::enable_shared_from_this<CadSession> {
 public:
  explicit CadSession(InputSource& input);
  ~CadSession() override;

  // --- host::Application ---
  bool Visible() const override;
  void SetVisible(bool visible) override;
  std::string Caption() const override;
  int WindowState() const override;
  void SetWindowState(int state) override;
  std::string Version() const override;
  host::DocumentPtr ActiveDocument() const override;
  host::Documents& Documents() override;
  void ZoomWindow(const host::Point3& lowerLeft, const host::Point3& upperRight) override;
  void ZoomExtents() override;
  void ZoomAll() override;
  void ZoomCenter(const host::Point3& center, double magnify) override;
  void ZoomScaled(double scale, int scaleType) override;
  std::shared_ptr<host::VlApplication> GetInterfaceObject(const std::string& progId) override;
  bool Alive() const override { return alive_; }

  // --- for the CAD itself (window, runner, tests) ---
  // Opens a drawing as a new document and makes it active.
  host::DocumentPtr OpenDrawing(std::unique_ptr<Drawing> drawing, const std::string& path);
  host::DocumentPtr NewDrawing();
  DocStatePtr ActiveState() const;
  const std::vector<DocStatePtr>& States() const { return docs_; }
  void Activate(const DocStatePtr& doc);
  void Close(const DocStatePtr& doc);
  InputSource& Input() const { return *input_; }
  void SetInput(InputSource& input) { input_ = &input; }
  // The command line SendCommand types into; the session's own one unless
  // another was set.
  void SetCommandLine(CommandLine* cl) { commandLine_ = cl; }
  CommandLine* GetCommandLine() const { return commandLine_; }
  // The version text the application reports ("16.2s (LMS Tech)").
  void SetVersion(std::string version) { version_ = std::move(version); }
  // Where a drawing file named by a command or an automation call lives on
  // this machine ("d:\TempDwg.dwg" is a Windows path); by default the
  // backslashes become slashes.
  std::function<std::filesystem::path(const std::string&)> nativePath;
  std::filesystem::path NativePath(const std::string& path) const;
  // Folders (Windows paths, as NativePath reads them) where the CAD looks
  // for "<name>.dwg" when a block the drawing does not hold is inserted,
  // after the drawing's own folder.
  std::vector<std::string> searchFolders;
  void Shutdown();
  // Fails with kNoApplication once the session has ended.
  void CheckAlive() const;
  // Screen size of the drawing view in pixels (SCREENSIZE).
  Point2 screenSize{1600, 900};

 private:
  class DocumentsImpl;
  InputSource* input_;
  std::unique_ptr<CommandLine> ownCommandLine_;
  CommandLine* commandLine_ = nullptr;
  std::string version_ = "16.2s (LMS Tech)";
  std::vector<DocStatePtr> docs_;
  DocStatePtr active_;
  std::unique_ptr<DocumentsImpl> documents_;
  bool visible_ = true;
  int windowState_ = 1;
  bool alive_ = true;
  int untitled_ = 0;
};

// The registry entry "Autocad.application": starts and stops sessions.
class CadServer : public host::ApplicationServer {
 public:
  explicit CadServer(InputSource& input) : input_(&input) {}
  ~CadServer() override;

  // The CAD starts (if it is not running) and registers itself.
  std::shared_ptr<CadSession> Start();
  // The CAD closes: its objects fail from now on.
  void Stop();
  std::shared_ptr<CadSession> Session() const { return session_; }

  host::ApplicationPtr GetRunning() override;
  host::ApplicationPtr Create() override;

 private:
  InputSource* input_;
  std::shared_ptr<CadSession> session_;
};

// The document object of a DocState.
host::DocumentPtr MakeDocument(const DocStatePtr& state);
// The entity object of a database entity of a document.
host::EntityPtr MakeEntity(const DocStatePtr& state, Entity& e);
// The database entity behind an entity object of ours (nullptr for a
// foreign or erased one).
Entity* EntityOf(const host::EntityPtr& e, DocStatePtr* state = nullptr);

}  // namespace dravik::cad
