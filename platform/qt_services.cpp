#include "platform/qt_services.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/busy_cursor.h"
#include "platform/text_file.h"

namespace dravik::platform {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
QString TitleOf(const std::string& title) { return Q(title.empty() ? std::string(kProgramTitle) : title); }

bool HaveApplication(const char* what) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
  std::fprintf(stderr, "Dravik: %s needs a running QApplication\n", what);
  return false;
}

QMessageBox::Icon QtIcon(Icon icon) {
  switch (icon) {
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Critical:
      return QMessageBox::Critical;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

Answer QtMessageBoxes::Show(const MessageBox& box) {
  const Answer closed = box.buttons == Buttons::Ok      ? Answer::Ok
                        : box.buttons == Buttons::YesNo ? Answer::No
                                                        : Answer::Cancel;
  if (!HaveApplication("a message box")) return closed;
  QMessageBox mb(QtIcon(box.icon), TitleOf(box.title), Q(box.text));
  mb.setWindowFlag(Qt::WindowStaysOnTopHint);
  struct B {
    QMessageBox::StandardButton id;
    const char* text;
    Answer answer;
  };
  std::vector<B> buttons;
  switch (box.buttons) {
    case Buttons::Ok:
      buttons = {{QMessageBox::Ok, "确定", Answer::Ok}};
      break;
    case Buttons::OkCancel:
      buttons = {{QMessageBox::Ok, "确定", Answer::Ok}, {QMessageBox::Cancel, "取消", Answer::Cancel}};
      break;
    case Buttons::YesNo:
      buttons = {{QMessageBox::Yes, "是(&Y)", Answer::Yes}, {QMessageBox::No, "否(&N)", Answer::No}};
      break;
    case Buttons::YesNoCancel:
      buttons = {{QMessageBox::Yes, "是(&Y)", Answer::Yes},
                 {QMessageBox::No, "否(&N)", Answer::No},
                 {QMessageBox::Cancel, "取消", Answer::Cancel}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& b : buttons) set |= b.id;
  mb.setStandardButtons(set);
  for (const auto& b : buttons) mb.button(b.id)->setText(QString::fromUtf8(b.text));
  mb.setDefaultButton(box.defaultSecond && buttons.size() > 1 ? buttons[1].id : buttons.front().id);
  if (box.buttons == Buttons::YesNo) mb.setEscapeButton(QMessageBox::No);
  // Ctrl+C copies the box whole, its title, text and buttons between rules,
  // as message boxes do where the commands come from: a user passes on an
  // error's wording, or a computed result, without retyping it.
  QShortcut copy(QKeySequence::Copy, &mb);
  QObject::connect(&copy, &QShortcut::activated, &mb, [&mb] {
    const QString rule = QStringLiteral("---------------------------\n");
    QStringList names;
    for (QAbstractButton* b : mb.buttons()) names << b->text().remove('&');
    QGuiApplication::clipboard()->setText(rule + mb.windowTitle() + "\n" + rule + mb.text() + "\n" + rule +
                                          names.join("   ") + "\n" + rule);
  });
  const UserTurn turn;
  const int result = mb.exec();
  for (const auto& b : buttons)
    if (result == b.id) return b.answer;
  return closed;
}

std::optional<std::string> QtInputBoxes::Ask(const InputRequest& request) {
  if (!HaveApplication("an input box")) return std::nullopt;
  QInputDialog dlg;
  dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
  dlg.setWindowTitle(TitleOf(request.title));
  dlg.setLabelText(Q(request.prompt));
  dlg.setTextValue(Q(request.defaultText));
  dlg.setOkButtonText(QStringLiteral("确定"));
  dlg.setCancelButtonText(QStringLiteral("取消"));
  const UserTurn turn;
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return S(dlg.textValue());
}

QString QtNameFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const QString& p : Q(filter.patterns).split(';', Qt::SkipEmptyParts)) {
    const QString t = p.trimmed();
    for (const QString& v : {t, t.toUpper(), t.toLower()})
      if (!patterns.contains(v)) patterns << v;
  }
  // A name that already shows its patterns ("文本文件 (*.TXT)") shows the
  // widened list in their place.
  QString name = Q(filter.name).trimmed();
  if (name.endsWith(')') && name.contains('(')) name = name.left(name.lastIndexOf('(')).trimmed();
  return name + " (" + patterns.join(' ') + ")";
}

namespace {

constexpr int kFileDialogWidth = 760;
constexpr int kFileDialogHeight = 460;

QStringList NameFilters(const std::vector<FileFilter>& filters) {
  QStringList out;
  for (const auto& f : filters) out << QtNameFilter(f);
  return out;
}

// Qt's own dialogs, the same on every desktop, with the rules the commands
// rely on (existing files only where asked) enforced by the dialog itself.
void Prepare(QFileDialog& dlg, const std::string& title, const std::vector<FileFilter>& filters,
             const std::string& startFolder) {
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setWindowFlag(Qt::WindowStaysOnTopHint);
  dlg.setWindowTitle(Q(title));
  if (!filters.empty()) dlg.setNameFilters(NameFilters(filters));
  if (!startFolder.empty()) dlg.setDirectory(Q(startFolder));
  // Qt's dialog opens with fixed narrow columns that cut a file's size and
  // type ("32....MiB"): the columns after the name are as wide as what they
  // show, the name takes the rest of a dialog wide enough for all four.
  if (auto* details = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  dlg.resize(std::max(dlg.width(), kFileDialogWidth), std::max(dlg.height(), kFileDialogHeight));
}

}  // namespace

std::vector<std::string> QtFileDialogs::OpenFiles(const OpenRequest& request) {
  if (!HaveApplication("a file dialog")) return {};
  QFileDialog dlg;
  Prepare(dlg, request.title, request.filters, request.startFolder);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  const UserTurn turn;
  if (dlg.exec() != QDialog::Accepted) return {};
  std::vector<std::string> out;
  for (const QString& f : dlg.selectedFiles()) out.push_back(S(QDir::toNativeSeparators(f)));
  return out;
}

std::optional<std::string> QtFileDialogs::SaveFile(const SaveRequest& request) {
  if (!HaveApplication("a file dialog")) return std::nullopt;
  QFileDialog dlg;
  Prepare(dlg, request.title, request.filters, request.startFolder);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // ExistingFile makes Qt's dialog refuse a name that does not exist.
  dlg.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, request.fileMustExist);
  for (;;) {
    const UserTurn turn;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    const QString f = dlg.selectedFiles().front();
    if (!request.fileMustExist || QFileInfo(f).isFile()) return S(QDir::toNativeSeparators(f));
  }
}

std::optional<std::string> QtFileDialogs::BrowseFolder(const std::string& prompt) {
  if (!HaveApplication("a folder browser")) return std::nullopt;
  QFileDialog dlg;
  Prepare(dlg, prompt, {}, {});
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  const UserTurn turn;
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  QString dir = QDir::cleanPath(dlg.selectedFiles().front());
  return S(QDir::toNativeSeparators(dir));
}

// ---- key state -------------------------------------------------------------

QtKeyState::QtKeyState() { EnsureInstalled(); }

void QtKeyState::EnsureInstalled() {
  if (installed_ || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
}

bool QtKeyState::IsDown(int vk) {
  EnsureInstalled();
  if (installed_ && !polling_) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (lastPumpMs_ < 0 || now - lastPumpMs_ >= 30) {
      lastPumpMs_ = now;
      polling_ = true;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      polling_ = false;
    }
  }
  return latch_.IsDown(vk);
}

bool QtKeyState::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
        // Qt hands the same key event to each widget up the parent chain;
        // the latch does not mind seeing it more than once.
        if (event->type() == QEvent::KeyPress)
          latch_.NotePress(kVkEscape);
        else
          latch_.NoteRelease(kVkEscape);
        return false;  // the key still reaches the window that has the focus
      }
      return polling_;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Close:
      return polling_;
    default:
      return QObject::eventFilter(watched, event);
  }
}

// ---- launcher --------------------------------------------------------------

namespace {

bool StartConfigured(const std::string& commandLine, const QString& argument) {
  QStringList parts = QProcess::splitCommand(Q(commandLine));
  if (parts.isEmpty()) return false;
  bool placed = false;
  for (QString& p : parts) {
    if (p.contains("%f") || p.contains("%u")) {
      p.replace("%f", argument).replace("%u", argument);
      placed = true;
    }
  }
  if (!placed) parts << argument;
  const QString program = parts.takeFirst();
  return QProcess::startDetached(program, parts);
}

}  // namespace

DesktopLauncher::DesktopLauncher(std::string viewer, std::string browser, std::string documents)
    : viewer_(std::move(viewer)), browser_(std::move(browser)), documents_(std::move(documents)) {}

bool DesktopLauncher::OpenTextFile(const std::filesystem::path& file) {
  if (!viewer_.empty()) return StartConfigured(viewer_, Q(file.string()));
  if (!HaveApplication("the text viewer")) return false;
  if (!std::filesystem::exists(file)) return false;
  ShowTextViewer(file);
  return true;
}

bool DesktopLauncher::OpenUrl(const std::string& url) {
  if (!browser_.empty()) return StartConfigured(browser_, Q(url));
  return QDesktopServices::openUrl(QUrl(Q(url)));
}

bool DesktopLauncher::OpenDocument(const std::filesystem::path& file) {
  if (!documents_.empty()) return StartConfigured(documents_, Q(file.string()));
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(file.string())));
}

void ShowTextViewer(const std::filesystem::path& file) {
  std::string error;
  const auto text = ReadText(file, &error);
  // A report shown again comes up in the viewer that shows it already, as
  // a text viewer brings back its window; another file opens a new viewer
  // offset from the last.
  static QPointer<QPlainTextEdit> last;
  const QString path = Q(file.string());
  QPlainTextEdit* view = last && last->property("file").toString() == path ? last.data() : nullptr;
  if (!view) {
    view = new QPlainTextEdit;
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setWindowTitle(Q(file.filename().string()) + QStringLiteral(" - 记事本"));
    view->setProperty("file", path);
    // Nothing of a report may lie under the toolbar or the dialogs docked
    // to it, which stay above every window: the program's screen placement
    // keeps windows with this property clear of them.
    view->setProperty("keepClearOfToolbar", true);
    view->resize(800, 600);
    if (last) view->move(last->pos() + QPoint(24, 24));
    last = view;
  }
  view->setPlainText(Q(text ? *text : error));
  view->setWindowState(view->windowState() & ~Qt::WindowMinimized);
  view->show();
  view->raise();
  view->activateWindow();
}

namespace {

// The type column of the file dialogs ("Folder") is named by the file icon
// provider, whose texts Qt 6 moved to a context of their own that Debian's
// Chinese translation does not yet carry.  Any other text is left to the
// translations installed before this one.
class FileTypeTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override {
    if (!context || !source || std::strcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const std::pair<const char*, const char*> kTexts[] = {{"Folder", "文件夹"}, {"File Folder", "文件夹"},
                                                                 {"Drive", "驱动器"},  {"Shortcut", "快捷方式"},
                                                                 {"Alias", "替身"},    {"Unknown", "未知"}};
    for (const auto& [english, chinese] : kTexts)
      if (std::strcmp(source, english) == 0) return QString::fromUtf8(chinese);
    return {};
  }
};

}  // namespace

bool InstallChineseTranslations() {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  static QTranslator* installed = nullptr;
  if (installed) return true;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto translator = std::make_unique<QTranslator>(app);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) return false;
  installed = translator.release();
  QCoreApplication::installTranslator(installed);
  QCoreApplication::installTranslator(new FileTypeTexts(app));
  return true;
}

namespace {

// Events in hand per top-level window, and the deletions that wait for it.
struct WindowsInHand {
  std::unordered_map<const QWidget*, int> depth;
  std::unordered_map<const QWidget*, std::vector<QPointer<QObject>>> postponed;
};

WindowsInHand& InHand() {
  static WindowsInHand state;
  return state;
}

// Counts an event to a window while it is handled; when the last one is
// done, the deletions that waited for it are posted again.  The window is
// only a key here: it may be gone by then.
class EventInHand {
 public:
  explicit EventInHand(const QWidget* window) : window_(window) {
    if (window_) ++InHand().depth[window_];
  }
  ~EventInHand() {
    if (!window_) return;
    WindowsInHand& s = InHand();
    auto it = s.depth.find(window_);
    if (it == s.depth.end() || --it->second > 0) return;
    s.depth.erase(it);
    auto waiting = s.postponed.find(window_);
    if (waiting == s.postponed.end()) return;
    const std::vector<QPointer<QObject>> objects = std::move(waiting->second);
    s.postponed.erase(waiting);
    for (const QPointer<QObject>& o : objects)
      if (o) QCoreApplication::postEvent(o, new QDeferredDeleteEvent());
  }
  EventInHand(const EventInHand&) = delete;
  EventInHand& operator=(const EventInHand&) = delete;

 private:
  const QWidget* window_;
};

const QWidget* WindowOf(QObject* receiver) {
  return receiver && receiver->isWidgetType() ? static_cast<QWidget*>(receiver)->window() : nullptr;
}

}  // namespace

int KeepingApplication::EventsInHand(const QWidget* window) {
  auto it = InHand().depth.find(window);
  return it == InHand().depth.end() ? 0 : it->second;
}

bool KeepingApplication::notify(QObject* receiver, QEvent* event) {
  const QWidget* window = WindowOf(receiver);
  if (window && event->type() == QEvent::DeferredDelete && EventsInHand(window) > 0) {
    InHand().postponed[window].emplace_back(receiver);
    return true;
  }
  EventInHand inHand(window);
  return Deliver(receiver, event);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return KeepingApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    QtMessageBoxes().Show({std::string("操作未能完成：") + e.what(), "错误", Icon::Critical, Buttons::Ok});
  } catch (...) {
    QtMessageBoxes().Show({"操作未能完成：未知错误。", "错误", Icon::Critical, Buttons::Ok});
  }
  return false;
}

}  // namespace dravik::platform
