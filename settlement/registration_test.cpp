#include "settlement/registration.h"

#include <gtest/gtest.h>

#include "settlement/settlement_testutil.h"
#include "shell/commands.h"

namespace dravik::settlement {
namespace {

class RegistrationTest : public SettlementTest {};

TEST_F(RegistrationTest, EveryHouseControlRunsItsCommand) {
  RegisterSettlementCommands();
  RegisterSettlementCommands();  // a second run does nothing
  auto& commands = shell::CommandRegistry::Instance();
  for (const char* control :
       {"Command2", "Command3", "Command5", "Command6", "Autocad_jmd_fbxrzjmd", "Autocad_jmd_zgcl",
        "Autocad_jmd_jgzzjmd", "Autocad_jmd_cjz", "Autocad_jmd_ytzjcl", "Autocad_jmd_mdzzcl", "Autocad_jmd_xzzz",
        "Autocad_jmd_yzzz", "Autocad_jmd_scjmdzj", "Autocad_jmd_pjjpbs"})
    EXPECT_TRUE(commands.Enabled(std::string("MAPcheck_") + control)) << control;

  // One road through the registry: the house walk codes a brick house.
  auto house = House("JMD", 0, 0);
  doc->Layers().Add("Z_JMD");
  WillSelect({house});
  WillType({"", "Z"});
  EXPECT_TRUE(commands.Run("MAPcheck_Autocad_jmd_zgcl"));
  EXPECT_EQ(CodeOf(house), "141101");
  EXPECT_EQ(LayerOf(house), "Z_JMD");
  EXPECT_EQ(house->Color(), 7);
}

}  // namespace
}  // namespace dravik::settlement
