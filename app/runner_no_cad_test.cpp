// Every registered command run with the CAD closed, as a user who closed it
// after some work would run them: the handle from the last lookup and the
// zoom reference still point at the closed CAD, and a new lookup finds none.
// Each command either ends at the connect step's box, or (its connect step
// carrying no box) ends without a word, or does what the table below says;
// nothing else is shown, no file is written and no CAD is started.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/registration.h"
#include "app/runner_testutil.h"
#include "cad/host/host_session.h"
#include "cad/host/scripted_user.h"
#include "platform/scripted.h"
#include "shell/commands.h"
#include "shell/host/connect.h"

namespace dravik::app {
namespace {

namespace fs = std::filesystem;

// The box of the connect step, as the transcript shows it.
std::string ConnectBox() {
  return "[MsgBox] 提示 | Critical OK | " + platform::TranscriptText(host::NotRunningText()) + " -> OK";
}

// Drawing commands that end at the connect step's box.  The solid-to-pillar
// command and the two closure checks may leave the box out; they show it,
// because going on would report "no open lines" or nothing at all, which the
// user would take for a result.
const char* const kEndAtTheBox[] = {
    "FCK_CASS编图_suofangdaozhiding",
    "FCK_CASS编图_坐标注记纵横式",
    "FCK_CASS编图_注记图号",
    "FCK_CASS编图_生成打印图框",
    "FCK_CASS编图_面积核对",
    "FCK_CASS编图_面积统计_公式",
    "FCK_CASS编图_面积统计_系统",
    "FCK_CASS编图_鱼字加括号",
    "FCK_DianBaiZhuJiZDH",
    "FCK_DianBaimianxianjiao",
    "FCK_STSZ_Tmddx",
    "FCK_STSZ_ZHIxian",
    "FCK_STSZ_bianmia",
    "FCK_STSZ_chaiqiezhongdi",
    "FCK_STSZ_chulipingmin",
    "FCK_STSZ_dandian",
    "FCK_STSZ_duihuakuangfs",
    "FCK_STSZ_gaochengtongjirengong",
    "FCK_STSZ_gaochengtongjizhidong",
    "FCK_STSZ_hebingduogeDWGwj",
    "FCK_STSZ_hebingzhongdi",
    "FCK_STSZ_huoquzhuma",
    "FCK_STSZ_kuozhanshuxing",
    "FCK_STSZ_piliangyizhibeifuhao",
    "FCK_STSZ_qitagongnengYuandianzhuankuai",
    "FCK_STSZ_qitagongnengYuanzhuandian",
    "FCK_STSZ_qitagongnenghuzhuanxianduan",
    "FCK_STSZ_qitagongnengshuxingpeifu",
    "FCK_STSZ_qitagongnengxianxinghuanxiang",
    "FCK_STSZ_qiumianxiangjiao",
    "FCK_STSZ_selectanzhifuquan",
    "FCK_STSZ_shuchukuozhanshuxing",
    "FCK_STSZ_shuxingcha",
    "FCK_STSZ_tongjipinmian",
    "FCK_STSZ_tucheng",
    "FCK_STSZ_tukuai",
    "FCK_STSZ_tuxiangbiankuang",
    "FCK_STSZ_tuxiangcaijian",
    "FCK_STSZ_wenzhi",
    "FCK_STSZ_恢复高程点位_手工",
    "FCK_STSZ_恢复高程点位_自动",
    "FCK_STSZ_手工处理注记",
    "FCK_STSZ_文字遮盖",
    "FCK_STSZ_直曲线转换_曲线直线",
    "FCK_STSZ_等高线内插高程",
    "FCK_STSZ_输出图面文字",
    "FCK_STSZ_高程加一常数",
    "FCK_YXCR_anxuliewenjian",
    "FCK_YXCR_tushangzhidingfanwei",
    "FCK_shujuchuli_duobianxing",
    "FCK_shujuchuli_xiugaixiankuandu",
    "FCK_shujuchuli_文字修改",
    "FCK_vu整理_打开数字化图",
    "FCK_vu整理_插入规划地形图",
    "FCK_消隐_删除个别消隐",
    "FCK_消隐_删除全部消隐",
    "HYDJ_Command1",
    "HYDJ_Command2",
    "HYDJ_Command3",
    "MAPcheck_Autocad_dgx_dgxgccl",
    "MAPcheck_Autocad_jmd_cjz",
    "MAPcheck_Autocad_jmd_fbxrzjmd",
    "MAPcheck_Autocad_jmd_jgzzjmd",
    "MAPcheck_Autocad_jmd_mdzzcl",
    "MAPcheck_Autocad_jmd_pjjpbs",
    "MAPcheck_Autocad_jmd_scjmdzj",
    "MAPcheck_Autocad_jmd_xzzz",
    "MAPcheck_Autocad_jmd_ytzjcl",
    "MAPcheck_Autocad_jmd_yzzz",
    "MAPcheck_Autocad_jmd_zgcl",
    "MAPcheck_Command2",
    "MAPcheck_Command3",
    "MAPcheck_Command4",
    "MAPcheck_Command5",
    "MAPcheck_Command7",
    "MAPcheck_Command8",
    "MAPcheck_Command9",
    "MAPcheck_autocad_POLYcl_bhxjc",
    "MAPcheck_autocad_POLYcl_swsjxcl",
    "MAPcheck_autocad_POLYcl_wqljjc",
    "MAPcheck_autocad_STZH_hdzss",
    "MAPcheck_autocad_STZH_xzd",
    "MAPcheck_autocad_gcd_gcdcl",
    "MAPcheck_autocad_gcd_mzgcyge",
    "MAPcheck_autocad_gcd_mzgdgd",
    "MAPcheck_autocad_glsz_bmsst",
    "MAPcheck_autocad_glsz_stbz",
    "MAPcheck_autocad_glsz_szcs",
    "MAPcheck_autocad_glsz_szjf",
    "MAPcheck_autocad_glsz_szjian",
    "MAPcheck_autocad_glsz_szpf",
    "MAPcheck_autocad_glsz_szzdwz",
    "MAPcheck_autocad_kzd_ZDCL",
    "MAPcheck_autocad_polycl_czcfd",
    "MAPcheck_autocad_polycl_czdyx",
    "MAPcheck_autocad_stzh_hdqlw",
    "MAPcheck_autocad_stzh_kuantihuan",
    "MAPcheck_autocad_stzh_kzss",
    "MAPcheck_autocad_stzh_pisxztc",
    "MAPcheck_autocad_zbtz_gyfhcl",
    "MAPcheck_autocad_zbtz_zbcpgeongsx",
    "MAPcheck_autocad_zj_dmzj_dgxzj",
    "MAPcheck_autocad_zj_dmzj_dmqtszzj",
    "MAPcheck_autocad_zj_dmzj_dmxzzj",
    "MAPcheck_autocad_zj_dmzj_qtdlmczj",
    "MAPcheck_autocad_zj_dmzj_smsmzj",
    "MAPcheck_autocad_zj_jmdyzj",
    "MAPcheck_autocad_zj_jmdzj_djzfzdzj",
    "MAPcheck_autocad_zj_jmdzj_gcjzzjxc",
    "MAPcheck_autocad_zj_jmdzj_jmdjixingzh",
    "MAPcheck_autocad_zj_jmdzj_jmdjssqt",
    "MAPcheck_autocad_zj_jmdzj_jmdjsssz",
    "MAPcheck_autocad_zj_jmdzj_qsydwgknc",
    "MAPcheck_autocad_zj_jmdzj_xjzfzdkfq",
    "MAPcheck_autocad_zj_jmdzj_xzczj",
    "MAPcheck_autocad_zj_jmdzj_zfjgmczj",
    "MAPcheck_autocad_zj_jmdzj_zgsmyy",
    "MAPcheck_autocad_zj_jmdzj_zyczj",
    "MAPcheck_autocad_zj_jtzj_cgdbxjzj",
    "MAPcheck_autocad_zj_jtzj_gcgljsdj",
    "MAPcheck_autocad_zj_jtzj_gdgljsdj",
    "MAPcheck_autocad_zj_jtzj_jdssqtmcsm",
    "MAPcheck_autocad_zj_jtzj_jtssqtszzj",
    "MAPcheck_autocad_zj_jtzj_jtssxzzj",
    "MAPcheck_autocad_zj_jtzj_lcbgls",
    "MAPcheck_autocad_zj_jtzj_qlmczj",
    "MAPcheck_autocad_zj_jtzj_sjgljsdj",
    "MAPcheck_autocad_zj_jtzj_tlgsgdksl",
    "MAPcheck_autocad_zj_jtzj_xxxzqg",
    "MAPcheck_autocad_zj_jtzj_zxnbdl",
    "MAPcheck_autocad_zj_jtzj_zyxxgljsdj",
    "MAPcheck_autocad_zj_sctmzj",
    "MAPcheck_autocad_zj_sxzj_hlmc",
    "MAPcheck_autocad_zj_sxzj_sxxz",
    "MAPcheck_autocad_zj_szfcnumzj",
    "MAPcheck_autocad_zj_wenzhiguilei",
    "MAPcheck_autocad_zj_zbytzzj_tzxzzj",
    "MAPcheck_autocad_zj_zbytzzj_zbszzj",
    "MAPcheck_autocad_zj_zjhb",
    "MAPcheck_sxzj",
    "MaiFrm_Command21",
    "MaiFrm_Command23",
    "MaiFrm_Command27",
    "MaiFrm_Command28",
    "MaiFrm_Command29",
    "MaiFrm_DiaoChaRenJiLu",
    "MaiFrm_GongZuoJiLuDian",
    "MaiFrm_Label10",
    "MaiFrm_Label11",
    "MaiFrm_Label13",
    "MaiFrm_Label14",
    "MaiFrm_Label15",
    "MaiFrm_Label16",
    "MaiFrm_Label17_MouseDown 1",
    "MaiFrm_Label17_MouseDown 2",
    "MaiFrm_Label17_MouseDown 4",
    "MaiFrm_Picture10",
    "MaiFrm_Picture11",
    "MaiFrm_Picture14",
    "MaiFrm_Picture17_MouseDown 1",
    "MaiFrm_Picture17_MouseDown 2",
    "MaiFrm_Picture17_MouseDown 4",
    "MaiFrm_Picture19",
    "MaiFrm_Picture2",
    "MaiFrm_Picture3",
    "MaiFrm_Picture5_MouseDown 1",
    "MaiFrm_Picture5_MouseDown 2",
    "MaiFrm_Picture5_MouseDown 4",
    "MaiFrm_Picture6",
    "MaiFrm_Picture6_MouseDown 2",
    "MaiFrm_Picture7_MouseDown 1",
    "MaiFrm_Picture7_MouseDown 2",
    "MaiFrm_Picture7_MouseDown 4",
    "MaiFrm_Picture8_MouseDown 1",
    "MaiFrm_Picture8_MouseDown 2",
    "MaiFrm_Picture8_MouseDown 4",
    "MaiFrm_Picture9",
    "MaiFrm_ZhiJieRenJiLu",
    "MapZJ_Command1",
    "ZLJC_Command1",
    "ZLJC_Command6",
    "ZLJC_List1_DblClick",
    "fck_DWG合并_直接选择",
    "frmzb_Command3",
    "frmzb_Command5",
};

// Drawing commands whose connect step carries no box: without a CAD they
// end without a word.
const char* const kSilent[] = {
    "AreaCheck_Command1",
    "AreaCheck_Command3",
    "AreaCheck_List1_DblClick",
    "AreaCheck_List2_DblClick",
    "FCK_CASS_编图_地物反向",
    "FCK_CASS编图_加入图幅外框",
    "FCK_CASS编图_坐标注记引线式",
    "FCK_CASS编图_注记序号",
    "FCK_CASS编图_注记水面高程",
    "FCK_CASS编图_添加围墙门",
    "FCK_STSZ_tianchong",
    "FCK_STSZ_yanse",
    "HDcal_Command2",
    "MaiFrm_Picture18",
    "MapZJ_Label2",
    "YDBP_Command1",
    "frmzb_Command1",
    "frmzb_Command2",
    "frmzb_Command6",
    "frmzb_Command7",
    "frmzb_Command8",
    "frmzb_List1_DblClick",
    "frmzb_List2_DblClick",
    "tool_Command1",
};

// Items of control arrays run with an item that reaches the connect step
// (the others with none, as the sweep runs them).
const std::map<std::string, int> kItem = {{"MapZJ_Label2", 2}};

// Commands that do something of their own around the connect step.  In the
// lines shown, DRIVES stands for the run's drive folders.
struct Own {
  std::string answers;             // session lines after the command
  std::vector<std::string> shown;  // the transcript of the step ("BOX": the connect step's box)
  std::vector<std::string> files;  // files left below the drive folders
};
const std::map<std::string, Own>& OwnWays() {
  static const std::map<std::string, Own> ways = {
      // The search dialog writes its table file as it loads.
      {"CASSDM_Combo1_DblClick", {"", {"BOX"}, {"D/CASS70属性.ini"}}},
      // Connecting through the shared procedure does not end a command.
      {"FCK_JingJiSheMianJiTongJi",
       {"",
        {"BOX", "[MsgBox] 提示 | Exclamation OK | 总面积：0公顷。\\r\\n没有可写入表格的权利人面积，表格未写入。 -> OK"},
        {}}},
      {"FCK_STSZ_piliangyigaocheng", {"", {"BOX", "[MsgBox] 提示 | Exclamation OK | 操作完成！ -> OK"}, {}}},
      // The manual list opens its report before the first pick: an empty one.
      {"MAPcheck_autocad_kzd_sgcl",
       {"", {"[Notepad] D:\\watch.txt", "(报告 D:\\watch.txt: DRIVES/D/watch.txt)"}, {"D/watch.txt"}}},
      // The stake-out calculator's pick says it in its own words.
      {"zbfy_Command22", {"", {"[MsgBox] 提示 | Critical OK | AutoCAD 系统未启动或其它的错误！ -> OK"}, {}}},
      // Asks whether to start before it connects.
      {"FCK_STSZ_植被抽稀",
       {"box ok",
        {"[MsgBox] 提示 | Exclamation OKCancel | 操作步骤：（程序需要CASS功能支持），主要在地形图缩编中应用。\\r\\n"
         "1、打开所需植被抽稀的地形图。\\r2、执行该功能，生成数据文件（自已命名一个DAT文件）。\\r3、选择数据文件"
         "（DAT文件）后，输入比例尺和过滤距离，程序处理完成后请将数据插回到原图形。\\r是否开始？ -> OK",
         "BOX"},
        {}}},
      // Asks for the folder before it connects.
      {"fck_DWG合并_选择目录", {"folder D:\\", {"[FolderBrowser] 选择驱动器和目录 -> D:\\", "BOX"}, {}}},
  };
  return ways;
}

// Commands that do not reach the CAD here: dialogs and their controls,
// calculators, file tools, buttons of a mouse that do nothing, and commands
// that end at a question or check of their own before they connect.  They
// never show the connect step's box; what they do show their own tests
// check.
const char* const kNoCadReached[] = {
    "FCK_CASS编图_惯用PGP",
    "FCK_GetfoldernameAt1",
    "FCK_GetfoldernameAt2",
    "FCK_GetfoldernameAt3",
    "FCK_GetfoldernameAt4",
    "FCK_STSZ_Ijiaojishuan",
    "FCK_STSZ_Ijiaojishuan_常用计算",
    "FCK_STSZ_chulixianzhubiao",
    "FCK_STSZ_jianchajilvqi",
    "FCK_STSZ_mianjifenxi",
    "FCK_STSZ_shujufenfu",
    "FCK_STSZ_taoyingjishuan",
    "FCK_STSZ_zhubiaofangyangjishuan",
    "FCK_STSZ_去文件空行",
    "FCK_STSZ_图形质量控制",
    "FCK_STSZ_地形图注记修改",
    "FCK_STSZ_文本文件合并",
    "FCK_STSZ_查重复数据",
    "FCK_STSZ_生成文件列表",
    "FCK_STSZ_转换类_CASS控制点_展点",
    "FCK_dov资_dov字号",
    "FCK_dov资_dov资号",
    "FCK_nongcunqqyjseting",
    "FCK_shujuchuli_baopiwenjianshuchu",
    "HDcal_Command1",
    "HDcal_Command3",
    "HDcal_Command4",
    "HDcal_Command5",
    "HDcal_Command7",
    "HDcal_Label11",
    "HDcal_Option2",
    "HYDJ_Option1",
    "HYDJ_Option2",
    "HYDJ_Text1_13_KeyPress",
    "HYDJ_Text1_14_KeyPress",
    "HYDJ_Text1_15_KeyPress",
    "HYDJ_Text1_16_KeyPress",
    "HYDJ_Text1_17_KeyPress",
    "Iangle_Command1",
    "MAPcheck_Command1",
    "MAPcheck_Command6",
    "MaiFrm_Picture6_MouseDown 1",
    "MaiFrm_Picture6_MouseDown 4",
    "MapZJ_Option1",
    "YDBP_Check1",
    "ZLJC_Command2",
    "ZLJC_Command3",
    "ZLJC_Command4",
    "ZLJC_Command5",
    "ZLJC_List1_MouseDown 1",
    "ZLJC_List1_MouseDown 2",
    "ZLJC_List1_MouseDown 4",
    "ZLJC_Text1_KeyPress",
    "frmzb_Check1",
    "frmzb_Command2_MouseDown 1",
    "frmzb_Command2_MouseDown 2",
    "frmzb_Command2_MouseDown 4",
    "frmzb_Command4",
    "tool_Command16",
    "tool_Command2",
    "tool_Command3",
    "tool_Command6",
    "tool_Form_MouseDown 1",
    "tool_Form_MouseDown 2",
    "tool_Form_MouseDown 4",
    "tool_Frame5_DblClick",
    "tool_Text15_0_KeyPress",
    "tool_Text15_1_KeyPress",
    "tool_Text15_2_KeyPress",
    "tool_Text15_3_KeyPress",
    "zbfy_Command13",
};

// The CAD a command finds after "test_close_cad": one that never runs
// until something starts it.
struct ClosedCad {
  cad::ScriptedUser user;
  cad::CadServer server{user};
};
std::unique_ptr<ClosedCad>& Closed() {
  static std::unique_ptr<ClosedCad> closed;
  return closed;
}

class NoCadTest : public testing::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    RegisterAllCommands();
    auto& registry = shell::CommandRegistry::Instance();
    if (registry.Has("test_close_cad")) return;
    // The user worked with the CAD (a lookup and a zoom reference reached
    // it), then closed it.
    registry.Register("test_close_cad", [](int) {
      ASSERT_TRUE(host::ConnectProbe());
      host::AutoAcadApp();
      std::dynamic_pointer_cast<cad::CadSession>(host::AcadApp())->Shutdown();
      Closed() = std::make_unique<ClosedCad>();
      host::SetApplicationServer(&Closed()->server);
    });
  }

  // The transcript of the command's step (the lines after its heading),
  // with the drive folders written DRIVES.
  std::vector<std::string> StepLines(const std::string& line, const fs::path& drives) const {
    std::vector<std::string> lines;
    std::istringstream in(Out());
    bool inStep = false;
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("== ", 0) == 0) {
        inStep = l == "== " + line;
        continue;
      }
      if (!inStep) continue;
      for (std::size_t at; (at = l.find(drives.string())) != std::string::npos;)
        l.replace(at, drives.string().size(), "DRIVES");
      lines.push_back(l);
    }
    return lines;
  }

  static std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& f : fs::recursive_directory_iterator(root))
      if (f.is_regular_file()) files.push_back(fs::relative(f.path(), root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(NoCadTest, EveryCommandEndsAtTheBoxOrSilentlyOrAsItsTableSaysAndChangesNothing) {
  // Every registered command is in exactly one group.
  std::map<std::string, int> groups;
  for (const char* c : kEndAtTheBox) ++groups[c];
  for (const char* c : kSilent) ++groups[c];
  for (const auto& [c, own] : OwnWays()) ++groups[c];
  for (const char* c : kNoCadReached) ++groups[c];
  const std::vector<std::string> lines = testing::RegisteredCommandLines();
  for (const auto& line : lines) EXPECT_EQ(groups[line], 1) << line << " should be in exactly one group";
  for (const auto& [c, n] : groups)
    EXPECT_NE(std::find(lines.begin(), lines.end(), c), lines.end()) << c << " is not a registered command";

  const std::set<std::string> atTheBox(std::begin(kEndAtTheBox), std::end(kEndAtTheBox));
  const std::set<std::string> silent(std::begin(kSilent), std::end(kSilent));
  const std::string box = ConnectBox();
  int n = 0;
  for (const auto& line : lines) {
    const fs::path drives = dir / ("drives" + std::to_string(n++));
    std::string answers;
    std::vector<std::string> shown, files;
    const bool own = OwnWays().count(line) > 0;
    if (own) {
      const Own& o = OwnWays().at(line);
      answers = o.answers.empty() ? "" : o.answers + "\n";
      for (const auto& s : o.shown) shown.push_back(s == "BOX" ? box : s);
      files = o.files;
    } else if (atTheBox.count(line)) {
      shown = {box};
    }
    const std::string command = kItem.count(line) ? line + " " + std::to_string(kItem.at(line)) : line;
    // Ending at a question left unanswered is the run's to report, not a
    // failure; stopping for a file the run did not supply fails it by design.
    const int status = Run("command test_close_cad\ncommand " + command + "\n" + answers, {.drives = drives.string()});
    ASSERT_TRUE(status == kRunDone || status == kRunUnanswered ||
                (status == kRunFailed && testing::OnlyMissingInputsFailed(Err())))
        << status << " " << command << "\n"
        << Err();
    const std::vector<std::string> step = StepLines(command, drives);
    if (own || atTheBox.count(line) || silent.count(line))
      EXPECT_EQ(step, shown) << line;
    else
      EXPECT_EQ(std::count(step.begin(), step.end(), box), 0) << line;
    EXPECT_EQ(FilesBelow(drives), files) << line;
    EXPECT_EQ(Closed()->server.Session(), nullptr) << line << " started a CAD";
  }
}

}  // namespace
}  // namespace dravik::app
