// The toolbar MaiFrm: the program's start-up window and the only one the
// user sees at first.  A borderless strip that stays above all windows: a
// grey title band with the menu labels [编辑] [工具] [CASS] and the close
// mark, a row of 19 picture buttons and the "HY" button, and a lower panel
// (version, feedback box, web links) that one button folds and unfolds.
// It can be dragged with the left button by its background or title, stays
// wholly on its screen and snaps to the screen's edges;
// closing it ends the program.
//
// Each button runs the command registered under its name (commands.h):
// "MaiFrm_Picture2" for a click, "MaiFrm_Picture5_MouseDown" for a
// mouse-down handler, which gets the mouse button; a button whose command
// is not registered shows a greyed picture and does nothing.  Files dropped
// onto the toolbar go to the file handler "MaiFrm_Form_OLEDragDrop".
//
// Geometry is kept in twips, 15 to the pixel.
#pragma once

#include <QDateTime>
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"
#include "shell/toolbar_shared.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dravik::shell {

// The build stamp the start-up compares with the one last run.
inline constexpr const char* kBuildStamp = "131203";
// Where the web links lead.
inline constexpr const char* kHomePage = "https://dravik.example.org/";
inline constexpr const char* kDownloadPage = "https://dravik.example.org/download/";

// The place a toolbar dropped at `window` snaps to on a screen of the given
// size, all in twips: near the top or left edge (< 200) flush with it, never
// past the right edge and flush with it within 200, and at most up to 400
// above the bottom edge.
TwipsRect SnapToScreenEdges(TwipsRect window, int screenWidth, int screenHeight);

// A picture used as a button: 32 x 32 picture, hand pointer, tooltip; a
// click is a left press and release inside it, a mouse-down any press.
class PictureBox : public QWidget {
  Q_OBJECT

 public:
  PictureBox(const QString& name, const QString& tooltip, QWidget* parent);
  void SetPicture(const QPixmap& picture);
  // Whether its command exists; an unavailable button shows a grey picture
  // and reports nothing.
  void SetAvailable(bool available);
  bool Available() const { return available_; }

 signals:
  void Click();
  void MouseDown(int button);  // 1 left, 2 right, 4 middle

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  QPixmap picture_;
  QPixmap grey_;
  bool available_ = true;
  bool hover_ = false;
  bool pressed_ = false;
};

class MaiFrm : public QWidget, public ToolbarShared {
  Q_OBJECT

 public:
  MaiFrm();
  ~MaiFrm() override;

  // ---- event handlers -----------------------------------------------------
  void Form_Load();
  void Form_DblClick();
  void Label19_Click();
  void Label12_Click();
  void Label20_Click();
  void Label21_Click();
  void Picture1_Click();
  void Picture4_Click();
  void Picture16_Click();
  void Command2_MouseDown(int button);
  void Picture13_Click();
  void Picture15_Click();
  void Picture20_Click();
  void Image1_Click();
  void Label5_Click();
  void Command1_Click();
  // Files dropped onto the toolbar, handed to their handler.
  void Form_OLEDragDrop(const std::vector<std::string>& files);

  // ---- what other windows read -------------------------------------------
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  std::string Tag() const override { return tag_; }
  void SetTag(const std::string& tag) override { tag_ = tag; }
  TwipsRect Place() const override;
  // Moves the toolbar (twips).
  void SetPlace(int left, int top);
  bool Unfolded() const { return heightTwips_ == kToolbarUnfoldedHeight; }

  // Controls by name, for the tests and for commands that read them.
  QWidget* Control(const std::string& name) const;
  QLineEdit* Text1() const { return text1_; }
  // Greys the buttons whose commands are missing (also done whenever the
  // mouse enters the toolbar).
  void RefreshButtons();

  // How the toolbar pops up a menu of the menu host: at the mouse; tests
  // replace it.
  std::function<void(const std::string& menu)> popup;
  // The clock of the feedback mail; tests replace it.
  std::function<QDateTime()> now = [] {
    const std::tm t = platform::LocalNow();  // the program's one clock
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec));
  };

 signals:
  // The toolbar was unloaded: the program ends.
  void programEnded();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void Layout();
  void LayoutTitleBand();
  void LayoutButtonRow();
  void LayoutLowerPanel();
  QLabel* AddLabel(const char* name, const QString& caption, int left, int top, int width, int height);
  PictureBox* AddPicture(const char* name, int left, const QString& tooltip);
  void SetHeightTwips(int height);

  // Start-up, one step each.
  void MakeTopmostStep();
  void FirstRunImageFolder();
  void ShowImageFolder();
  void SetStartSize();
  void FillRecentFolders();
  std::string BuildUpdateLog() const;
  void WriteFirstRunDefaults();
  void CheckVersionStamp();
  void ShowStartupNotice(const std::string& updateLog);
  void ShowVersion();
  void SetStartPlace();
  void ProbeCad();

  // Drag with edge snapping.
  void BeginDrag(const QPoint& globalPos);
  void Drag(const QPoint& globalPos);
  void EndDrag();
  // Where a toolbar put at topLeft goes: wholly on its screen.
  QPoint OnScreen(const QPoint& topLeft) const;
  void OpenLink(const char* url);
  void RunButton(const std::string& command, int index);

  std::string tag_;
  int heightTwips_ = kToolbarFoldedHeight;
  bool dragging_ = false;
  QPoint dragOffset_;
  std::map<std::string, QWidget*> controls_;
  QLineEdit* text1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QPushButton* command2_ = nullptr;
  PictureBox* picture13_ = nullptr;
  QLabel* label6_ = nullptr;
};

// The toolbar of the running program: made, started (its start-up runs,
// with its boxes) and shown; its unloading ends the application's event
// loop, and nothing else does (no other window's closing, the drawing
// window's least of all).  main() calls it after installing the platform services and the
// CAD connection and registering the commands, then runs app.exec().
std::unique_ptr<MaiFrm> StartToolbar();

}  // namespace dravik::shell
