// What a run keeps: input files supplied in the drive folders, reports
// left there, the workbook, every open drawing; read back by independent
// readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner.h"
#include "app/runner_testutil.h"
#include "testsupport/files.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;
using testing::RunnerTest;
using testing::RunPython;

class RunnerFilesTest : public RunnerTest {
 protected:
  std::string CheckPointSession(std::string* drawing) { return testing::CheckPointSession(dir, drawing); }
};

// The plane accuracy statistics: its report stays in drive D, its rows go
// into the workbook, which openpyxl reads back.
TEST_F(RunnerFilesTest, ReportStaysInTheDriveFolderAndTheWorkbookIsARealOne) {
  int status = 0;
  std::string drawing;
  const std::string session = CheckPointSession(&drawing);
  const fs::path drives = dir / "drives";
  const fs::path workbook = dir / "统计 表.xlsx";
  ASSERT_EQ(Run(session, {.drawing = drawing, .drives = drives.string(), .workbook = workbook.string()}), 0)
      << Err() << Out();
  const fs::path report = drives / "D" / "watch.txt";
  ASSERT_TRUE(fs::exists(report)) << Out();
  EXPECT_TRUE(Said("[Notepad] D:\\watch.txt")) << Out();
  EXPECT_TRUE(Said("(报告 D:\\watch.txt: " + report.string() + ")")) << Out();
  const std::string text = testsupport::ReadBytes(report);
  EXPECT_NE(text.find("1,200.040,100.030,200.000,100.000,5.0"), std::string::npos) << text;

  const std::string cells = RunPython(
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for row in ws.iter_rows(values_only=True):\n"
      "    print('|'.join('' if v is None else str(v) for v in row))\n",
      {workbook.string()}, &status);
  ASSERT_EQ(status, 0) << cells;
  // Numbers as numbers, the sheet of the frames (200 m north by 250 m
  // east), the difference as the report shows it and its mark.
  EXPECT_NE(cells.find("0.20-0.00|200.04|100.03|200.0|100.0|5.0|\n0.40-0.25|400.0|300.2|400.0|300.0|20.0|*"),
            std::string::npos)
      << cells;
}

// A workbook that cannot take the rows, a folder or a file that is no
// workbook, is left as it was; the command's box says why, the transcript
// says nothing was written, and the step fails the run.
TEST_F(RunnerFilesTest, AWorkbookThatCannotBeWrittenFailsTheStepAndIsLeftAlone) {
  std::string drawing;
  const std::string session = CheckPointSession(&drawing);
  const fs::path folder = dir / "表格.xlsx";
  fs::create_directories(folder);
  const fs::path corrupt = Write("坏表格.xlsx", "PK\x03\x04 这不是工作簿");
  const struct {
    fs::path workbook;
    const char* cause;
  } cases[] = {
      {folder, "这是一个文件夹，不是文件"},
      {corrupt, "不是Excel工作簿(.xlsx)，文件未改动"},
  };
  for (const auto& c : cases) {
    const std::string before = fs::is_directory(c.workbook) ? "" : testsupport::ReadBytes(c.workbook);
    EXPECT_EQ(Run(session, {.drawing = drawing, .drives = (dir / "drives").string(), .workbook = c.workbook.string()}),
              1)
        << Out();
    const std::string why = "无法在表格文件 " + c.workbook.string() + " 中添加工作表：" + c.cause;
    EXPECT_TRUE(Said("[MsgBox] 提示 | Exclamation OK | 数据未能写入表格：" + why + " -> OK")) << Out();
    EXPECT_TRUE(Said("[Spreadsheet] nothing written: " + why)) << Out();
    EXPECT_EQ(Out().find("cells written"), std::string::npos) << Out();
    EXPECT_NE(Err().find("第 1 行: 命令 FCK_STSZ_tongjipinmian 表格未写入: " + why), std::string::npos) << Err();
    if (before.empty())
      EXPECT_TRUE(fs::is_empty(c.workbook));
    else
      EXPECT_EQ(testsupport::ReadBytes(c.workbook), before);
  }
}

// The attribute check on a work.def the user supplies: the road edges,
// which the table puts on JMD only, go to DLSS_1; ezdxf reads the result.
TEST_F(RunnerFilesTest, AttributeCheckReadsASuppliedWorkDef) {
  const std::string sample = testing::WriteSample(dir);
  Write("drives/D/CASS70/system/work.def", "164100,JMD,道路边线\r\n141101,JMD,一般房屋\r\n");
  const fs::path result = dir / "checked.dxf";
  ASSERT_EQ(Run("setting casspath= D:\\CASS70\ncommand MAPcheck_Command1\n",
                {.drawing = sample, .save = result.string(), .drives = (dir / "drives").string()}),
            0)
      << Err() << Out();
  int status = 0;
  const std::string layers = RunPython(
      "import sys, ezdxf\n"
      "d = ezdxf.readfile(sys.argv[1])\n"
      "print(sorted(e.dxf.layer for e in d.modelspace() if e.dxf.layer.startswith(('DLSS', 'JMD'))))\n",
      {result.string()}, &status);
  ASSERT_EQ(status, 0) << layers;
  EXPECT_NE(layers.find("['DLSS', 'DLSS_1', 'DLSS_1', 'JMD'"), std::string::npos) << layers;
  // Without the table the check says where it looked, and could not run.
  ASSERT_EQ(Run("command MAPcheck_Command1\n", {.drawing = sample}), kRunFailed) << Err();
  EXPECT_NE(Out().find("无法找到:Work.def文件"), std::string::npos) << Out();
}

// A command that stops before its work because a file it needs is missing
// (CASS's tables, a code list, a drawing of the working folder) keeps its
// box, and fails the run: the transcript and standard error name the file
// it was missing.  The same commands with their files supplied run on.
TEST_F(RunnerFilesTest, ACommandMissingItsInputFailsTheRunNamingTheFile) {
  const std::string sample = testing::WriteSample(dir);
  const fs::path drives = dir / "drives";
  const std::string cass = "setting casspath= D:\\CASS70\n";
  const std::string workDef = "drives/D/CASS70/system/work.def";
  const std::string program = "setting ProgramSeting D:\\数据\n";
  const struct {
    std::string session;
    std::vector<std::pair<std::string, std::string>> files;  // supplied below the test's folder
    std::string step;                                        // the failing step as the messages name it
    std::string missing;                                     // what they say was missing
    std::string box;                                         // the command's own box, kept
  } cases[] = {
      {"command MAPcheck_Command1\n",
       {},
       "第 1 行: 命令 MAPcheck_Command1",
       "文件 \\system\\work.def（本机路径：",
       "无法找到:Work.def文件"},
      {cass + "command MAPcheck_Command1\n",
       {{workDef, "只有说明，没有代码\r\n"}},
       "第 2 行: 命令 MAPcheck_Command1",
       "文件 D:\\CASS70\\system\\work.def 中可用的代码",
       "Work.def文件中没有可用的代码"},
      {cass + "command MAPcheck_Command7\n",
       {},
       "第 2 行: 命令 MAPcheck_Command7",
       "文件 D:\\CASS70\\system\\work.def（本机路径：" + (drives / "D" / "CASS70" / "system" / "work.def").string() +
           "）",
       "无法找到:Work.def文件"},
      {cass + "command MAPcheck_Command7\n",
       {{workDef, "141101,JMD,一般房屋\r\n"}},
       "第 2 行: 命令 MAPcheck_Command7",
       "文件 D:\\CASS70\\system\\index.ini（本机路径：" + (drives / "D" / "CASS70" / "system" / "index.ini").string() +
           "）",
       "无法找到:Index.ini"},
      {"command MAPcheck_autocad_stzh_pisxztc\n",
       {},
       "第 1 行: 命令 MAPcheck_autocad_stzh_pisxztc",
       "文件 C:\\Documents and Settings\\Administrator\\桌面\\CASS代码.txt（",
       "无法读取文件:"},
      {program + "command MaiFrm_Label15\n", {}, "第 2 行: 命令 MaiFrm_Label15", "文件 D:\\数据\\", "无法找到“"},
      {program + "command MaiFrm_Label16\n", {}, "第 2 行: 命令 MaiFrm_Label16", "文件 D:\\数据\\", "无法找到“"},
      {program + "command MaiFrm_Label17_MouseDown 1\n",
       {},
       "第 2 行: 命令 MaiFrm_Label17_MouseDown 1",
       "文件 D:\\数据\\",
       "无法找到“"},
  };
  for (const auto& c : cases) {
    fs::remove_all(drives);
    for (const auto& [file, text] : c.files) Write(file, text);
    EXPECT_EQ(Run(c.session, {.drawing = sample, .drives = drives.string()}), kRunFailed) << c.session << Out();
    EXPECT_NE(Out().find(c.box), std::string::npos) << Out();
    const std::string said = c.step + " 无法运行，缺少" + c.missing;
    EXPECT_NE(Err().find(said), std::string::npos) << said << "\n" << Err();
    EXPECT_NE(Out().find("(" + said.substr(said.find("命令 "))), std::string::npos) << Out();
  }
  // With its files a command is not held to have missed them.
  fs::remove_all(drives);
  Write(workDef, "141101,JMD,一般房屋\r\n");
  Write("drives/D/CASS70/system/index.ini", "141101,JMD,一般房屋,房屋\r\n");
  EXPECT_EQ(Run(cass + "command MAPcheck_Command7\nwindow 0 0 1 1\n", {.drawing = sample, .drives = drives.string()}),
            kRunDone)
      << Err() << Out();
}

// A sound drawing whose audit repaired something says so in the transcript
// too, each repair once.
TEST_F(RunnerFilesTest, SoundDrawingsSayWhatTheAuditRepaired) {
  const std::string drawing = Write("colour.dxf",
                                    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n300\n10\n0\n20\n0\n11\n1\n21\n1\n"
                                    "0\nENDSEC\n0\nEOF\n");
  ASSERT_EQ(Run("", {.drawing = drawing}), 0) << Err();
  EXPECT_NE(Out().find("时修复了 1 处:"), std::string::npos) << Out();
  EXPECT_NE(Out().find("颜色 300 超出范围，改为随层"), std::string::npos) << Out();
  EXPECT_EQ(Out().find("已损坏"), std::string::npos) << Out();
}

// A truncated sheet (no EOF, the second half of its entities gone) opens by
// repair: the run checks and saves what was left, and its status alone (4)
// says the drawing checked is not the one sent, its last line why.  A
// failure outweighs it; it outweighs a question left without an answer.
TEST_F(RunnerFilesTest, ADrawingOpenedByRepairHasAStatusOfItsOwn) {
  const std::string sound = testing::WriteSample(dir);
  const std::string text = testsupport::ReadBytes(sound);
  const auto entities = text.find("\nENTITIES\n");
  ASSERT_NE(entities, std::string::npos);
  const auto half = text.find("\n  0\n", entities + (text.size() - entities) / 2);
  ASSERT_NE(half, std::string::npos);
  const std::string truncated = Write("truncated.dxf", text.substr(0, half + 1));
  const std::string note = "图形 " + truncated + " 已损坏，经修复打开：检查和保存的是修复后的图形，不是原样的图形";
  const fs::path saved = dir / "checked.dxf";
  const std::string houses = "command MAPcheck_Command3\nwindow 500000 2500000 500250 2500250\n";
  const struct {
    std::string session;
    std::string drawing;
    std::string save;
    int status;
    std::string last;  // the transcript's last line
  } cases[] = {
      {houses, truncated, saved.string(), kRunRepaired, note},
      {houses, sound, saved.string(), kRunDone, "共找到 0个不相符的房屋(红色)!"},
      {houses + "command FCK_STSZ_tucheng\n", truncated, saved.string(), kRunRepaired, note},
      {houses + "set HDcal.Text8 117\n", truncated, saved.string(), kRunFailed, note},
      {houses, truncated, (dir / "no" / "such" / "out.dxf").string(), kRunFailed,
       "保存失败 " + (dir / "no" / "such" / "out.dxf").string() + ": "},
  };
  for (const auto& c : cases) {
    fs::remove(saved);
    EXPECT_EQ(Run(c.session, {.drawing = c.drawing, .save = c.save}), c.status) << c.session << Out() << Err();
    EXPECT_EQ(LastLine().rfind(c.last, 0), 0u) << Out();
    EXPECT_EQ(Err().find(note) != std::string::npos, c.drawing == truncated) << Err();
    EXPECT_EQ(Err().find("已损坏") != std::string::npos, c.drawing == truncated) << Err();
    if (c.save == saved.string()) EXPECT_TRUE(fs::exists(saved)) << Err();
  }
}

// The view a command zoomed to is the view the saved drawing opens with,
// in the header and the active viewport, as ezdxf reads them.
TEST_F(RunnerFilesTest, TheViewACommandZoomedToIsSaved) {
  int status = 0;
  const std::string drawing = (dir / "heights.dxf").string();
  const std::string handle = RunPython(
      "import ezdxf, sys\nd = ezdxf.new('R2000')\nd.layers.new('GCD')\nm = d.modelspace()\n"
      "t = m.add_text('123.45', dxfattribs={'layer': 'GCD', 'height': 2, 'insert': (500, 300)})\n"
      "m.add_line((0, 0), (1000, 800))\nd.saveas(sys.argv[1])\nprint(t.dxf.handle)\n",
      {drawing}, &status);
  ASSERT_EQ(status, 0);
  const auto saved = dir / "saved.dxf";
  // the command zooms to a window of 23 by 12 about the text it changes
  ASSERT_EQ(Run("command FCK_STSZ_高程加一常数\nhandles " + handle.substr(0, handle.size() - 1) + "\ntext 1\n",
                {.drawing = drawing, .save = saved.string()}),
            0)
      << Err();
  const std::string view = RunPython(
      "import ezdxf, sys\nd = ezdxf.readfile(sys.argv[1])\nv = d.viewports.get('*Active')[0].dxf\n"
      "print(tuple(d.header['$VIEWCTR'])[:2], d.header['$VIEWSIZE'], tuple(v.center)[:2], v.height)\n",
      {saved.string()}, &status);
  EXPECT_EQ(status, 0) << view;
  // 12.9375: the window's width of 23 over the screen's aspect of 16:9
  EXPECT_EQ(view, "(501.5, 300.0) 12.9375 (501.5, 300.0) 12.9375\n");
}

// A damaged drawing opens as the CAD's recover opens it, the repairs in the
// transcript; a file that is no drawing is still refused.
TEST_F(RunnerFilesTest, DamagedDrawingsOpenRecoveredAndSayWhatWasRepaired) {
  const std::string damaged = Write("damaged.dxf",
                                    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n62\n256QSW\n10\n0\n20\n0\n11\n1\n21\n1\n"
                                    "0\nENDSEC\n");
  const auto saved = dir / "saved.dxf";
  ASSERT_EQ(Run("", {.drawing = damaged, .save = saved.string()}), kRunRepaired) << Err();
  EXPECT_NE(Out().find("已按修复方式打开"), std::string::npos) << Out();
  EXPECT_NE(Out().find("256QSW"), std::string::npos) << Out();
  int status = 0;
  const std::string colour =
      RunPython("import ezdxf, sys\nd = ezdxf.readfile(sys.argv[1])\nprint([e.dxf.color for e in d.modelspace()])\n",
                {saved.string()}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(colour, "[256]\n");
  EXPECT_NE(Run("", {.drawing = Write("text.dxf", "not a drawing\n")}), 0);
  EXPECT_NE(Err().find("无法打开图形"), std::string::npos) << Err();
}

TEST_F(RunnerFilesTest, DriveFoldersAreMadeAndKeptAndFilesDroppedReachTheHandler) {
  const fs::path drives = dir / "new" / "drives";
  int status = 0;
  // A 2 x 2 picture in a folder whose name has a blank.
  const fs::path picture = drives / "D" / "图 像" / "a.png";
  fs::create_directories(picture.parent_path());
  RunPython(
      "import sys, zlib, struct\n"
      "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
      "raw = b''.join(b'\\x00' + b'\\xff\\x00\\x00' * 2 for _ in range(2))\n"
      "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 2, 8, 2, 0, "
      "0, 0))"
      " + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))\n",
      {picture.string()}, &status);
  ASSERT_EQ(status, 0);
  const fs::path result = dir / "dropped.dxf";
  ASSERT_EQ(Run("drop \"D:\\图 像\\a.png\"\n", {.save = result.string(), .drives = drives.string()}), 0)
      << Err() << Out();
  EXPECT_TRUE(Said("== drop D:\\图 像\\a.png")) << Out();
  const std::string images = RunPython(
      "import sys, ezdxf\n"
      "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('IMAGE'): print(e.image_def.dxf.filename)\n",
      {result.string()}, &status);
  ASSERT_EQ(status, 0) << images;
  EXPECT_EQ(images, picture.string() + "\n");
}

}  // namespace
}  // namespace dravik::app
