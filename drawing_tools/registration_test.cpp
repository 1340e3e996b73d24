// Every command of the tools is found by its control name.
#include "drawing_tools/registration.h"

#include <gtest/gtest.h>

#include "shell/commands.h"

namespace dravik::drawing_tools {
namespace {

TEST(Registration, EveryControlNameIsRegistered) {
  RegisterDrawingToolsCommands();
  RegisterDrawingToolsCommands();  // a second call does nothing
  const auto& commands = shell::CommandRegistry::Instance();
  for (const char* name :
       {"MaiFrm_Picture2", "FCK_YXCR_anxuliewenjian", "FCK_YXCR_tushangzhidingfanwei", "MaiFrm_Picture3",
        "MaiFrm_Picture5_MouseDown", "FCK_STSZ_tuxiangbiankuang", "FCK_STSZ_tuxiangcaijian", "MaiFrm_Picture9",
        "MaiFrm_Picture6", "MaiFrm_Picture6_MouseDown", "MaiFrm_Picture7_MouseDown", "MaiFrm_Picture14",
        "MaiFrm_Label15", "MaiFrm_Label16", "MaiFrm_Label17_MouseDown", "MaiFrm_Picture8_MouseDown",
        "MaiFrm_Picture10", "MaiFrm_Picture11", "MaiFrm_Picture19", "MaiFrm_Command21", "MaiFrm_Label10",
        "MaiFrm_Label11", "MaiFrm_Label13", "MaiFrm_Label14", "MaiFrm_Picture17_MouseDown", "MaiFrm_Picture18",
        "fck_DWG合并_直接选择", "fck_DWG合并_选择目录", "FCK_STSZ_hebingduogeDWGwj"})
    EXPECT_TRUE(commands.Has(name)) << name;
  EXPECT_TRUE(commands.HasFiles("MaiFrm_Form_OLEDragDrop"));
}

}  // namespace
}  // namespace dravik::drawing_tools
