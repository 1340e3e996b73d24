#include "shell/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
  MaiMod::save_ini("QiTa5", "东莞市");
  for (const auto& fails :
       std::vector<std::function<void()>>{[] { MaiMod::load_ini(""); }, [] { MaiMod::save_ini("", "x"); }}) {
    try {
      fails();
      ADD_FAILURE() << "an empty key reached the store";
    } catch (const host::HostError& e) {
      EXPECT_EQ(e.code(), host::kInvalidArgument);
      EXPECT_STRNE(e.what(), "");
    }
  }
  // The failed write stored nothing and left the other keys as they were.
  EXPECT_EQ(ui.settings.entries().size(), 1u);
  EXPECT_EQ(MaiMod::load_ini("qita5"), "东莞市");
}

}  // namespace
}  // namespace dravik::shell
