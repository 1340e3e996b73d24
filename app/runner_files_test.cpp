// What a run keeps: input files supplied in the drive folders, reports
// left there, the workbook, every open drawing; read back by independent
// readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QDialog>
#include <QLineEdit>

#include "app/runner.h"
#include "app/runner_testutil.h"
#include "platform/services.h"
#include "platform/text_encoding.h"
#include "shell/commands.h"
#include "shell/host/connect.h"
#include "testsupport/files.h"
#include "testsupport/reproducible_date.h"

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
    EXPECT_EQ(Out().find("(工作表 "), std::string::npos) << Out();  // no sheet to tie to the drawing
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
// (CASS's tables, a code list, a drawing of the working folder, the
// organisation code table, the rule file, the sheet folders' configuration
// and the folders it names, the image folder, a file the user chose that
// cannot be read) keeps its box or report, and fails the run: the
// transcript and standard error name, once, the file it was missing.  The
// same commands with their files supplied, or with a wrong pick that the
// command tells of, run on.
TEST_F(RunnerFilesTest, ACommandMissingItsInputFailsTheRunNamingTheFile) {
  const std::string sample = testing::WriteSample(dir);
  const fs::path drives = dir / "drives";
  const std::string cass = "setting casspath= D:\\CASS70\n";
  const std::string workDef = "drives/D/CASS70/system/work.def";
  const std::string program = "setting ProgramSeting D:\\数据\n";
  const std::string desktop = "C:\\Documents and Settings\\Administrator\\桌面\\";
  const fs::path nativeDesktop = drives / "C" / "Documents and Settings" / "Administrator" / "桌面";
  const std::string noFile = "：文件夹或文件不存在）";
  const std::string config = "drives/D/vu数据整理配置文件.ini";
  const std::string configMissing =
      "文件 d:\\vu数据整理配置文件.ini（无法打开文件 " + (drives / "D" / "vu数据整理配置文件.ini").string() + noFile;
  // Two points in sheets of the catalogue, then Esc: the planning sheets
  // ask again after each.
  const std::string planning = "command FCK_vu整理_插入规划地形图\npoint 43567.8 26987.3\npoint 43412 26012\nesc\n";
  const std::string tiles = "setting filepath D:\\tiles\nsetting BmpFormat JPG\n";
  // A file there that cannot be read, even by root: the kernel's
  // write-only /proc/self/clear_refs, which opens but fails as it is read.
  const std::string chosen = "drives/D/x.txt";
  const std::string unreadable = "文件 D:\\x.txt（";
  const struct {
    std::string session;
    std::vector<std::pair<std::string, std::string>> files;  // supplied below the test's folder
    std::string step;                                        // the failing step as the messages name it
    std::string missing;                                     // what they say was missing
    std::string box;                                         // the command's own box, kept
    std::string report = {};                                 // the command's report, kept
    std::vector<std::string> unreadable = {};                // files there that cannot be read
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
      // The organisation code table: the report says it, as before.
      {"command MaiFrm_Command23\n",
       {},
       "第 1 行: 命令 MaiFrm_Command23",
       "文件 " + desktop + "经济组织代码对照表-镇隆.ini（无法打开文件 " +
           (nativeDesktop / "经济组织代码对照表-镇隆.ini").string() + noFile,
       "[Notepad] D:\\watch.txt",
       "无法读取经济组织代码对照表：" + desktop + "经济组织代码对照表-镇隆.ini"},
      {"command MaiFrm_Command28\n",
       {},
       "第 1 行: 命令 MaiFrm_Command28",
       "文件 " + desktop + "经济组织代码对照表-镇隆.ini（",
       "[Notepad] D:\\watch.txt",
       "无法读取经济组织代码对照表："},
      // The rule file of 文字自动归类: not there, or without a rule.
      {"command MAPcheck_autocad_zj_wenzhiguilei\ntext ALL\n",
       {},
       "第 1 行: 命令 MAPcheck_autocad_zj_wenzhiguilei",
       "文件 " + desktop + "自动处理文字.txt（无法打开文件 " + (nativeDesktop / "自动处理文字.txt").string() + noFile,
       "无法读取规则文件："},
      {"command MAPcheck_autocad_zj_wenzhiguilei\ntext ALL\n",
       {{"drives/C/Documents and Settings/Administrator/桌面/自动处理文字.txt", "路\r\n"}},
       "第 1 行: 命令 MAPcheck_autocad_zj_wenzhiguilei",
       "文件 " + desktop + "自动处理文字.txt 中可用的规则",
       "规则文件中没有可用的规则："},
      // The sheet folders' configuration: not there, without the section,
      // naming a folder that is not there; told once however often the
      // user picks.
      {planning, {}, "第 1 行: 命令 FCK_vu整理_插入规划地形图", configMissing, "无此图幅,或检查地形图目录是否正确"},
      {planning,
       {{config, "[国土地形图目录]\r\nF:\\国土\\\r\n"}},
       "第 1 行: 命令 FCK_vu整理_插入规划地形图",
       "文件 d:\\vu数据整理配置文件.ini 中的[规划地形图目录]",
       "无此图幅"},
      {planning,
       {{config, "[规划地形图目录]\r\nE:\\规划\\\r\n"}},
       "第 1 行: 命令 FCK_vu整理_插入规划地形图",
       "文件夹 E:\\规划\\（本机路径：" + (drives / "E" / "规划").string(),
       "无此图幅"},
      {"command FCK_vu整理_打开数字化图\npick 27\n",
       {},
       "第 1 行: 命令 FCK_vu整理_打开数字化图",
       configMissing,
       "无此图幅,或检查地形图目录是否正确"},
      {"command FCK_vu整理_打开数字化图\npick 27\n",
       {{config, "[国土地形图目录]\r\nF:\\国土\\\r\n"}},
       "第 1 行: 命令 FCK_vu整理_打开数字化图",
       "文件夹 F:\\国土\\（本机路径：" + (drives / "F" / "国土").string(),
       "无此图幅"},
      // The image folder: not set, not there; a tile a list names.
      {"command FCK_YXCR_tushangzhidingfanwei\npoint 500000 2500000\npoint 500100 2500100\n",
       {},
       "第 1 行: 命令 FCK_YXCR_tushangzhidingfanwei",
       "图像目录（设置 filepath 没有设定）",
       "图像目录不存在："},
      {tiles + "command FCK_YXCR_tushangzhidingfanwei\npoint 500000 2500000\npoint 500100 2500100\n",
       {},
       "第 3 行: 命令 FCK_YXCR_tushangzhidingfanwei",
       "文件夹 D:\\tiles（本机路径：" + (drives / "D" / "tiles").string() + "）",
       "图像目录不存在：D:\\tiles"},
      {tiles + "command MaiFrm_Picture2\npoint 543500 2354500\n",
       {},
       "第 3 行: 命令 MaiFrm_Picture2",
       "文件夹 D:\\tiles（本机路径：",
       "在区域之外、没有指定工作目录或文件名称不正确！"},
      {tiles + "command FCK_YXCR_anxuliewenjian\nsave D:\\list.txt\n",
       {{"drives/D/list.txt", "2354,543\r\n"}, {"drives/D/tiles/2354-544.JPG", "jpg"}},
       "第 3 行: 命令 FCK_YXCR_anxuliewenjian",
       "文件 D:\\tiles\\2354-543.JPG（本机路径：" + (drives / "D" / "tiles" / "2354-543.JPG").string() + "）",
       "文件不存在！D:\\tiles\\2354-543.JPG"},
      {"command FCK_STSZ_生成文件列表\nfolder D:\\nofolder\ninput *.*\n",
       {},
       "第 1 行: 命令 FCK_STSZ_生成文件列表",
       "文件夹 D:\\nofolder\\（本机路径：" + (drives / "D" / "nofolder").string(),
       "无法读取文件D:\\nofolder\\"},
      // A file the user chose that cannot be read.
      {"command FCK_STSZ_去文件空行\nsave D:\\x.txt\n",
       {},
       "第 1 行: 命令 FCK_STSZ_去文件空行",
       unreadable,
       "无法读取文件D:\\x.txt",
       {},
       {chosen}},
      {"command FCK_STSZ_查重复数据\nsave D:\\x.txt\nbox yes\n",
       {},
       "第 1 行: 命令 FCK_STSZ_查重复数据",
       unreadable,
       "无法读取文件D:\\x.txt",
       {},
       {chosen}},
      {"command FCK_STSZ_文本文件合并\nopen D:\\x.txt\n",
       {},
       "第 1 行: 命令 FCK_STSZ_文本文件合并",
       unreadable,
       "无法读取文件D:\\x.txt",
       {},
       {chosen}},
      {"command FCK_STSZ_shujufenfu\nopen D:\\x.txt\n",
       {},
       "第 1 行: 命令 FCK_STSZ_shujufenfu",
       unreadable + "读取文件 " + (drives / "D" / "x.txt").string() + " 时出错）",
       "无法读取文件:D:\\x.txt",
       {},
       {chosen}},
      {"command FCK_STSZ_转换类_CASS控制点_展点 0\nsave D:\\x.txt\n",
       {},
       "第 1 行: 命令 FCK_STSZ_转换类_CASS控制点_展点 0",
       unreadable + "读取文件 ",
       "无法读取坐标文件:D:\\x.txt",
       {},
       {chosen}},
      {"command frmzb_Command4\nsave D:\\x.txt\n",
       {},
       "第 1 行: 命令 frmzb_Command4",
       unreadable + "读取文件 ",
       "无法读取坐标文件：读取文件 ",
       {},
       {chosen}},
      {"command ZLJC_Command6\nsave D:\\x.txt\n",
       {},
       "第 1 行: 命令 ZLJC_Command6",
       unreadable,
       "无法读取文件:D:\\x.txt",
       {},
       {chosen}},
      {tiles + "command FCK_YXCR_anxuliewenjian\nsave D:\\x.txt\n",
       {},
       "第 3 行: 命令 FCK_YXCR_anxuliewenjian",
       unreadable + "读取文件 ",
       "无法读取文件：D:\\x.txt",
       {},
       {chosen}},
  };
  for (const auto& c : cases) {
    fs::remove_all(drives);
    for (const auto& [file, text] : c.files) Write(file, text);
    for (const auto& file : c.unreadable) {
      fs::create_directories((dir / file).parent_path());
      fs::create_symlink("/proc/self/clear_refs", dir / file);
    }
    EXPECT_EQ(Run(c.session, {.drawing = sample, .drives = drives.string()}), kRunFailed) << c.session << Out();
    EXPECT_NE(Out().find(c.box), std::string::npos) << Out();
    const std::string said = c.step + " 无法运行，缺少" + c.missing;
    EXPECT_NE(Err().find(said), std::string::npos) << said << "\n" << Err();
    EXPECT_NE(Out().find("(" + said.substr(said.find("命令 "))), std::string::npos) << Out();
    // Told once, and nothing else failed.
    EXPECT_EQ(Err().find(c.step, Err().find(said) + 1), std::string::npos) << Err();
    EXPECT_TRUE(testing::OnlyMissingInputsFailed(Err())) << Err();
    if (!c.report.empty()) {
      const std::string report = platform::DecodeGbk(testsupport::ReadBytes(drives / "D" / "watch.txt"));
      EXPECT_NE(report.find(c.report), std::string::npos) << report;
    }
  }
  // With its files a command is not held to have missed them.
  fs::remove_all(drives);
  Write(workDef, "141101,JMD,一般房屋\r\n");
  Write("drives/D/CASS70/system/index.ini", "141101,JMD,一般房屋,房屋\r\n");
  EXPECT_EQ(Run(cass + "command MAPcheck_Command7\nwindow 0 0 1 1\n", {.drawing = sample, .drives = drives.string()}),
            kRunDone)
      << Err() << Out();
  // Nor is a command whose inputs are there and whose user picked a place
  // or a name without a sheet (the planning sheets ask again, the others
  // end as a miss does), or who cancelled before the command needed them.
  const std::vector<std::pair<std::string, std::string>> sheets = {
      {config, "[规划地形图目录]\r\nE:\\规划\\\r\n[国土地形图目录]\r\nF:\\国土\\\r\n"},
      {"drives/E/规划/265-435.dwg", ""},
      {"drives/F/国土/G49.dwg", ""},
      {"drives/D/tiles/2354.00-544.00.JPG", "jpg"}};
  const struct {
    std::string session;
    std::vector<std::pair<std::string, std::string>> files;
    std::string said;  // the command's line for the miss
  } runOn[] = {
      {planning, sheets, "无此图幅,或检查地形图目录是否正确\\r"},
      {"command FCK_vu整理_插入规划地形图\nesc\n", {}, "? \\r"},
      {"command FCK_vu整理_打开数字化图\npick 27\n", sheets, "无此图幅,或检查地形图目录是否正确\\r"},
      {"command FCK_vu整理_打开数字化图\nesc\n", {}, "无此图幅,或检查地形图目录是否正确\\r"},
      {tiles + "command MaiFrm_Picture2\npoint 543500 2354500\n", sheets,
       "[MsgBox] 错误 | Critical OK | "
       "在区域之外、没有指定工作目录或文件名称不正确！\\r\\n1.设定图像所在的目录。图像格式是否正确？"
       "\\r\\n2.图像名称例：2354.00-543.25.jpg[tif]\\r\\n3.该位置没有相关的图幅。 -> OK"},
      {"command MAPcheck_autocad_zj_wenzhiguilei\ntext ALL\n",
       {{"drives/C/Documents and Settings/Administrator/桌面/自动处理文字.txt", "路,1\r\n"}},
       "找到 18 个"},
      {"command MaiFrm_Command23\n",
       {{"drives/C/Documents and Settings/Administrator/桌面/经济组织代码对照表-镇隆.ini", "甲村,441\r\n"}},
       "== MaiFrm_Command23"},
  };
  for (const auto& c : runOn) {
    fs::remove_all(drives);
    for (const auto& [file, text] : c.files) Write(file, text);
    EXPECT_EQ(Run(c.session, {.drawing = sample, .drives = drives.string()}), kRunDone) << c.session << Out() << Err();
    EXPECT_TRUE(Said(c.said)) << c.said << "\n" << Out();
  }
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

// What each step added to each drawing is told after it, by layer and type,
// read from the drawing itself: the morning counts a check's marks from
// the transcript.  The wall check's count is the number of flag lines
// ezdxf finds added in the saved drawing.
TEST_F(RunnerFilesTest, TheTranscriptCountsTheFlagsACheckDrew) {
  const std::string sample = testing::WriteSample(dir);
  const fs::path checked = dir / "checked.dxf";
  ASSERT_EQ(Run("command MAPcheck_autocad_POLYcl_wqljjc\ntext ALL\ncommand MAPcheck_Command3\ntext ALL\n",
                {.drawing = sample, .save = checked.string()}),
            kRunDone)
      << Err() << Out();
  int status = 0;
  const std::string flags = RunPython(
      "import sys, ezdxf\n"
      "n = [len(ezdxf.readfile(f).modelspace().query('POLYLINE[layer==\"0\"]')) for f in sys.argv[1:]]\n"
      "print(n[1] - n[0], end='')\n",
      {sample, checked.string()}, &status);
  ASSERT_EQ(status, 0) << flags;
  ASSERT_GT(std::stoi(flags), 0);
  std::istringstream lines(Out());
  std::vector<std::string> told;
  for (std::string l; std::getline(lines, l);)
    if (l.find(" 新增实体 ") != std::string::npos) told.push_back(l);
  // The house check after it added nothing, and says nothing of it.
  EXPECT_EQ(told, std::vector<std::string>{"(图形 " + sample + " 新增实体 " + flags + " 个: 图层 0 的 POLYLINE " +
                                           flags + " 个)"})
      << Out();
}

// An entity a step added and erased again is no addition, nor is one it
// erased; each step tells only its own; a drawing a step opened is
// counted from the step after; a step that showed a modal dialog tells
// what it added before the dialog's steps run.
TEST_F(RunnerFilesTest, EachStepTellsWhatItAddedToEachDrawing) {
  auto& commands = shell::CommandRegistry::Instance();
  auto& dialogs = shell::DialogRegistry::Instance();
  if (!commands.Has("test_add_marks")) {
    // Two flag-like polylines on the current layer, a line on "标记", a
    // text added and erased again; with index 1 an entity of the sheet
    // erased too.
    commands.Register("test_add_marks", [](int index) {
      if (!host::ConnectPreamble()) return;
      auto doc = host::AcadApp()->ActiveDocument();
      auto space = doc->ModelSpace();
      space->AddPolyline({1, 0, 0, 1, 5, 0});
      space->AddPolyline({2, 0, 0, 2, 5, 0});
      doc->Layers().Add("标记");
      space->AddLine({0, 0, 0}, {3, 3, 0})->SetLayer("标记");
      space->AddText("甲", {0, 0, 0}, 1)->Delete();
      if (index == 1) doc->HandleToObject("27")->Delete();
    });
    commands.Register("test_new_drawing", [](int) {
      if (!host::ConnectPreamble()) return;
      host::AcadApp()->Documents().Add()->ModelSpace()->AddLine({0, 0, 0}, {1, 1, 0});
    });
    dialogs.Register("test_marks_modal", [] {
      auto* d = new QDialog;
      d->setObjectName("test_marks_modal");
      d->setModal(true);
      (new QLineEdit(d))->setObjectName("Text1");
      return d;
    });
    commands.Register("test_marks_then_modal", [](int) {
      if (!host::ConnectPreamble()) return;
      host::AcadApp()->ActiveDocument()->ModelSpace()->AddPolyline({1, 0, 0, 1, 5, 0});
      shell::DialogRegistry::Instance().Show("test_marks_modal", shell::ShowMode::Modal);
    });
  }
  const std::string sample = testing::WriteSample(dir);
  ASSERT_EQ(Run("command test_add_marks 1\n"
                "command test_add_marks\n"
                "command test_marks_then_modal\n"
                "set test_marks_modal.Text1 甲\n"
                "command test_new_drawing\n"
                "command test_add_marks\n",
                {.drawing = sample}),
            kRunDone)
      << Err() << Out();
  const std::string marks = " 新增实体 3 个: 图层 0 的 POLYLINE 2 个，图层 标记 的 LINE 1 个)";
  const std::string onSample = "(图形 " + sample + marks;
  const std::string flag = "(图形 " + sample + " 新增实体 1 个: 图层 0 的 POLYLINE 1 个)";
  EXPECT_TRUE(Out().find("== test_add_marks 1\n" + onSample + "\n== test_add_marks\n" + onSample + "\n") !=
              std::string::npos)
      << Out();
  EXPECT_NE(Out().find("== test_marks_then_modal\n[Dialog] test_marks_modal (modal)\n" + flag +
                       "\n== set test_marks_modal.Text1 甲\n"),
            std::string::npos)
      << Out();
  // The new drawing's line came with it; what the next step added is told.
  EXPECT_NE(Out().find("== test_new_drawing\n== test_add_marks\n(图形 Drawing1.dwg" + marks + "\n"), std::string::npos)
      << Out();
  std::size_t told = 0;
  for (std::size_t at = 0; (at = Out().find(" 新增实体 ", at)) != std::string::npos; ++at) ++told;
  EXPECT_EQ(told, 4u) << Out();
}

// Each sheet a run writes into the workbook, named by its command and the
// time as ever, is tied in the transcript to the drawing it came from; the
// workbook holds the sheets under the names the transcript gives.
TEST_F(RunnerFilesTest, TheTranscriptNamesTheDrawingOfEachSheet) {
  const testsupport::ReproducibleDate date;
  std::string drawing;
  const std::string session = CheckPointSession(&drawing);
  const fs::path workbook = dir / "表格.xlsx";
  for (const std::string sheet : {"平面统计 12-12 15.53.20", "平面统计 12-12 15.53.20 (2)"}) {
    ASSERT_EQ(Run(session, {.drawing = drawing, .workbook = workbook.string()}), kRunDone) << Err() << Out();
    EXPECT_TRUE(Said("[Spreadsheet] new sheet " + sheet)) << Out();
    const std::string tie = "(工作表 " + sheet + ": 图形 " + drawing + ")";
    EXPECT_TRUE(Said(tie)) << Out();
    EXPECT_EQ(Out().find("(工作表 "), Out().rfind("(工作表 ")) << Out();  // once
  }
  // A sheet written with no drawing open says so.
  if (!shell::CommandRegistry::Instance().Has("test_sheet_alone"))
    shell::CommandRegistry::Instance().Register("test_sheet_alone", [](int) {
      if (!host::ConnectPreamble()) return;
      host::AcadApp()->ActiveDocument()->Close();
      auto sheet = platform::Current().spreadsheet->AddSheet(false, "平面统计");
      sheet->SetCell(1, 1, 1.0);
      sheet->Finish();
    });
  ASSERT_EQ(Run("command test_sheet_alone\n", {.workbook = workbook.string()}), kRunDone) << Err() << Out();
  EXPECT_TRUE(Said("(工作表 平面统计 12-12 15.53.20 (3): 没有打开的图形)")) << Out();
  const std::string book = testsupport::ReadWorkbook(workbook);
  EXPECT_NE(book.find("[平面统计 12-12 15.53.20]\n"), std::string::npos) << book;
  EXPECT_NE(book.find("[平面统计 12-12 15.53.20 (2)]\n"), std::string::npos) << book;
}

}  // namespace
}  // namespace dravik::app
