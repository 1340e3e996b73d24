// Sessions that drive dialogs: their controls set and read by `set` and
// `show` lines, their buttons run, modal ones never waiting.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/registration.h"
#include "app/runner.h"
#include "app/runner_testutil.h"
#include "cad/dxf/dxf_io.h"
#include "platform/scripted.h"
#include "shell/commands.h"
#include "testsupport/files.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;
using testing::RunnerTest;
using testing::RunPython;

class RunnerDialogsTest : public RunnerTest {};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The zone change of the drawing in the CAD, as the user tried it:
// the meridian box after the change is enabled by choosing the scheme and
// then filled; the changed drawing is a new one, kept by --save-all.
TEST_F(RunnerDialogsTest, ZoneChangeOfTheCurrentDrawingFromSetLines) {
  int status = 0;
  const std::string original = (dir / "zone114.dxf").string();
  RunPython(
      "import sys, ezdxf\n"
      "d = ezdxf.new()\n"
      "m = d.modelspace()\n"
      "m.add_line((500100, 3000100), (500200, 3000200))\n"
      "m.add_text('A', dxfattribs={'insert': (500150, 3000150), 'height': 2})\n"
      "d.saveas(sys.argv[1])\n",
      {original}, &status);
  ASSERT_EQ(status, 0);
  const std::string session =
      "show HDcal.Text8\n"
      "set HDcal.Option2(2) 1\n"
      "show HDcal.Text8\n"
      "set HDcal.Text8 117\n"
      "command HDcal_Command7\n"
      "box yes\n";
  const fs::path saved = dir / "saved";
  ASSERT_EQ(Run(session, {.drawing = original, .drives = (dir / "drives").string(), .saveAll = saved.string()}), 0)
      << Err() << Out();
  EXPECT_TRUE(Said("[Show] HDcal.Text8 | 文字 \"\" | 可写 | 不可用")) << Out();
  EXPECT_TRUE(Said("[Show] HDcal.Text8 | 文字 \"\" | 可写 | 可用")) << Out();
  EXPECT_TRUE(Said("北京54坐标系：114->117转换读入成功...")) << Out();
  // The original drawing is saved under its own name, the changed one under
  // the name the command gave it; the changed one's points lie in zone 117
  // (about 300 km west of its meridian), read back by ezdxf.
  ASSERT_TRUE(fs::exists(saved / "zone114.dxf"));
  const fs::path changed = saved / "北京54坐标系117.dxf";
  ASSERT_TRUE(fs::exists(changed)) << Out();
  const std::string read = RunPython(
      "import sys, ezdxf\n"
      "d = ezdxf.readfile(sys.argv[1])\n"
      "for e in d.modelspace():\n"
      "    p = e.dxf.start if e.dxftype() == 'LINE' else e.dxf.insert\n"
      "    print(e.dxftype(), int(p.x // 100000), int(p.y // 100000))\n",
      {changed.string()}, &status);
  ASSERT_EQ(status, 0) << read;
  EXPECT_TRUE(Has(read, "LINE 2 ")) << read;
  EXPECT_TRUE(Has(read, "TEXT 2 ")) << read;
  // The files the change went through stay in the program's folder.
  EXPECT_TRUE(fs::exists(dir / "drives" / "program" / "114TO117.DXF"));
}

// The file road of the zone change, checked by the independent oracle: a
// drawing there and back again, the file dialogs answered by the session.
TEST_F(RunnerDialogsTest, ZoneChangeOfChosenFilesMatchesTheOracle) {
  const fs::path drives = dir / "drives";
  fs::create_directories(drives / "D");
  int status = 0;
  const std::string oracle = std::string(DRAVIK_SOURCE_DIR) + "/survey_ui/testdata/zone_oracle.py";
  auto runOracle = [&](const std::vector<std::string>& args) {
    std::string script =
        "import runpy, sys\nsys.argv = [sys.argv[1]] + sys.argv[2:]\nrunpy.run_path(sys.argv[0], "
        "run_name='__main__')\n";
    std::vector<std::string> all{oracle};
    all.insert(all.end(), args.begin(), args.end());
    return RunPython(script, all, &status);
  };
  const std::string made = runOracle({"make", (drives / "D" / "a 114.dxf").string()});
  ASSERT_EQ(status, 0) << made;
  const std::string session =
      "set HDcal.Option2(2) 1\n"
      "set HDcal.Text8 117\n"
      "command HDcal_Command7\n"
      "box no\n"
      "open \"D:\\a 114.dxf\"\n"
      "save D:\\b 117.dxf\n"
      "set HDcal.Text7 117\n"
      "set HDcal.Text8 114\n"
      "command HDcal_Command7\n"
      "box no\n"
      "open \"D:\\b 117.dxf\"\n"
      "save D:\\c 114.dxf\n";
  ASSERT_EQ(Run(session, {.drives = drives.string()}), 0) << Err() << Out();
  EXPECT_TRUE(Said("[MsgBox] 完成 | Exclamation OK | DXF文件已完成换带。 -> OK")) << Out();
  const std::string verdict =
      runOracle({"check", (drives / "D" / "a 114.dxf").string(), (drives / "D" / "b 117.dxf").string(),
                 (drives / "D" / "c 114.dxf").string(), "114", "117"});
  EXPECT_EQ(status, 0) << verdict;
  EXPECT_EQ(verdict.rfind("OK ", 0), 0u) << verdict;
}

// The three modal dialogs of the menus: each is driven by the lines after
// its launcher and closed when they stop naming it; the run never waits.
TEST_F(RunnerDialogsTest, ModalDialogsAreDrivenByTheSessionAndClosed) {
  const std::string settings = Write("Ruzedore.ini", "[参数设定]\nqita2=441302\n\n[平台]\ndrive.D=/nowhere\n");
  const std::string session =
      // 软件设定: read from the settings file, changed, and written on 完成.
      "command FCK_nongcunqqyjseting\n"
      "show Seting.Text4\n"
      "set Seting.Text5 \" 114 \"\n"
      "command Seting_Command3\n"
      "box yes\n"  // saved although the support folder is empty
      "command FCK_nongcunqqyjseting\n"
      "show Seting.Text5\n"
      // 坐标放样计算: the point to set out typed in, then computed.
      "command FCK_STSZ_zhubiaofangyangjishuan\n"
      "set zbfy.Text22(8) 200\n"
      "set zbfy.Text22(9) 100\n"
      "command zbfy_Command13\n"
      // 常用计算: radians to degrees in a box the window keeps hidden.
      "command FCK_STSZ_Ijiaojishuan_常用计算\n"
      "set tool.Text1 3.14159265358979\n"
      "command tool_Command2\n"
      "show tool.Text1\n"
      // Left open: closed when the session moves on.
      "command FCK_STSZ_Ijiaojishuan_常用计算\n"
      "setting qita5 前缀\n"
      "command FCK_nongcunqqyjseting\n"
      "show Seting.Text7\n";
  ASSERT_EQ(Run(session, {.settings = settings}), 0) << Err() << Out();
  for (const char* line : {
           "[Dialog] Seting (modal)",
           "[Show] Seting.Text4 | 文字 \"441302\" | 可写 | 可用",
           "[Click] Seting.Command3",
           "[Show] Seting.Text5 | 文字 \" 114 \" | 可写 | 可用",
           "[Dialog] zbfy (modal)",
           "[Dialog] zbfy -> closed",
           "[Dialog] tool -> closed",
           "[Show] Seting.Text7 | 文字 \"前缀\" | 可写 | 可用",
       })
    EXPECT_TRUE(Said(line)) << line << "\n" << Out();
  EXPECT_TRUE(Has(Out(), "距离=100.000米")) << Out();
  EXPECT_TRUE(Has(Out(), "[MsgBox] Dravik | NoIcon OK | 结果:180.0000")) << Out();
}

// The fourth modal dialog, the boundary points: its prefix box set, its
// listing run on a parcel made by ezdxf; the list stays in drive D and the
// dialog is closed when the session ends.
TEST_F(RunnerDialogsTest, TheBoundaryPointDialogIsDrivenWhileModal) {
  const std::string drawing = (dir / "parcel.dxf").string();
  std::string error;
  const std::string handle =
      testing::WritePolylineDrawing(drawing, "[(500000, 2500000), (500030, 2500000), (500030, 2500040)]", true, &error);
  ASSERT_FALSE(handle.empty()) << error;
  const fs::path drives = dir / "drives";
  const std::string session =
      "command FCK_STSZ_chulixianzhubiao\n"
      "set frmzb.Text1(1) J\n"
      "command frmzb_Command1\n"
      "handles " +
      handle + "\n";
  ASSERT_EQ(Run(session, {.drawing = drawing, .drives = drives.string()}), 0) << Err() << Out();
  EXPECT_TRUE(Said("[Dialog] frmzb (modal)")) << Out();
  EXPECT_TRUE(Said("[Dialog] frmzb -> closed")) << Out();
  EXPECT_EQ(testsupport::ReadBytes(drives / "D" / "watch.txt"),
            testsupport::GbkLines(
                {"J0001,2500000.000,500000.000", "J0002,2500000.000,500030.000", "J0003,2500040.000,500030.000"}));
}

// A registered dialog that makes itself modal is driven like the others;
// only windows past the registry are closed as soon as they show.
TEST_F(RunnerDialogsTest, ARegisteredDialogThatIsModalItselfIsDrivenNotClosed) {
  auto& dialogs = shell::DialogRegistry::Instance();
  if (!dialogs.Has("test_modal")) {
    dialogs.Register("test_modal", [] {
      auto* d = new QDialog;
      d->setObjectName("test_modal");
      d->setModal(true);
      (new QLineEdit(d))->setObjectName("Text1");
      return d;
    });
    shell::CommandRegistry::Instance().Register(
        "test_show_modal", [](int) { shell::DialogRegistry::Instance().Show("test_modal", shell::ShowMode::Modal); });
  }
  ASSERT_EQ(Run("command test_show_modal\nset test_modal.Text1 甲\nshow test_modal.Text1\n"), 0) << Err() << Out();
  EXPECT_TRUE(Said("[Show] test_modal.Text1 | 文字 \"甲\" | 可写 | 可用")) << Out();
  EXPECT_FALSE(Has(Out(), "(closed: Cancel)")) << Out();
}

TEST_F(RunnerDialogsTest, ShowPrintsAListRowByRowAndSetChoosesARow) {
  // The code search writes its table file into drive D when it loads.
  const fs::path drives = dir / "drives";
  const std::string session =
      "set CASSDM.Text1 房屋\n"
      "show CASSDM.Combo1\n"
      "set CASSDM.Combo1 1\n"
      "show CASSDM.Combo1\n"
      "show HDcal.Combo1\n"
      "set HDcal.Combo1 1\n"
      "show HDcal.Combo1\n"
      "set HDcal.Combo1 2\n";
  EXPECT_EQ(Run(session, {.drives = drives.string()}), 1) << Out();  // row 2 does not exist
  for (const char* line : {
           "[Show] CASSDM.Combo1 | 当前行 -1 | 可用 | 14 行",
           "  0: 一般房屋,141101",
           "  13: 水闸房屋,184105",
           "[Show] CASSDM.Combo1 | 当前行 1 | 可用 | 14 行",
           "[Show] HDcal.Combo1 | 文字 \"国家80坐标系\" | 当前行 1 | 可用 | 2 行",
           "[Set] HDcal.Combo1 -> refused: 没有第 2 行 (共 2 行)",
       })
    EXPECT_TRUE(Said(line)) << line << "\n" << Out();
  EXPECT_TRUE(fs::exists(drives / "D" / "CASS70属性.ini"));
  EXPECT_TRUE(Has(Err(), "第 8 行: set HDcal.Combo1 异常结束: HDcal.Combo1 没有第 2 行")) << Err();
}

// The check recorder through events other than a click: Enter in the
// remark box adds and saves the record, the list's left button shows it.
TEST_F(RunnerDialogsTest, TheCheckRecorderIsDrivenByItsKeyAndMouseEvents) {
  const std::string sample = testing::WriteSample(dir);
  const fs::path drives = dir / "drives";
  const std::string session =
      "command FCK_STSZ_jianchajilvqi\n"
      "command ZLJC_Command1\n"
      "point 500050 2500050\n"
      "set ZLJC.Text2 张三\n"
      "set ZLJC.Text1 房屋缺注记\n"
      "command ZLJC_Text1_KeyPress 13\n"
      "save D:\\检查 记录.txt\n"
      "show ZLJC.List1\n"
      "set ZLJC.List1 0\n"
      "command ZLJC_List1_MouseDown 1\n"
      "show ZLJC.Text3\n";
  ASSERT_EQ(Run(session, {.drawing = sample, .drives = drives.string()}), 0) << Err() << Out();
  EXPECT_TRUE(Has(Out(), "[Show] ZLJC.List1 | 当前行 -1 | 可用 | 1 行\n  0: 房屋缺注记/500050.00/2500050.00/"))
      << Out();
  EXPECT_TRUE(Said("[Show] ZLJC.Text3 | 文字 \"房屋缺注记\" | 可写 | 可用")) << Out();
  EXPECT_TRUE(fs::exists(drives / "D" / "检查 记录.txt"));
}

// Labels whose press a window handles itself, with no command of its own:
// the recorder's "检查者：" and the attribute editor's document-number caption
// pop their menus up (closed again, no item chosen); the sheet-number labels
// run their registered command.
TEST_F(RunnerDialogsTest, LabelsArePressedAsTheUserPressesThem) {
  const std::string sample = testing::WriteSample(dir);
  const std::string session =
      "command ZLJC_Label2\n"
      "command HYDJ_Label1 15\n"
      "command HDcal_Label11 0\n"
      "command HDcal_Label4\n";
  ASSERT_EQ(Run(session, {.drawing = sample}), 0) << Err() << Out();
  EXPECT_TRUE(Has(Out(), "[Click] ZLJC.Label2\n[Menu] FCK_STSZ -> (closed: no item chosen;")) << Out();
  EXPECT_TRUE(Has(Out(), "[Click] HYDJ.Label1(15)\n[Menu] ")) << Out();
  EXPECT_TRUE(Has(Out(), "== HDcal_Label11 0\n[MsgBox] 提示 | Critical OK | 数据不完整！")) << Out();
  EXPECT_TRUE(Said("[Click] HDcal.Label4")) << Out();  // a caption alone: nothing runs
}

TEST_F(RunnerDialogsTest, ControlsThatCannotBeSetAreRefusedAndFailTheRun) {
  struct Case {
    std::string session;
    const char* error;
  } cases[] = {
      {"set HDcal.Text8 117\n", "HDcal.Text8 不可用"},  // disabled until the scheme is chosen
      {"set HDcal.Option2(2) 0\n", "选项按钮只能设为 1"},
      {"set HDcal.Command1 1\n", "是按钮: 用 command HDcal_Command1 运行"},
      {"set HDcal.NoSuchBox 1\n", "窗体 HDcal 没有控件 NoSuchBox"},
      {"command HDcal_NoSuchButton\n", "窗体 HDcal 没有控件 NoSuchButton"},
      {"command HDcal_Text8\n", "HDcal.Text8 不是按钮"},
      {std::string("set HDcal.Text8\0 1\n", 19), "窗体 HDcal 没有控件 Text8\\x00"},  // a NUL shown
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.session), 1) << c.session;
    EXPECT_TRUE(Has(Err(), c.error)) << c.session << Err();
    EXPECT_EQ(Err().find('\0'), std::string::npos) << Err();
  }
}

// `set`, `show` and clicks find controls by their names: every control a
// user can type into, choose in or press carries one, in every dialog.
TEST_F(RunnerDialogsTest, EveryDialogNamesTheControlsAUserWorks) {
  RegisterAllCommands();
  platform::ScriptedPlatform ui;  // dialogs may read settings or write files as they load
  ui.CancelUnanswered();
  auto& dialogs = shell::DialogRegistry::Instance();
  for (const auto& form : dialogs.Names()) {
    QWidget* w = dialogs.Form(form);
    ASSERT_NE(w, nullptr) << form;
    EXPECT_EQ(w->objectName().toStdString(), form);
    for (QWidget* c : w->findChildren<QWidget*>()) {
      const bool works = qobject_cast<QLineEdit*>(c) || qobject_cast<QTextEdit*>(c) ||
                         qobject_cast<QPlainTextEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                         qobject_cast<QListWidget*>(c) || qobject_cast<QAbstractButton*>(c);
      // The parts a widget is built of are named by the toolkit or not at all.
      const bool part = qobject_cast<QComboBox*>(c->parentWidget()) || c->objectName().startsWith("qt_");
      if (works && !part)
        EXPECT_FALSE(c->objectName().isEmpty()) << form << ": a " << c->metaObject()->className() << " without a name";
    }
    w->close();
    delete w;
  }
}

}  // namespace
}  // namespace dravik::app
