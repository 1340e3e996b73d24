// Every item of the editing menus finds its command by control name.
#include "editing/registration.h"

#include <gtest/gtest.h>

#include "editing/editing_testutil.h"
#include "shell/commands.h"

namespace dravik::editing {
namespace {

class RegistrationTest : public EditingTest {};

TEST_F(RegistrationTest, EveryMenuItemIsRegisteredOnce) {
  RegisterEditingCommands();
  RegisterEditingCommands();  // a second call does nothing
  auto& commands = shell::CommandRegistry::Instance();
  for (const char* name : {"FCK_STSZ_bianmia",
                           "FCK_STSZ_Tmddx",
                           "FCK_STSZ_ZHIxian",
                           "FCK_STSZ_wenzhi",
                           "FCK_STSZ_tukuai",
                           "FCK_STSZ_yanse",
                           "FCK_STSZ_dandian",
                           "FCK_STSZ_tucheng",
                           "FCK_STSZ_tianchong",
                           "FCK_STSZ_selectanzhifuquan",
                           "FCK_STSZ_huoquzhuma",
                           "FCK_STSZ_kuozhanshuxing",
                           "FCK_STSZ_shuchukuozhanshuxing",
                           "FCK_STSZ_qitagongnengshuxingpeifu",
                           "FCK_STSZ_shuxingcha",
                           "FCK_STSZ_qitagongnengxianxinghuanxiang",
                           "FCK_STSZ_qitagongnengYuandianzhuankuai",
                           "FCK_STSZ_qitagongnengYuanzhuandian",
                           "FCK_STSZ_直曲线转换_曲线直线",
                           "FCK_shujuchuli_xiugaixiankuandu",
                           "FCK_STSZ_qitagongnenghuzhuanxianduan",
                           "FCK_shujuchuli_文字修改",
                           "FCK_STSZ_文字遮盖",
                           "FCK_STSZ_手工处理注记",
                           "FCK_消隐_删除全部消隐",
                           "FCK_消隐_删除个别消隐",
                           "FCK_STSZ_查重复数据",
                           "FCK_STSZ_去文件空行",
                           "FCK_STSZ_生成文件列表",
                           "FCK_STSZ_文本文件合并",
                           "FCK_STSZ_输出图面文字"})
    EXPECT_TRUE(commands.Has(name)) << name;
}

TEST_F(RegistrationTest, TheCurveItemsPassTheirIndex) {
  RegisterEditingCommands();
  auto pl = Polyline("a");
  const std::string expr = "(handent \"" + pl->Handle() + "\")";
  user.Queue(cad::Answer::HandleSel({pl->Handle()}));
  ASSERT_TRUE(shell::CommandRegistry::Instance().Run("FCK_STSZ_直曲线转换_曲线直线", 0));
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0], "_PEDIT\r" + expr + "\rd\r\r");
}

}  // namespace
}  // namespace dravik::editing
