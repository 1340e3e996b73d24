#include "cad/window/cad_main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <utility>

#include "cad/dxf/dxf_io.h"
#include "cad/host/object_snap.h"
#include "cad/window/command_line_widget.h"
#include "cad/window/drawing_view.h"
#include "cad/window/screen_user.h"
#include "platform/busy_cursor.h"
#include "platform/services.h"
#include "shell/host/error.h"

namespace dravik::cad {

namespace {

constexpr int kPollMs = 200;
// A timer's step (the check recorder's blink: look up, colour, update) makes
// a few automation calls a poll; a command at work makes many.  A few are
// drawn at once, many once they stop.
constexpr std::uint64_t kFewCalls = 16;

// A new drawing's running snaps (endpoint, centre, intersection, extension):
// what F3 switches on in a drawing that has none chosen.
constexpr int kNewDrawingSnaps = 4133;

bool SnapsRun(int osmode) { return !(osmode & kOsnapSuspended) && (osmode & ~kOsnapSuspended) != 0; }

int StateOf(Qt::WindowStates s) {
  if (s & Qt::WindowMinimized) return 2;
  if (s & Qt::WindowMaximized) return 3;
  return 1;
}

}  // namespace

CadMainWindow::CadMainWindow(QWidget* parent)
    : QMainWindow(parent),
      view_(new DrawingView),
      commandLine_(new CommandLineWidget),
      tabs_(new QTabBar),
      coordinates_(new QLabel),
      snapState_(new QLabel),
      snapAction_(nullptr),
      user_(new ScreenUser(*view_, *commandLine_, this)),
      poll_(new QTimer(this)) {
  tabs_->setTabsClosable(true);
  tabs_->setDocumentMode(true);
  tabs_->setExpanding(false);
  tabs_->setFocusPolicy(Qt::NoFocus);

  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(view_);
  splitter->addWidget(commandLine_);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setSizes({640, 130});
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(splitter, 1);
  setCentralWidget(central);
  statusBar()->addWidget(coordinates_, 1);
  statusBar()->addPermanentWidget(snapState_);
  setFocusProxy(commandLine_->Input());
  BuildMenus();
  resize(1200, 820);

  connect(tabs_, &QTabBar::currentChanged, this, &CadMainWindow::TabChanged);
  connect(tabs_, &QTabBar::tabCloseRequested, this, &CadMainWindow::TabCloseRequested);
  connect(view_, &DrawingView::cursorMoved, this, &CadMainWindow::UpdateStatus);
  connect(view_, &DrawingView::viewChanged, this, &CadMainWindow::ViewChanged);
  connect(view_, &DrawingView::pictureShown, this, [this] {
    for (auto& [doc, s] : saved_)
      if (s.job) s.job->Release();
  });
  connect(user_, &ScreenUser::drawingMayHaveChanged, this, &CadMainWindow::DrawingChanged);
  user_->SetBeforePrompt([this] { ShowForPrompt(); });
  connect(user_, &ScreenUser::promptShown, this,
          [this] { promptLoopLevel_ = QThread::currentThread()->loopLevel() + 1; });
  connect(poll_, &QTimer::timeout, this, &CadMainWindow::SyncFromSession);
  poll_->start(kPollMs);
  qApp->installEventFilter(this);
}

CadMainWindow::~CadMainWindow() {
  saved_.clear();  // no fingerprint job outlives the window
  qApp->removeEventFilter(this);
  user_->CancelPrompt();
}

void CadMainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  QAction* open = file->addAction(QStringLiteral("打开(&O)..."), this, &CadMainWindow::OpenDrawing);
  open->setShortcut(QKeySequence::Open);
  QAction* save = file->addAction(QStringLiteral("保存(&S)"), this, [this] { SaveDrawing(Active()); });
  save->setShortcut(QKeySequence::Save);
  file->addAction(QStringLiteral("另存为(&A)..."), this, [this] { SaveDrawingAs(Active()); });
  QAction* close = file->addAction(QStringLiteral("关闭(&C)"), this, [this] {
    if (DocStatePtr doc = Active()) CloseDrawing(doc);
  });
  close->setShortcut(Qt::CTRL | Qt::Key_F4);
  file->addSeparator();
  file->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);
  QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
  QAction* undo = edit->addAction(QStringLiteral("放弃(&U)"), user_, &ScreenUser::Undo);
  undo->setShortcut(QKeySequence::Undo);
  QMenu* view = menuBar()->addMenu(QStringLiteral("视图(&V)"));
  view->addAction(QStringLiteral("范围缩放(&E)"), this, &CadMainWindow::ZoomExtents);
  // The drawings' tabs in turn, as desktop programs with tabs go through
  // theirs (Shift+Tab comes from X as Backtab, which Qt matches too).
  QMenu* windows = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
  windows->addAction(QStringLiteral("下一个图形(&N)"), this, [this] { SwitchTab(1); })
      ->setShortcut(Qt::CTRL | Qt::Key_Tab);
  windows->addAction(QStringLiteral("上一个图形(&P)"), this, [this] { SwitchTab(-1); })
      ->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab);
  QMenu* tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
  snapAction_ = tools->addAction(QStringLiteral("对象捕捉(&O)"), this, &CadMainWindow::ToggleObjectSnap);
  snapAction_->setShortcut(Qt::Key_F3);
  snapAction_->setShortcutContext(Qt::WindowShortcut);
  snapAction_->setCheckable(true);
}

DocStatePtr CadMainWindow::Active() const {
  if (!session_ || !session_->Alive()) return nullptr;
  return session_->ActiveState();
}

// --- following the session --------------------------------------------------------

void CadMainWindow::Bind(std::shared_ptr<CadSession> session) {
  session_ = std::move(session);
  saved_.clear();
  seen_ = {};
  user_->SetSession(session_);
  if (!session_) {
    view_->SetDocument(nullptr);
    hide();
    appliedVisible_ = false;
    return;
  }
  // Apply the session's window state afresh.
  appliedVisible_ = !session_->Visible();
  appliedState_ = 0;
  SyncFromSession();
}

void CadMainWindow::SyncFromSession() {
  if (syncing_) return;
  syncing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{syncing_};

  if (!session_ || !session_->Alive()) {
    while (tabs_->count() > 0) tabs_->removeTab(0);
    view_->SetDocument(nullptr);
    return;
  }
  const auto& docs = session_->States();
  const DocStatePtr active = session_->ActiveState();
  // (its jobs stop with a document that has gone)
  std::erase_if(saved_, [&](const auto& kv) {
    return std::none_of(docs.begin(), docs.end(), [&](const DocStatePtr& d) { return d.get() == kv.first; });
  });
  const bool heldStill = active && touchesPolled_ == Touches{active.get(), active->touched};

  // Tabs: one per document, in the session's order, a changed one marked.
  {
    const QSignalBlocker block(tabs_);
    if (tabs_->count() != static_cast<int>(docs.size())) {
      while (tabs_->count() > 0) tabs_->removeTab(0);
      for (std::size_t i = 0; i < docs.size(); ++i) tabs_->addTab(QString());
      // The tabs coming or going change the view's size: the view takes
      // it now, before the picture of the drawing it shows next is asked
      // for, rather than paint the picture twice.
      centralWidget()->layout()->activate();
    }
    for (std::size_t i = 0; i < docs.size(); ++i)
      if (docs[i] == active) tabs_->setCurrentIndex(static_cast<int>(i));
  }
  std::string caption = session_->Caption();
  if (!active && !opening_.empty()) caption += " - [正在打开 " + opening_ + "…]";
  caption_ = QString::fromStdString(caption);
  ShowMarks();
  view_->SetDocument(active);
  view_->SetNote(!active && !opening_.empty() ? QStringLiteral("正在打开…") : QString());
  // One state in the menu and the status bar: snaps run when some are
  // chosen and they are not switched off.
  const bool snapping = active && SnapsRun(OsnapMode(active->db()));
  snapAction_->setChecked(snapping);
  snapState_->setText(snapping ? QStringLiteral("对象捕捉 开") : QStringLiteral("对象捕捉 关"));

  const bool visible = session_->Visible();
  const int state = session_->WindowState();
  if (visible != appliedVisible_ || state != appliedState_) {
    appliedVisible_ = visible;
    appliedState_ = state;
    if (!visible)
      hide();
    else if (state == 3)
      showMaximized();
    else if (state == 2)
      showMinimized();
    else
      showNormal();
  }

  Seen now;
  now.active = active.get();
  now.documents = docs.size();
  if (active) {
    now.center = active->viewCenter;
    now.height = active->viewHeight;
    now.entities = active->db().modelSpace().size();
    now.seed = active->db().header().getString("$HANDSEED");
    now.highlighted = active->highlighted.size();
    now.grips = active->pickfirst.size();
  }
  const Touches touches{active.get(), active ? active->touched : 0};
  if (!(now == seen_)) {
    seen_ = now;
    touchesDrawn_ = touches;
    view_->CentreInFreePart();
    view_->Refresh();
  } else if (!(touches == touchesDrawn_) &&
             (touches == touchesPolled_ ||
              (touches.doc == touchesPolled_.doc && touches.count - touchesPolled_.count <= kFewCalls))) {
    touchesDrawn_ = touches;
    view_->Refresh();
  }
  touchesPolled_ = touches;

  // Fingerprints last: the automation calls above (the caption, the
  // window's state) pause the drawings' readers, and so would wait for a
  // fingerprint started before them.  Documents seen for the first time
  // are as their file has them.
  for (const auto& d : docs)
    if (!saved_.count(d.get())) MarkSaved(d);
  if (active) CheckModified(active, heldStill);
  ShowMarks();
}

void CadMainWindow::ShowMarks() {
  if (!session_ || !session_->Alive()) return;
  const auto& docs = session_->States();
  const DocStatePtr active = session_->ActiveState();
  if (tabs_->count() == static_cast<int>(docs.size())) {
    const QSignalBlocker block(tabs_);
    for (std::size_t i = 0; i < docs.size(); ++i) {
      const QString label = QString::fromStdString(docs[i]->name) + (ShownModified(docs[i]) ? "*" : "");
      if (tabs_->tabText(static_cast<int>(i)) != label) tabs_->setTabText(static_cast<int>(i), label);
    }
  }
  const QString title = caption_ + (active && ShownModified(active) ? " *" : "");
  if (windowTitle() != title) setWindowTitle(title);
}

void CadMainWindow::ShowForPrompt() {
  SyncFromSession();
  // A prompt needs someone to answer it: a hidden or minimised window comes
  // up, and the application says so.
  if (session_ && session_->Alive() && (!isVisible() || isMinimized())) {
    session_->SetVisible(true);
    if (session_->WindowState() == 2) session_->SetWindowState(1);
    SyncFromSession();
  }
  raise();
  activateWindow();
}

void CadMainWindow::DrawingChanged() {
  ++commands_;
  SyncFromSession();
  view_->Refresh();
}

void CadMainWindow::ViewChanged() {
  if (DocStatePtr doc = Active()) {
    seen_.center = doc->viewCenter;
    seen_.height = doc->viewHeight;
  }
}

void CadMainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || syncing_ || !session_ || !session_->Alive()) return;
  const int state = StateOf(windowState());
  if (state == appliedState_) return;
  appliedState_ = state;
  session_->SetWindowState(state);
}

bool CadMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Keys typed into the window go to the command line, whichever of its
  // parts holds the focus (the view, the tabs, nothing after a dialog or a
  // completion list closed), as in a CAD window; Alt and Ctrl keep the
  // menus' and the window's shortcuts.
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* input = commandLine_->Input();
    if (widget && widget->window() == this && widget != input && !qobject_cast<QMenuBar*>(widget) &&
        !widget->inherits("QMenu")) {
      // A key the input did not take (Shift alone, Down, Page Down) travels
      // on to the input's parents, which are parts of this window too.  It
      // is sent to the input once: the copy's way up ends here, and so does
      // a key the input had in the first place.
      if (event == forwarded_) return true;
      if (QApplication::focusWidget() == input && widget->isAncestorOf(input)) return true;
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!(key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) &&
          key->key() != Qt::Key_Alt && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
        input->setFocus(Qt::OtherFocusReason);
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        // The input's handler may run a command that waits for answers in
        // an event loop of its own: the keys typed meanwhile are new events.
        QEvent* const outer = std::exchange(forwarded_, &copy);
        QCoreApplication::sendEvent(input, &copy);
        forwarded_ = outer;
        return true;
      }
    }
  } else if (event->type() == QEvent::WindowActivate && watched == this) {
    // The window takes the keyboard back with its command line.
    if (focusWidget() != commandLine_->Input()) commandLine_->Input()->setFocus(Qt::ActiveWindowFocusReason);
  }
  // A click or key in another window of the program may have run a command:
  // once it is handled, the window catches up.
  if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) && !refreshQueued_) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() != this) {
      refreshQueued_ = true;
      QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        DrawingChanged();
      });
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- menu commands -------------------------------------------------------------------

CadMainWindow::Changes CadMainWindow::ChangesOf(const DocState& doc) const {
  return {doc.touched,           commands_,
          doc.db().nextHandle(), doc.db().erasedLog().size(),
          doc.undoLog.size(),    doc.undoLog.empty() ? nullptr : &doc.undoLog.back()};
}

void CadMainWindow::SetOpening(const std::string& path) {
  openingPath_ = path;
  opening_ = std::filesystem::path(path).filename().string();
  openingFolder_ = std::filesystem::path(path).parent_path().string();
  SyncFromSession();
}

bool CadMainWindow::JobsMayRun() const {
  // Only where nothing changes the drawing without pausing its readers
  // first: the program's own event loop and the one a prompt waits in, not
  // a command going on after its prompt was answered.
  if (user_->Resuming()) return false;
  const int level = QThread::currentThread()->loopLevel();
  return level <= 1 || (user_->Waiting() && level == promptLoopLevel_);
}

std::unique_ptr<FingerprintJob> CadMainWindow::StartJob(const DocStatePtr& doc, FingerprintJob::Kind kind,
                                                        bool prepared) {
  // Told through the view, whose messages do not pause the drawings'
  // readers (they only read): a message to the window would, and so would
  // stop the next job as it starts.
  auto job = std::make_unique<FingerprintJob>(
      doc, kind,
      [this] {
        QMetaObject::invokeMethod(
            view_, [this] { JobEnded(); }, Qt::QueuedConnection);
      },
      prepared, kind == FingerprintJob::Kind::kSaved && !view_->PictureCurrent());
  poll_->stop();
  return job;
}

bool CadMainWindow::Harvest(Saved& s) {
  if (!s.job || s.job->Running()) return false;
  const std::optional<std::uint64_t> result = s.job->Wait();
  const FingerprintJob::Kind kind = s.job->kind();
  s.job.reset();
  if (kind == FingerprintJob::Kind::kSaved) {
    s.fingerprint = result.value_or(0);
    return false;
  }
  if (!result || !s.fingerprint) return false;  // aborted: a later poll starts it again
  s.looked = s.checking;
  const bool was = s.modified;
  s.modified = *result != *s.fingerprint;
  return s.modified != was;
}

void CadMainWindow::JobEnded() {
  bool changed = false;
  for (auto& [doc, s] : saved_) changed = Harvest(s) || changed;
  UpdatePoll();
  if (changed) ShowMarks();
}

void CadMainWindow::UpdatePoll() {
  const bool running = std::any_of(saved_.begin(), saved_.end(),
                                   [](const auto& kv) { return kv.second.job && kv.second.job->Running(); });
  if (running)
    poll_->stop();
  else if (!poll_->isActive())
    poll_->start(kPollMs);
}

bool CadMainWindow::FingerprintPending() const {
  if (std::any_of(saved_.begin(), saved_.end(), [](const auto& kv) { return kv.second.job != nullptr; })) return true;
  const DocStatePtr active = Active();
  auto it = active ? saved_.find(active.get()) : saved_.end();
  return it != saved_.end() && !it->second.modified && !(ChangesOf(*active) == it->second.looked);
}

void CadMainWindow::MarkSaved(const DocStatePtr& doc) {
  if (!doc) return;
  Saved& s = saved_[doc.get()];
  s.modified = false;
  // Ready for writing only until this first look: whatever comes next may
  // change the drawing.
  const bool prepared = std::exchange(doc->preparedForWriting, false);
  // Marked a moment ago and its fingerprint still being taken: nothing
  // has changed the drawing since, for that would have waited for it.
  if (s.job && s.job->kind() == FingerprintJob::Kind::kSaved && s.job->Running() && s.saved == ChangesOf(*doc)) {
    s.looked = s.saved;
    return;
  }
  s.job.reset();
  s.fingerprint.reset();
  if (JobsMayRun())
    s.job = StartJob(doc, FingerprintJob::Kind::kSaved, prepared);
  else {
    PauseDrawingReaders();
    s.fingerprint = Fingerprint(doc->db());
  }
  // (after the preparing of the writing, which may give handles)
  s.saved = s.looked = ChangesOf(*doc);
  ShowMarks();
}

bool CadMainWindow::IsModified(const DocStatePtr& doc) {
  auto it = saved_.find(doc.get());
  if (it == saved_.end()) return true;
  Saved& s = it->second;
  // A job still running read the drawing as it is: nothing changed it
  // without stopping the job first.  Its answer is used; one aborted is
  // found again here.
  if (s.job) {
    const bool check = s.job->kind() == FingerprintJob::Kind::kCheck;
    const bool answered = s.job->Wait().has_value();
    Harvest(s);
    UpdatePoll();
    if (check && answered && s.looked == ChangesOf(*doc)) return s.modified;
  }
  PauseDrawingReaders();
  const std::uint64_t now = Fingerprint(doc->db());
  s.looked = ChangesOf(*doc);
  s.modified = now != s.fingerprint.value_or(0);
  return s.modified;
}

bool CadMainWindow::ShownModified(const DocStatePtr& doc) const {
  auto it = saved_.find(doc.get());
  return it != saved_.end() && it->second.modified;
}

void CadMainWindow::CheckModified(const DocStatePtr& doc, bool heldStill) {
  // A changed drawing stays marked until it is saved (or the question on
  // closing finds it as saved); an unchanged one is fingerprinted again
  // once something may have changed it and a poll found it still.
  auto it = saved_.find(doc.get());
  if (it == saved_.end()) return;
  Saved& s = it->second;
  Harvest(s);
  if (s.job || !s.fingerprint || s.modified || !heldStill) return;
  if (ChangesOf(*doc) == s.looked) return;
  if (JobsMayRun()) {
    s.job = StartJob(doc, FingerprintJob::Kind::kCheck);
    s.checking = ChangesOf(*doc);
    return;
  }
  // A command goes on from here and changes the drawing again: a poll
  // looks once it has ended.
  if (user_->Resuming()) return;
  PauseDrawingReaders();
  const std::uint64_t now = Fingerprint(doc->db());
  s.looked = ChangesOf(*doc);
  s.modified = now != *s.fingerprint;
}

void CadMainWindow::ShowError(const std::string& text) {
  if (platform::HasCurrent())
    platform::MsgBox(text, platform::Icon::Critical, platform::Buttons::Ok, "错误");
  else
    user_->Print(text);
}

void CadMainWindow::ShowNote(const std::string& text) {
  if (platform::HasCurrent())
    platform::MsgBox(text, platform::Icon::Information, platform::Buttons::Ok, "提示");
  else
    user_->Print(text);
}

bool CadMainWindow::BringForwardIfOpen(const std::string& path) {
  if (!session_ || !session_->Alive()) return false;
  const DocStatePtr open = session_->OpenDocumentOf(path);
  if (!open) return false;
  // Not read again: its drawing, with whatever has not been saved of it,
  // stays the one, in front (the box shows over its tab).
  session_->Activate(open);
  DrawingChanged();
  ShowNote("图形“" + open->fullName + "”已经打开，已切换到该图形。");
  return true;
}

bool CadMainWindow::OpeningFile(const std::string& path) const {
  return !opening_.empty() && session_ && SameFile(session_->NativePath(path), session_->NativePath(openingPath_));
}

bool CadMainWindow::RefuseSavingOver(const DocStatePtr& doc, const std::string& path) {
  if (!session_ || !session_->Alive()) return false;
  std::string why;
  if (const DocStatePtr other = session_->OpenDocumentOf(path, doc.get()))
    why = "该文件已在另一个标签页“" + other->name + "”中打开，请先关闭它。";
  else if (OpeningFile(path))
    why = "该文件正在打开。";
  if (why.empty()) return false;
  ShowError("不能保存图形“" + path + "”。\n" + why);
  return true;
}

void CadMainWindow::OpenDrawing() {
  if (!session_ || !session_->Alive()) return;
  if (user_->Waiting() || user_->Busy()) {
    user_->Print("*命令正在执行，请先结束命令*");
    return;
  }
  platform::OpenRequest request;
  request.title = "选择文件";
  request.filters = {{"图形 (*.dxf;*.dwg)", "*.dxf;*.dwg"}, {"所有文件 (*.*)", "*.*"}};
  // In the current drawing's folder, as Save As starts; while the drawing
  // the program started with is read, in its folder.
  if (const DocStatePtr doc = Active(); doc && !doc->fullName.empty())
    request.startFolder = std::filesystem::path(doc->fullName).parent_path().string();
  else if (!doc && !opening_.empty())
    request.startFolder = openingFolder_;
  for (const std::string& path : platform::Current().files->OpenFiles(request)) {
    // The drawing the program started with opens once it is read.
    if (OpeningFile(path)) {
      ShowNote("图形“" + path + "”正在打开，请稍候。");
      continue;
    }
    if (BringForwardIfOpen(path)) continue;
    try {
      const platform::BusyCursor busy;
      // (marked as saved when the window catches up with it below)
      session_->Documents().Open(path);
    } catch (const host::HostError& e) {
      ShowError("不能打开图形文件“" + path + "”。\n" + e.what());
    }
  }
  DrawingChanged();
}

bool CadMainWindow::SaveDrawing(const DocStatePtr& doc) {
  if (!doc || doc->closed) return false;
  if (doc->fullName.empty()) return SaveDrawingAs(doc);
  if (RefuseSavingOver(doc, doc->fullName)) return false;
  try {
    MakeDocument(doc)->Save();
  } catch (const host::HostError& e) {
    ShowError(std::string("不能保存图形“") + doc->fullName + "”。\n" + e.what());
    return false;
  }
  MarkSaved(doc);
  user_->Print("图形已保存到 " + doc->fullName);
  return true;
}

bool CadMainWindow::SaveDrawingAs(const DocStatePtr& doc) {
  if (!doc || doc->closed) return false;
  platform::SaveRequest request;
  request.title = "图形另存为";
  request.filters = {{"图形交换文件 (*.dxf)", "*.dxf"}, {"图形 (*.dwg)", "*.dwg"}};
  if (!doc->fullName.empty()) request.startFolder = std::filesystem::path(doc->fullName).parent_path().string();
  std::optional<std::string> chosen = platform::Current().files->SaveFile(request);
  if (!chosen) return false;
  std::string path = *chosen;
  if (std::filesystem::path(path).extension().empty()) path += ".dxf";
  if (RefuseSavingOver(doc, path)) return false;
  try {
    MakeDocument(doc)->SaveAs(path);
  } catch (const host::HostError& e) {
    ShowError("不能保存图形“" + path + "”。\n" + e.what());
    return false;
  }
  user_->Print("图形已保存到 " + path);
  SyncFromSession();
  MarkSaved(doc);  // after the catching up, whose automation calls would wait for its fingerprint
  return true;
}

bool CadMainWindow::CloseDrawing(DocStatePtr doc) {
  if (!doc || doc->closed || !session_) return true;
  if (user_->Waiting() || user_->Busy()) {
    user_->Print("*命令正在执行，请先结束命令*");
    return false;
  }
  if (IsModified(doc)) {
    const platform::Answer a = platform::MsgBox("是否将改动保存到 " + doc->name + "？", platform::Icon::Exclamation,
                                                platform::Buttons::YesNoCancel);
    if (a == platform::Answer::Cancel) return false;
    if (a == platform::Answer::Yes && !SaveDrawing(doc)) return false;
  }
  saved_.erase(doc.get());  // its fingerprint job stops: the drawing is not to be waited for
  session_->Close(doc);
  DrawingChanged();
  return true;
}

void CadMainWindow::ZoomExtents() { view_->ZoomExtents(); }

void CadMainWindow::ToggleObjectSnap() {
  DocStatePtr doc = Active();
  if (!doc) return;
  // The drawing keeps the snaps (OSMODE): whatever reads it stops first,
  // however the action was triggered.
  PauseDrawingReaders();
  const int was = OsnapMode(doc->db());
  const int mode = (was & ~kOsnapSuspended) == 0 ? kNewDrawingSnaps : was ^ kOsnapSuspended;
  doc->db().setVariable("OSMODE", VarValue(std::int32_t{mode}));
  user_->Print(SnapsRun(mode) ? "<对象捕捉 开>" : "<对象捕捉 关>");
  SyncFromSession();
}

void CadMainWindow::TabChanged(int index) {
  if (!session_ || !session_->Alive()) return;
  const auto& docs = session_->States();
  if (index < 0 || index >= static_cast<int>(docs.size())) return;
  if (user_->Waiting() || user_->Busy()) {
    // The drawing a command works on stays in front until it ends.
    user_->Print("*命令正在执行，请先结束命令*");
    SyncFromSession();
    return;
  }
  session_->Activate(docs[index]);
  DrawingChanged();
}

void CadMainWindow::SwitchTab(int step) {
  // As a click on that tab: refused while a command runs (TabChanged).
  const int n = tabs_->count();
  if (n > 1) tabs_->setCurrentIndex((tabs_->currentIndex() + step + n) % n);
}

void CadMainWindow::TabCloseRequested(int index) {
  if (!session_ || !session_->Alive()) return;
  const auto& docs = session_->States();
  if (index >= 0 && index < static_cast<int>(docs.size())) CloseDrawing(docs[index]);
}

void CadMainWindow::UpdateStatus(double x, double y) { coordinates_->setText(QString::asprintf("%.3f, %.3f", x, y)); }

void CadMainWindow::closeEvent(QCloseEvent* event) {
  if (user_->Waiting() || user_->Busy()) {
    user_->Print("*命令正在执行，请先按 Esc 结束命令*");
    event->ignore();
    return;
  }
  if (session_ && session_->Alive()) {
    const std::vector<DocStatePtr> docs = session_->States();
    for (const DocStatePtr& doc : docs)
      if (!CloseDrawing(doc)) {
        event->ignore();
        return;
      }
  }
  event->accept();
  appliedVisible_ = false;
  if (onClosed_) onClosed_();
}

}  // namespace dravik::cad
