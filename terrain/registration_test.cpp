#include "terrain/registration.h"

#include <gtest/gtest.h>

#include "shell/commands.h"

namespace dravik::terrain {
namespace {

TEST(TerrainRegistration, EveryMenuItemFindsItsCommand) {
  RegisterTerrainCommands();
  RegisterTerrainCommands();  // a second call changes nothing
  auto& commands = shell::CommandRegistry::Instance();
  for (const char* name : {"FCK_STSZ_恢复高程点位_自动", "FCK_STSZ_恢复高程点位_手工", "FCK_STSZ_piliangyigaocheng",
                           "FCK_STSZ_piliangyizhibeifuhao", "MAPcheck_autocad_gcd_gcdcl",
                           "MAPcheck_autocad_gcd_mzgcyge", "MAPcheck_autocad_gcd_mzgdgd", "FCK_STSZ_植被抽稀",
                           "MAPcheck_autocad_zbtz_gyfhcl", "MAPcheck_autocad_zbtz_zbcpgeongsx",
                           "FCK_STSZ_等高线内插高程", "FCK_STSZ_高程加一常数", "MAPcheck_Autocad_dgx_dgxgccl",
                           "FCK_STSZ_转换类_CASS控制点_展点", "MAPcheck_autocad_kzd_ZDCL", "MAPcheck_autocad_kzd_sgcl"})
    EXPECT_TRUE(commands.Has(name)) << name;
}

}  // namespace
}  // namespace dravik::terrain
