#include "shell/settings.h"

#include <gtest/gtest.h>

#include "platform/scripted.h"
#include "shell/host/error.h"

namespace dravik::shell {
namespace {

TEST(MaiModSettings, ReadsUpperCasedAndWritesAsSpelled) {
  platform::ScriptedPlatform ui;
  MaiMod::save_ini("QiTa5", "..市..区");
  EXPECT_EQ(MaiMod::load_ini("qita5"), "..市..区");
  MaiMod::save_ini("qita5", "东莞市");
  EXPECT_EQ(MaiMod::load_ini("QITA5"), "东莞市");
  // The write keeps the first spelling of the key.
  EXPECT_EQ(ui.settings.entries().at("QITA5").first, "QiTa5");
}

TEST(MaiModSettings, NeverWrittenAndWrittenEmptyReadTheSame) {
  platform::ScriptedPlatform ui;
  EXPECT_EQ(MaiMod::load_ini("casspath="), "");
  MaiMod::save_ini("QiTa6", "");
  EXPECT_EQ(MaiMod::load_ini("qita6"), "");
  // What the map checks then look for: the root of the current drive.
  EXPECT_EQ(MaiMod::load_ini("casspath=") + "\\system\\work.def", "\\system\\work.def");
}

TEST(MaiModSettings, AFailureOfTheStorePassesToTheCaller) {
  platform::ScriptedPlatform ui;
  EXPECT_THROW(MaiMod::load_ini(""), host::HostError);
  EXPECT_THROW(MaiMod::save_ini("", "x"), host::HostError);
}

}  // namespace
}  // namespace dravik::shell
