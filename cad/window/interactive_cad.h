// Our CAD as a person runs it: the server registered under
// "Autocad.application", the session it starts and the main window that
// shows the session and answers its prompts.
//
// The program sets it up once (a QApplication and the platform services
// must exist):
//
//   cad::InteractiveCad cad;
//   host::SetApplicationServer(&cad);
//   host::SetConnectUi({<message box>, [&cad](const std::string& title) {
//                         return cad.ActivateWindow(title); }});
//   cad.Start(argc > 1 ? argv[1] : "");   // the drawing, or a new one
//
// Commands then find the CAD through host::GetObject and talk to the user
// in its window.  Closing the window closes the CAD (after offering to save
// changed drawings): commands find no running CAD until one is started
// again (host::CreateObject, or Start), which brings the window back.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cad/host/host_session.h"
#include "shell/host/connect.h"

namespace dravik::cad {

class CadMainWindow;

// A drawing file read on a thread of its own from the moment the program
// knows it, while the CAD's windows are still being made, for
// InteractiveCad::StartOpening to take over.  The reader makes a drawing
// nothing else sees, as StartOpening's own does.
class DrawingReadAhead {
 public:
  // `native`: the file's path as the session will find it (NativePath).
  DrawingReadAhead(std::filesystem::path native, std::string fileName);
  ~DrawingReadAhead();  // waits for the thread
  DrawingReadAhead(const DrawingReadAhead&) = delete;
  DrawingReadAhead& operator=(const DrawingReadAhead&) = delete;

  // What was read, once the thread is done (waited for), where it is the
  // file named so and found there; nothing otherwise.
  std::optional<CadSession::ReadFile> Take(const std::filesystem::path& native, const std::string& fileName);
  // Whether the reading has ended.
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // Where readers for the rest of the cores wait: opened once the windows
  // are up (by whoever made them, from any thread, at any time, also after
  // this was handed on), the reading takes those cores too.
  std::shared_ptr<ReaderGate> MoreReaders() const { return moreReaders_; }

 private:
  const std::filesystem::path native_;
  const std::string fileName_;
  const std::shared_ptr<ReaderGate> moreReaders_;
  CadSession::ReadFile file_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class InteractiveCad : public host::ApplicationServer {
 public:
  InteractiveCad();
  ~InteractiveCad() override;
  InteractiveCad(const InteractiveCad&) = delete;
  InteractiveCad& operator=(const InteractiveCad&) = delete;

  // Starts the CAD if it does not run and shows its window with the
  // drawing file (DXF; "" for a new drawing).  A file that cannot be read
  // is reported in a box and a new drawing is opened in its place; the
  // result is false then.
  bool Start(const std::string& drawingPath = {});
  // Starts the CAD as Start does, but with its window up at once: the
  // window says it is opening the drawing file while a thread of its own
  // reads it, and the drawing opens on the program's thread once read (a
  // file that cannot be read is reported then, as Start reports it).
  // While it is read the session has no document; a session closed in the
  // meantime never gets it.  "" starts with a new drawing, as Start does.
  // A reading of the file begun ahead is taken over where it reads the
  // file the session finds under that name (and waited for and dropped
  // where not).
  void StartOpening(const std::string& drawingPath, std::unique_ptr<DrawingReadAhead> ahead = nullptr);
  // Whether a drawing StartOpening reads has yet to open.
  bool Opening() const { return opening_; }
  // The running session (nullptr while the CAD is closed).
  std::shared_ptr<CadSession> Session() const { return session_; }
  CadMainWindow& Window() const { return *window_; }

  // For the connect step: brings the CAD window to the front when its title
  // is `title` or begins with it (the session's Caption); false otherwise.
  bool ActivateWindow(const std::string& title);

  // Runs for each session started, before its window shows (for example to
  // give it the program's drive folders as its NativePath).
  void SetSessionSetup(std::function<void(CadSession&)> setup) { setup_ = std::move(setup); }

  // --- host::ApplicationServer ---
  host::ApplicationPtr GetRunning() override;
  host::ApplicationPtr Create() override;

 private:
  std::shared_ptr<CadSession> StartSession();
  void Closed();
  // The end of StartOpening, on the program's thread.
  // On the program's thread once the reading thread is done: `file` is
  // looked at only after the thread is joined, which orders all it wrote
  // before what this thread reads.
  void Opened(const std::weak_ptr<CadSession>& opener, const std::shared_ptr<CadSession::ReadFile>& file);
  // Reports a drawing file that cannot be opened.
  void CannotOpen(const std::string& drawingPath, const std::string& why);

  std::unique_ptr<CadMainWindow> window_;
  std::unique_ptr<CadServer> server_;
  std::shared_ptr<CadSession> session_;
  std::function<void(CadSession&)> setup_;
  std::thread loader_;  // reads the drawing of StartOpening
  bool opening_ = false;
};

}  // namespace dravik::cad
