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
  for (const char* name : {"MaiFrm_Picture2",
                           "FCK_YXCR_anxuliewenjian",
                           "FCK_YXCR_tushangzhidingfanwei",
                           "MaiFrm_Picture3",
                           "MaiFrm_Picture5_MouseDown",
                           "FCK_STSZ_tuxiangbiankuang",
                           "FCK_STSZ_tuxiangcaijian",
                           "MaiFrm_Picture9",
                           "MaiFrm_Picture6",
                           "MaiFrm_Picture6_MouseDown",
                           "MaiFrm_Picture7_MouseDown",
                           "MaiFrm_Picture14",
                           "MaiFrm_Label15",
                           "MaiFrm_Label16",
                           "MaiFrm_Label17_MouseDown",
                           "MaiFrm_Picture8_MouseDown",
                           "MaiFrm_Picture10",
                           "MaiFrm_Picture11",
                           "MaiFrm_Picture19",
                           "MaiFrm_Command21",
                           "MaiFrm_Label10",
                           "MaiFrm_Label11",
                           "MaiFrm_Label13",
                           "MaiFrm_Label14",
                           "MaiFrm_Picture17_MouseDown",
                           "MaiFrm_Picture18",
                           "fck_DWG合并_直接选择",
                           "fck_DWG合并_选择目录",
                           "FCK_STSZ_hebingduogeDWGwj"})
    EXPECT_TRUE(commands.Has(name)) << name;
  EXPECT_TRUE(commands.HasFiles("MaiFrm_Form_OLEDragDrop"));
}

}  // namespace
}  // namespace dravik::drawing_tools

#include <gmock/gmock.h>

#include "drawing_tools/drawing_tools_testutil.h"
#include "drawing_tools/temp_blocks.h"
#include "shell/toolbar_shared.h"

namespace dravik::drawing_tools {
namespace {

using ::testing::ElementsAre;

class RegisteredTest : public DrawingToolsTest {
 protected:
  void SetUp() override {
    DrawingToolsTest::SetUp();
    RegisterDrawingToolsCommands();
  }
};

// The mouse-down handlers get the button as their index.
TEST_F(RegisteredTest, MouseButtonsReachTheirCommands) {
  auto& commands = shell::CommandRegistry::Instance();
  EXPECT_TRUE(commands.Run("MaiFrm_Picture8_MouseDown", 4));
  EXPECT_TRUE(commands.Run("MaiFrm_Picture7_MouseDown", 1));  // no temporary file: nothing
  EXPECT_TRUE(commands.Run("MaiFrm_Picture6_MouseDown", 1));  // the press before a click: nothing
  EXPECT_THAT(Sent(), ElementsAre("-layer\ron\r*\r\r"));
}

TEST_F(RegisteredTest, ClickOfPicture6SavesTheView) {
  auto a = Line("jmd");
  session->ZoomCenter({500, 300, 0}, 100);
  session->screenSize = {800, 400};
  user.Queue(cad::Answer::HandleSel({a->Handle()}));
  EXPECT_TRUE(shell::CommandRegistry::Instance().Run("MaiFrm_Picture6"));
  EXPECT_EQ(shell::MaiFrmShared().Tag(), "400,250,600,350");
}

TEST_F(RegisteredTest, DroppedFilesReachTheImageCommand) {
  WriteImage("D:\\photos\\a.png");
  EXPECT_TRUE(shell::CommandRegistry::Instance().RunFiles("MaiFrm_Form_OLEDragDrop",
                                                          {ui.Native("D:\\photos\\a.png").string()}));
  EXPECT_EQ(CountOf("AcDbRasterImage"), 1);
}

}  // namespace
}  // namespace dravik::drawing_tools
