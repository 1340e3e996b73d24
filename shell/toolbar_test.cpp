// The toolbar: start-up runs with their boxes and stored values, the
// caption, the snapping arithmetic, folding, the "HY" button, the buttons
// of commands not built yet, the links and the end of the program.
#include "shell/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <filesystem>
#include <fstream>

#include "platform/scripted.h"
#include "shell/commands.h"
#include "shell/dock.h"
#include "shell/host/connect.h"
#include "shell/menu_host.h"
#include "shell/menu_host_testutil.h"

namespace dravik::shell {
namespace {

using platform::Icon;
using testing::ScopedRegistrations;

class MaiFrmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 1; k <= 3; ++k) FCK::Instance().SetRecentFolderCaption(k, "");
    host::SetApplicationServer(nullptr);
  }
  // One start of the program on the store as it stands: the boxes shown.
  std::vector<platform::MessageBox> Start() {
    ui.boxes.shown.clear();
    frm = std::make_unique<MaiFrm>();
    frm->Form_Load();
    return ui.boxes.shown;
  }
  static std::vector<std::string> Titles(const std::vector<platform::MessageBox>& boxes) {
    std::vector<std::string> t;
    for (const auto& b : boxes) t.push_back(b.title);
    return t;
  }
  std::string Stored(const char* key) { return ui.settings.Read(key); }

  ScopedRegistrations reg;
  platform::ScriptedPlatform ui;
  std::unique_ptr<MaiFrm> frm;
};

// A settings file that cannot be written (its folder is a plain file):
// start-up goes on and says so once, naming the file.
TEST_F(MaiFrmTest, AnUnwritableSettingsFileIsSaidOnceAtStartUp) {
  const auto blocker = ui.Native("d:\\blocker");
  std::filesystem::create_directories(blocker.parent_path());
  { std::ofstream(blocker) << "x"; }
  const auto file = blocker / "Ruzedore.ini";
  platform::Current().settings = std::make_shared<platform::IniSettingsStore>(file);
  const auto boxes = Start();
  int said = 0;
  for (const auto& b : boxes)
    if (b.title == "警告" && b.text.find(file.string()) != std::string::npos) ++said;
  EXPECT_EQ(said, 1);
}

TEST_F(MaiFrmTest, FirstStartWelcomesWritesTheDefaultsAndAnnouncesTheVersion) {
  const auto boxes = Start();
  ASSERT_EQ(Titles(boxes), (std::vector<std::string>{"软件提示", "升级", "日志"}));
  EXPECT_EQ(boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(boxes[0].text.rfind("欢迎使用“Dravik”\r\n", 0), 0u);
  EXPECT_EQ(boxes[1].text, "请确认软件的最新版本！\r\n程序有已更新到“131203”版本。");
  EXPECT_EQ(boxes[2].icon, Icon::Exclamation);
  EXPECT_EQ(boxes[2].text.rfind("程序有新增的功能。\r\n", 0), 0u);
  EXPECT_TRUE(boxes[2].text.ends_with("\r\n\r\n还有1次提示。")) << boxes[2].text;

  const std::pair<const char*, const char*> expected[] = {
      {"Filepath", "E:\\"},
      {"Filepath1", "..."},
      {"Filepath2", "..."},
      {"Filepath3", "..."},
      {"ProgramSeting", "C:\\"},
      {"WorkPath", "C:\\"},
      {"BmpFormat", "JPG"},
      {"QiTa1", ""},
      {"QiTa2", ""},
      {"QiTa3", "114.30"},
      {"QiTa4", "5000"},
      {"QiTa5", "..市..区"},
      {"QiTa6", ""},
      {"QiTa7", ""},
      {"QiTa8", ""},
      {"ProgramUPdate", "131203"},
      {"ProgramSYCS", " 1"},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(Stored(key), value) << key;
  EXPECT_EQ(ui.settings.entries().count("QITA8"), 1u);  // written, though empty

  EXPECT_EQ(frm->Caption(), "Dravik [Kestor]->E:\\");
  EXPECT_EQ(FCK::Instance().RecentFolderCaption(1), "E:\\");
  EXPECT_EQ(FCK::Instance().RecentFolderCaption(2), "");
  EXPECT_EQ(FCK::Instance().RecentFolderCaption(3), "");
  EXPECT_EQ(static_cast<QLabel*>(frm->Control("Label6"))->text(), "131203");
  const TwipsRect place = frm->Place();
  EXPECT_EQ(place.left, 600);
  EXPECT_EQ(place.top, 1500);
  EXPECT_EQ(place.width, 11080);
  EXPECT_EQ(place.height, 850);

  // Second start: only the notice, counting down; the recent items read "...".
  auto second = Start();
  ASSERT_EQ(Titles(second), std::vector<std::string>{"日志"});
  EXPECT_TRUE(second[0].text.ends_with("还有0次提示。"));
  EXPECT_EQ(Stored("ProgramSYCS"), " 0");
  EXPECT_EQ(FCK::Instance().RecentFolderCaption(2), "...");

  // Third start: nothing at all.
  EXPECT_TRUE(Start().empty());
  EXPECT_EQ(Stored("ProgramSYCS"), " 0");
}

TEST_F(MaiFrmTest, AStartAfterALaterBuildWarnsAndStopsTheNotices) {
  Start();
  ui.settings.Write("ProgramUPdate", "140101");
  ui.settings.Write("ProgramSYCS", "2");
  const auto boxes = Start();
  ASSERT_EQ(Titles(boxes), std::vector<std::string>{"警告"});
  EXPECT_EQ(boxes[0].icon, Icon::Critical);
  EXPECT_EQ(boxes[0].text.rfind(
                "程序版本较之前使用的要旧，请确认软件的最新版本！\r\n旧版本会导致处理出现错误，请谨慎使用！\r\n", 0),
            0u);
  EXPECT_EQ(Stored("ProgramSYCS"), "-1");
  EXPECT_EQ(Stored("ProgramUPdate"), "140101");
}

TEST_F(MaiFrmTest, AStartAfterAnEarlierBuildAnnouncesTheUpdateOnOneLine) {
  Start();
  ui.settings.Write("ProgramUPdate", "130601");
  const auto boxes = Start();
  ASSERT_EQ(Titles(boxes), (std::vector<std::string>{"升级", "日志"}));
  EXPECT_EQ(boxes[0].text, "程序有已更新到“131203”版本。");
  EXPECT_TRUE(boxes[1].text.ends_with("还有1次提示。"));
  EXPECT_EQ(Stored("ProgramUPdate"), "131203");
  EXPECT_EQ(Stored("ProgramSYCS"), " 1");
}

TEST_F(MaiFrmTest, AnEmptiedSupportFolderResetsTheWholeDefaultBlock) {
  Start();
  ui.settings.Write("ProgramSeting", "");
  ui.settings.Write("BmpFormat", "TIF");
  ui.settings.Write("qita3", "117");
  Start();
  EXPECT_EQ(Stored("ProgramSeting"), "C:\\");
  EXPECT_EQ(Stored("BmpFormat"), "JPG");
  EXPECT_EQ(Stored("QiTa3"), "114.30");
}

TEST_F(MaiFrmTest, TheCaptionShowsLongFoldersShortened) {
  EXPECT_EQ(WorkFolderCaption("D:\\Maps\\2013\\Tiles\\Region7\\JPG"),
            "Dravik [Kestor]->D:\\Maps\\2013\\...les\\Region7\\JPG");
  EXPECT_EQ(WorkFolderCaption("D:\\Maps\\2013\\Tiles\\R"), "Dravik [Kestor]->D:\\Maps\\2013\\Tiles\\R");  // 20: whole
  EXPECT_EQ(FolderDisplayForm("D:\\Maps\\2013\\Tiles\\Ra").size(), 31u);  // 21: 13 + 3 + 15
  EXPECT_EQ(FolderDisplayForm("D:\\影像\\二〇一三年\\第七区域\\正射影像\\JPG"),
            "D:\\影像\\二〇一三年\\第...年\\第七区域\\正射影像\\JPG");

  ui.settings.Write("Filepath", "D:\\Maps\\2013\\Tiles\\Region7\\JPG");
  Start();
  EXPECT_EQ(frm->Caption(), "Dravik [Kestor]->D:\\Maps\\2013\\...les\\Region7\\JPG");
  EXPECT_EQ(MaiFrmShared().Caption(), frm->Caption());
}

// Windows are placed in twips, 15 to a pixel; a position lands on the
// nearest pixel, half a pixel away from zero either way.
TEST(TwipsToPixels, RoundsToTheNearestPixel) {
  const struct {
    int twips, pixels;
  } cases[] = {{0, 0}, {7, 0}, {8, 1}, {15, 1}, {22, 1}, {23, 2}, {2350, 157}, {-7, 0}, {-8, -1}, {-2350, -157}};
  for (const auto& c : cases) EXPECT_EQ(TwipsToPixels(c.twips), c.pixels) << c.twips;
}

TEST(SnapToScreenEdges, TheWrittenCases) {
  struct Case {
    int left, top, height;
    int wantLeft, wantTop;
  } cases[] = {
      {4100, 5000, 850, 4280, 5000},                                    // within 200 of the right edge: flush
      {4079, 5000, 850, 4079, 5000},                                    // just outside the 200
      {5000, 5000, 850, 4280, 5000},                                    // past the right edge
      {150, 150, 850, 0, 0},                                            // near the top left corner
      {200, 200, 850, 200, 200},                                        // exactly 200 stays
      {-300, -40, 850, 0, 0},                                           // off the screen at the top left
      {1000, 10500, 850, 1000, 10270},                                  // 400 stay free at the bottom
      {1000, 10270, 850, 1000, 10270}, {1000, 8000, 3440, 1000, 7680},  // unfolded: 400 below its unfolded bottom
  };
  for (const Case& c : cases) {
    const TwipsRect r = SnapToScreenEdges({c.left, c.top, 11080, c.height}, 15360, 11520);
    EXPECT_EQ(r.left, c.wantLeft) << c.left << "," << c.top;
    EXPECT_EQ(r.top, c.wantTop) << c.left << "," << c.top;
  }
}

TEST_F(MaiFrmTest, TheFoldButtonUnfoldsAndFoldsTheLowerPanel) {
  Start();
  EXPECT_EQ(frm->height(), 57);
  frm->Picture13_Click();
  EXPECT_EQ(frm->Place().height, 3440);
  EXPECT_EQ(frm->height(), 229);
  EXPECT_EQ(frm->Place().width, 11080);
  EXPECT_EQ(frm->Place().top, 1500);
  frm->Picture13_Click();
  EXPECT_EQ(frm->Place().height, 850);
  // Every start is folded, whatever the last one left.
  frm->Picture13_Click();
  Start();
  EXPECT_EQ(frm->Place().height, 850);
}

TEST_F(MaiFrmTest, TheHyButtonShowsTheEditorAtTheRightEdgeOrPopsUpItsMenu) {
  Start();
  std::vector<std::string> popped;
  frm->popup = [&](const std::string& menu) { popped.push_back(menu); };
  int loads = 0;
  reg.Dialog("HYDJ", [&] {
    ++loads;
    auto* w = new QWidget;
    w->resize(240, 300);
    return w;
  });
  frm->Command2_MouseDown(2);
  EXPECT_EQ(popped, std::vector<std::string>{"FCK_vu整理"});
  EXPECT_EQ(DialogRegistry::Instance().Loaded("HYDJ"), nullptr);
  frm->Command2_MouseDown(4);  // middle: nothing
  EXPECT_EQ(popped.size(), 1u);
  EXPECT_EQ(loads, 0);

  frm->SetPlace(3000, 2400);
  frm->Command2_MouseDown(1);
  QWidget* hydj = DialogRegistry::Instance().Loaded("HYDJ");
  ASSERT_NE(hydj, nullptr);
  EXPECT_TRUE(hydj->isVisible());
  EXPECT_EQ(hydj->y(), 160);
  EXPECT_EQ(hydj->frameGeometry().right() + 1, QGuiApplication::primaryScreen()->geometry().width());
}

TEST_F(MaiFrmTest, LabelsAndButtonsPopUpTheirMenus) {
  Start();
  std::vector<std::string> popped;
  frm->popup = [&](const std::string& menu) { popped.push_back(menu); };
  frm->Label12_Click();
  frm->Label20_Click();
  frm->Label21_Click();
  frm->Picture1_Click();
  frm->Picture4_Click();
  frm->Picture16_Click();
  auto* wipeout = static_cast<PictureBox*>(frm->Control("Picture17"));
  emit wipeout->MouseDown(2);
  EXPECT_EQ(popped, (std::vector<std::string>{"FCK_STSZ", "FCK_STSZ_zhidonghua", "FCK_CASS编图", "FCK_Getfoldername",
                                              "FCK_YXCR", "fck_DWG合并", "FCK_消隐"}));
}

TEST_F(MaiFrmTest, ButtonsRunTheirRegisteredCommandsAndAreGreyWithoutThem) {
  Start();
  auto* single = static_cast<PictureBox*>(frm->Control("Picture2"));
  auto* layers = static_cast<PictureBox*>(frm->Control("Picture8"));
  EXPECT_FALSE(single->Available());
  EXPECT_EQ(single->toolTip(), "加入单幅图像！");
  EXPECT_EQ(layers->toolTip(), "图层显示！[左右中键]");
  emit single->Click();  // nothing registered: nothing happens

  reg.Command("MaiFrm_Picture2");
  reg.Command("MaiFrm_Picture8_MouseDown");
  frm->RefreshButtons();
  EXPECT_TRUE(single->Available());
  emit single->Click();
  emit layers->MouseDown(4);
  EXPECT_EQ(reg.runs, (std::vector<std::string>{"MaiFrm_Picture2", "MaiFrm_Picture8_MouseDown#4"}));

  auto* recorder = static_cast<PictureBox*>(frm->Control("Picture20"));
  EXPECT_FALSE(recorder->Available());
  reg.Dialog("ZLJC", [] { return new QWidget; });
  frm->RefreshButtons();
  EXPECT_TRUE(recorder->Available());
  frm->Picture20_Click();
  ASSERT_NE(DialogRegistry::Instance().Loaded("ZLJC"), nullptr);
  EXPECT_TRUE(DialogRegistry::Instance().Loaded("ZLJC")->isVisible());
}

TEST_F(MaiFrmTest, DoubleClickShowsTheChangeNoticeAndTheLinksOpenTheBrowser) {
  Start();
  ui.boxes.shown.clear();
  frm->Form_DblClick();
  ASSERT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ui.boxes.shown[0].title, "更新说明");
  EXPECT_EQ(ui.boxes.shown[0].text, "2012.6.21增加对Tif图像的插入功能,程序默认为jpg格式。");
  frm->Image1_Click();
  frm->Label5_Click();
  EXPECT_EQ(ui.launcher.urls, (std::vector<std::string>{kHomePage, kDownloadPage}));
}

TEST_F(MaiFrmTest, ClosingTheToolbarEndsTheProgram) {
  Start();
  frm->show();
  int ended = 0;
  QObject::connect(frm.get(), &MaiFrm::programEnded, [&] { ++ended; });
  frm->Label19_Click();
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(frm->isVisible());
}

// A window that asks, as the CAD's does for an unsaved drawing, whether
// it may close.
class AskingWindow : public QWidget {
 public:
  int asked = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    ++asked;
    if (platform::MsgBox("是否将改动保存到 Drawing1.dwg？", Icon::Exclamation, platform::Buttons::YesNoCancel) ==
        platform::Answer::Cancel)
      e->ignore();
    else
      e->accept();
  }
};

TEST_F(MaiFrmTest, ClosingWithAnUnsavedDrawingAsksOnceAndCancelKeepsBothWindows) {
  Start();
  frm->show();
  AskingWindow cad;
  cad.show();
  int ended = 0;
  QObject::connect(frm.get(), &MaiFrm::programEnded, [&] { ++ended; });

  ui.boxes.shown.clear();
  ui.boxes.Queue(platform::Answer::Cancel);
  frm->Label19_Click();
  EXPECT_EQ(cad.asked, 1);
  EXPECT_EQ(ui.boxes.shown.size(), 1u);
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(frm->isVisible());
  EXPECT_TRUE(cad.isVisible());

  ui.boxes.Queue(platform::Answer::No);
  frm->Label19_Click();
  EXPECT_EQ(cad.asked, 2);  // once for this close
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(frm->isVisible());
  EXPECT_FALSE(cad.isVisible());
}

TEST_F(MaiFrmTest, TheTagTextIsAMailboxTheToolbarLeavesAlone) {
  Start();
  EXPECT_EQ(MaiFrmShared().Tag(), "");
  MaiFrmShared().SetTag("100,200,300,400");
  frm->Picture13_Click();
  EXPECT_EQ(frm->Tag(), "100,200,300,400");
  frm.reset();
  EXPECT_EQ(MaiFrmShared().Place().top, 1500);  // the stand-in once the toolbar is gone
}

}  // namespace
}  // namespace dravik::shell

namespace dravik::shell {
namespace {

TEST_F(MaiFrmTest, WhileACommandRunsTheToolbarStartsNothingElse) {
  Start();
  reg.Command("MaiFrm_Picture3");
  bool triedInside = false;
  CommandRegistry::Instance().Register("MaiFrm_Picture2", [&](int) {
    // The user clicks another button while this command waits for a pick.
    triedInside = true;
    emit static_cast<PictureBox*>(frm->Control("Picture3"))->Click();
  });
  frm->RefreshButtons();
  emit static_cast<PictureBox*>(frm->Control("Picture2"))->Click();
  CommandRegistry::Instance().Unregister("MaiFrm_Picture2");
  EXPECT_TRUE(triedInside);
  EXPECT_TRUE(reg.runs.empty());
  emit static_cast<PictureBox*>(frm->Control("Picture3"))->Click();
  EXPECT_EQ(reg.runs, std::vector<std::string>{"MaiFrm_Picture3"});
}

TEST_F(MaiFrmTest, DraggingTheBackgroundMovesTheToolbarAndSnapsItToTheEdges) {
  Start();
  frm->show();
  // A press on the title band left of the title, a move, a release.
  auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons bs) {
    const QPoint local = global - frm->pos();
    QMouseEvent e(type, local, global, b, bs, Qt::NoModifier);
    QApplication::sendEvent(frm.get(), &e);
  };
  const QPoint grip = frm->pos() + QPoint(200, 5);
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, grip + QPoint(-30, -95), Qt::NoButton, Qt::LeftButton);  // to 10, 5 pixels
  send(QEvent::MouseButtonRelease, grip + QPoint(-30, -95), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(frm->Place().left, 0);
  EXPECT_EQ(frm->Place().top, 0);

  const QSize screen = ScreenTwips();
  const QPoint start = frm->pos() + QPoint(200, 5);
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, start + QPoint(2000, 2000), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, start + QPoint(2000, 2000), Qt::LeftButton, Qt::NoButton);
  // Flush right and 400 above the bottom, in whole pixels.
  EXPECT_EQ(frm->Place().left, PixelsToTwips(TwipsToPixels(screen.width() - 11080)));
  EXPECT_EQ(frm->Place().top, PixelsToTwips(TwipsToPixels(screen.height() - 850 - 400)));
}

// Only the left button drags, by the background or the title, and however
// far the mouse goes the toolbar stays wholly on the screen,
// its title band within reach.
TEST_F(MaiFrmTest, OnlyTheLeftButtonDragsAndTheToolbarStaysOnTheScreen) {
  Start();
  frm->show();
  const QRect screen = frm->screen()->availableGeometry();
  QWidget* title = frm->Control("Label3");
  ASSERT_NE(title, nullptr);
  struct Case {
    const char* name;
    bool byTitle;
    Qt::MouseButton button;
    QPoint by;  // how far the mouse goes
    bool moves;
  } cases[] = {
      {"right button", false, Qt::RightButton, {100, 120}, false},
      {"middle button", false, Qt::MiddleButton, {100, 120}, false},
      {"right button on the title", true, Qt::RightButton, {100, 120}, false},
      {"left button", false, Qt::LeftButton, {100, 120}, true},
      {"left button on the title", true, Qt::LeftButton, {-60, 80}, true},
      {"far past the bottom right", false, Qt::LeftButton, {5000, 5000}, true},
      {"far past the top left", true, Qt::LeftButton, {-5000, -5000}, true},
      {"past the left edge", false, Qt::LeftButton, {-370 - screen.width(), 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frm->move(screen.topLeft() + QPoint(60, 150));
    const QPoint before = frm->pos();
    QWidget* target = c.byTitle ? title : frm.get();
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons bs) {
      QMouseEvent e(type, target->mapFromGlobal(global), global, b, bs, Qt::NoModifier);
      QApplication::sendEvent(target, &e);
      // Within the screen at every step of the drag, not only at its end.
      EXPECT_TRUE(screen.contains(frm->frameGeometry())) << frm->frameGeometry().x() << "," << frm->frameGeometry().y();
    };
    const QPoint grip = c.byTitle ? title->mapToGlobal(QPoint(5, 5)) : frm->mapToGlobal(QPoint(200, 5));
    send(QEvent::MouseButtonPress, grip, c.button, c.button);
    send(QEvent::MouseMove, grip + c.by, Qt::NoButton, c.button);
    send(QEvent::MouseButtonRelease, grip + c.by, c.button, Qt::NoButton);
    EXPECT_EQ(frm->pos() != before, c.moves);
  }
}

TEST_F(MaiFrmTest, FilesDroppedOntoTheToolbarGoToTheirHandler) {
  Start();
  std::vector<std::string> got;
  CommandRegistry::Instance().RegisterFiles("MaiFrm_Form_OLEDragDrop",
                                            [&](const std::vector<std::string>& f) { got = f; });
  frm->Form_OLEDragDrop({"/tmp/tiles/H49G001001.jpg", "/tmp/b.tif"});
  CommandRegistry::Instance().UnregisterFiles("MaiFrm_Form_OLEDragDrop");
  EXPECT_EQ(got, (std::vector<std::string>{"/tmp/tiles/H49G001001.jpg", "/tmp/b.tif"}));
}

}  // namespace
}  // namespace dravik::shell
