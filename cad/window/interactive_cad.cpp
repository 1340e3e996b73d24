#include "cad/window/interactive_cad.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "cad/dxf/dxf_io.h"
#include "cad/window/cad_main_window.h"
#include "cad/window/screen_user.h"
#include "cad/window/view_render.h"
#include "platform/services.h"
#include "shell/host/error.h"

namespace dravik::cad {

namespace {

// Reads a drawing file into a drawing nothing else sees (on a thread of
// its own), ready for writing there for the fingerprint the window takes
// as the drawing opens.  Four readers while the windows are made: the
// cores more readers would take are the ones the window and the screen's
// server want then, and the windows made with eight readers beside them
// came up half as late again.  Readers for the other cores wait at
// `moreReaders`, opened once the windows are up, and read what is left.
CadSession::ReadFile ReadForOpening(const std::filesystem::path& native, const std::string& fileName,
                                    std::shared_ptr<ReaderGate> moreReaders = {}) {
  constexpr std::size_t kReadersBesideTheWindows = 4;
  CadSession::ReadFile file = CadSession::ReadDrawingFile(native, fileName, kReadersBesideTheWindows,
                                                          std::move(moreReaders), /*indexHandlesNext=*/true);
  // the first picture's sketch made meanwhile
  if (file.drawing) PrepareSketch(*file.drawing);
  if (file.drawing) try {
      prepareDxfWrite(*file.drawing);
      file.preparedForWriting = true;
    } catch (const std::exception&) {
      // the program's thread prepares it, and meets the fault, itself
    }
  return file;
}

}  // namespace

DrawingReadAhead::DrawingReadAhead(std::filesystem::path native, std::string fileName)
    : native_(std::move(native)), fileName_(std::move(fileName)), moreReaders_(std::make_shared<ReaderGate>()) {
  thread_ = std::thread([this] {
    file_ = ReadForOpening(native_, fileName_, moreReaders_);
    done_.store(true, std::memory_order_release);
  });
}

DrawingReadAhead::~DrawingReadAhead() {
  if (thread_.joinable()) thread_.join();
}

std::optional<CadSession::ReadFile> DrawingReadAhead::Take(const std::filesystem::path& native,
                                                           const std::string& fileName) {
  // Joined before anything it wrote is looked at.
  if (thread_.joinable()) thread_.join();
  if (native != native_ || fileName != fileName_) return std::nullopt;
  return std::move(file_);
}

InteractiveCad::InteractiveCad()
    : window_(std::make_unique<CadMainWindow>()), server_(std::make_unique<CadServer>(window_->User())) {
  window_->SetOnClosed([this] { Closed(); });
}

InteractiveCad::~InteractiveCad() {
  // A drawing still being read is waited for and dropped: its hand-over
  // is posted to the window, which goes with this.
  if (loader_.joinable()) loader_.join();
  window_->SetOnClosed({});
  window_->Bind(nullptr);
  session_.reset();
  server_->Stop();
}

std::shared_ptr<CadSession> InteractiveCad::StartSession() {
  const bool fresh = !server_->Session();
  std::shared_ptr<CadSession> s = server_->Start();
  if (fresh && setup_) setup_(*s);
  if (s != session_) {
    session_ = s;
    window_->Bind(s);
  }
  return s;
}

bool InteractiveCad::Start(const std::string& drawingPath) {
  std::shared_ptr<CadSession> s = StartSession();
  // (open already: in front, and marked as it was)
  if (!drawingPath.empty() && window_->BringForwardIfOpen(drawingPath)) return true;
  const std::vector<DocStatePtr> before = s->States();
  bool ok = true;
  if (!drawingPath.empty()) {
    try {
      s->Documents().Open(drawingPath);
    } catch (const host::HostError& e) {
      ok = false;
      CannotOpen(drawingPath, e.what());
    }
  }
  if (s->States().empty()) s->NewDrawing();
  // Marked after the catching up: its automation calls would wait for the
  // fingerprint the marking starts.
  window_->SyncFromSession();
  // Only a drawing opened here is as its file has it: one the session had
  // keeps its mark of changes not saved.
  if (const DocStatePtr active = s->ActiveState(); std::find(before.begin(), before.end(), active) == before.end())
    window_->MarkSaved(active);
  return ok;
}

void InteractiveCad::CannotOpen(const std::string& drawingPath, const std::string& why) {
  const std::string text = "不能打开图形文件“" + drawingPath + "”。\n" + why;
  if (platform::HasCurrent())
    platform::MsgBox(text, platform::Icon::Critical, platform::Buttons::Ok, "错误");
  else
    window_->User().Print(text);
}

void InteractiveCad::StartOpening(const std::string& drawingPath, std::unique_ptr<DrawingReadAhead> ahead) {
  if (drawingPath.empty() || opening_) {
    Start(drawingPath);
    return;
  }
  std::shared_ptr<CadSession> s = StartSession();
  if (window_->BringForwardIfOpen(drawingPath)) return;
  const std::filesystem::path native = s->NativePath(drawingPath);
  window_->SetOpening(drawingPath);
  window_->User().HoldTyped();
  // the first picture's memory made while the drawing is read
  PrepareLayers(window_->size());
  std::weak_ptr<CadSession> opener = s;
  opening_ = true;
  // The thread reads into a drawing of its own, which nothing else sees
  // until the program's thread opens it.
  loader_ = std::thread([this, native, drawingPath, opener, ahead = std::move(ahead)] {
    std::optional<CadSession::ReadFile> read = ahead ? ahead->Take(native, drawingPath) : std::nullopt;
    auto file = std::make_shared<CadSession::ReadFile>(read ? std::move(*read) : ReadForOpening(native, drawingPath));
    QMetaObject::invokeMethod(
        window_.get(), [this, opener, file] { Opened(opener, file); }, Qt::QueuedConnection);
  });
}

void InteractiveCad::Opened(const std::weak_ptr<CadSession>& opener,
                            const std::shared_ptr<CadSession::ReadFile>& file) {
  if (loader_.joinable()) loader_.join();
  const std::shared_ptr<CadSession> s = opener.lock();
  if (!s || s != session_ || !s->Alive()) {
    ForgetPreparedSketch();
    opening_ = false;
    window_->SetOpening({});
    window_->User().DropHeld();
    return;
  }
  // A command the user started meanwhile (in a drawing of its own) keeps
  // its active drawing until it ends, as the menu's opening waits for it.
  if (window_->User().Waiting() || window_->User().Busy()) {
    QTimer::singleShot(100, window_.get(), [this, opener, file] { Opened(opener, file); });
    return;
  }
  opening_ = false;
  window_->SetOpening({});
  const std::string path = file->fileName;
  // The same file opened meanwhile (by a program, through the automation
  // interface): that drawing stays the one, and what was typed meanwhile
  // runs in it.
  if (window_->BringForwardIfOpen(path)) {
    ForgetPreparedSketch();
    window_->User().RunHeld();
    return;
  }
  DocStatePtr opened;
  bool read = false;
  try {
    s->OpenReadDrawing(std::move(*file));
    opened = s->ActiveState();
    read = true;
  } catch (const host::HostError& e) {
    ForgetPreparedSketch();
    CannotOpen(path, e.what());
  }
  if (s->States().empty()) {
    s->NewDrawing();
    opened = s->ActiveState();
  }
  window_->SyncFromSession();
  if (opened) window_->MarkSaved(opened);
  // What the user typed meanwhile was meant for the drawing read: it runs
  // there, and not in the new drawing that stands in for one unread.
  if (read)
    window_->User().RunHeld();
  else
    window_->User().DropHeld();
}

bool InteractiveCad::ActivateWindow(const std::string& title) {
  if (!session_ || !session_->Alive() || title.empty()) return false;
  CadMainWindow& w = *window_;
  w.SyncFromSession();
  const QString wanted = QString::fromStdString(title);
  if (!w.isVisible() || !w.windowTitle().startsWith(wanted)) return false;
  if (w.isMinimized()) w.showNormal();
  w.raise();
  w.activateWindow();
  return true;
}

host::ApplicationPtr InteractiveCad::GetRunning() {
  if (!session_ || !session_->Alive()) host::Raise(host::kNoApplication, "ActiveX 部件不能创建对象");
  return session_;
}

host::ApplicationPtr InteractiveCad::Create() {
  // A CAD started for a command opens with a new drawing, as it does when
  // started by hand.
  if (!session_ || !session_->Alive()) Start();
  return session_;
}

void InteractiveCad::Closed() {
  window_->Bind(nullptr);
  session_.reset();
  server_->Stop();
}

}  // namespace dravik::cad
