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

#include "cad/db/doc_state.h"
#include "cad/db/drawing.h"
#include "cad/host/scripted_user.h"
#include "shell/host/automation.h"
#include "shell/host/connect.h"

namespace dravik::cad {

class ReaderGate;  // cad/dxf/dxf_io.h

class CadSession;

// What the session reaches of the command line, which sits above it
// (cad/command_line/): the line SendCommand types into, and the Visual LISP
// objects over the drawing's LISP evaluator.  Nothing here includes the
// command line; it implements this interface and MakeCommandLine.
class CommandLine {
 public:
  virtual ~CommandLine() = default;
  virtual void Execute(const DocStatePtr& doc, const std::string& text) = 0;
  // What the user typed at the command prompt: as Execute, but a command
  // that selects objects takes the gripped ones first (pick-first), as it
  // does not when a program sends its strings.
  virtual void ExecuteTyped(const DocStatePtr& doc, const std::string& text) { Execute(doc, text); }
  // The interface object GetInterfaceObject gives for `progId` in a session
  // that reports `version`; nullptr when this command line offers none.
  // `activeDocument` gives the drawing its functions run in.
  virtual std::shared_ptr<host::VlApplication> InterfaceObject(const std::string& version, const std::string& progId,
                                                               std::function<DocStatePtr()> activeDocument) {
    return nullptr;
  }
};

// The session's own command line, made when the session starts; defined by
// the command line (cad/command_line/command_line.cpp).
std::unique_ptr<CommandLine> MakeCommandLine(CadSession& session);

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
  // Opening a drawing file in two steps, so that the file may be read on
  // a thread of its own: ReadDrawingFile looks at no session and no
  // drawing but the one it makes (the file's native path is found first,
  // NativePath), and OpenReadDrawing opens what it read as Documents().Open
  // does, on the program's thread (kFileError when it could not be read).
  // A file open already (however its name is spelt) is not opened again,
  // by either: its drawing comes to the front and is the one returned, so
  // that no two drawings are ever saved into one file, the later save
  // losing what the earlier one wrote.
  // `mostReaders`: the threads the reading may use at most.
  struct ReadFile {
    std::string fileName;
    std::unique_ptr<Drawing> drawing;
    std::string error;    // why it could not be read
    std::string repairs;  // what the user is told of the reading: its repairs and notes
    // Made ready for writing where it was read (prepareDxfWrite), so that
    // the program's thread need not when it takes its first fingerprint.
    bool preparedForWriting = false;
    std::size_t readers = 1;  // the threads that read its entities
  };
  // `mostReaders`, `moreReaders` and `indexHandlesNext`: as in ReadOptions.
  static ReadFile ReadDrawingFile(const std::filesystem::path& native, const std::string& fileName,
                                  std::size_t mostReaders = 8, std::shared_ptr<ReaderGate> moreReaders = {},
                                  bool indexHandlesNext = false);
  host::DocumentPtr OpenReadDrawing(ReadFile file);
  // The open drawing kept in the file `fileName` names (found as
  // NativePath finds it), however the name spells it; nullptr when none
  // is.  `except` does not count (the drawing being saved under the name).
  DocStatePtr OpenDocumentOf(const std::string& fileName, const DocState* except = nullptr) const;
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
  // Folders the program adds after those, asked at each search (its own
  // folder, the support folder the user set), so a changed setting counts.
  std::function<std::vector<std::string>()> programSearchFolders;
  // Where a block file of the drawing is looked for, in order, as folders
  // of this machine: the drawing's own folder, then the search folders,
  // then the program's.
  std::vector<std::filesystem::path> BlockFileFolders(const DocState& doc) const;
  void Shutdown();
  // Fails with kNoApplication once the session has ended.
  void CheckAlive() const;
  // Screen size of the drawing view in pixels (SCREENSIZE).
  Point2 screenSize{1600, 900};

 private:
  class DocumentsImpl;
  // An open drawing asked to be opened again: it comes to the front.
  host::DocumentPtr ToFront(const DocStatePtr& doc);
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

// Whether two paths of this machine name one file: the same file through
// another spelling ("./", ".."), a symbolic link or another hard link; where
// neither is there, the same place once both are spelt out in full.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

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
