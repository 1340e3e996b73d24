#include "mapcheck/poly_registration.h"

#include <gtest/gtest.h>

#include "mapcheck/poly_testutil.h"
#include "shell/commands.h"

namespace dravik::mapcheck {
namespace {

class PolyRegistrationTest : public PolyCheckTest {};

TEST_F(PolyRegistrationTest, ChecksRunByTheirControlNames) {
  RegisterPolylineChecks();
  RegisterPolylineChecks();  // twice is harmless
  auto& commands = shell::CommandRegistry::Instance();
  for (const auto& name : PolylineCheckNames()) EXPECT_TRUE(commands.Has(name)) << name;
  EXPECT_EQ(PolylineCheckNames().size(), 7u);

  // 删除冗余点 through the registry, as the dialog's button runs it.
  auto stub = Lw("0", {0, 0, 0.001, 0.001});
  WillSelect({stub});
  EXPECT_TRUE(commands.Run("MAPcheck_Command4"));
  EXPECT_TRUE(stub->Erased());
  EXPECT_EQ(user.Transcript().back(), "共处理:1个");
}

}  // namespace
}  // namespace dravik::mapcheck
