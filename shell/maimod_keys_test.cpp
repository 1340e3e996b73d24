#include "shell/maimod_keys.h"

#include <gtest/gtest.h>

#include "platform/scripted.h"
#include "platform/services.h"

namespace dravik::shell {
namespace {

TEST(KeyIsDown, APressReleasedBeforeThePollStillCounts) {
  platform::ScriptedPlatform ui;
  ui.keys.PressEscAtPoll(3);
  EXPECT_FALSE(MaiMod::EscAbort());
  EXPECT_FALSE(MaiMod::EscAbort());
  EXPECT_TRUE(MaiMod::EscAbort());
  EXPECT_FALSE(MaiMod::EscAbort()) << "the press is reported once";
  ui.keys.NotePress(27);
  EXPECT_TRUE(MaiMod::KeyIsDown(27));
  EXPECT_TRUE(MaiMod::KeyIsDown(27)) << "held down";
  ui.keys.NoteRelease(27);
  EXPECT_FALSE(MaiMod::KeyIsDown(27));
}

TEST(KeyIsDown, WithoutKeyServicesItReadsFalse) {
  {
    platform::ScopedServices none{platform::Services{}};
    ASSERT_FALSE(platform::HasCurrent());
    EXPECT_FALSE(MaiMod::EscAbort());
    EXPECT_FALSE(MaiMod::KeyIsDown(27));
  }
  // Services without a key state: a press noted nowhere reads as not down.
  platform::ScriptedPlatform ui;
  platform::Services noKeys = platform::Current();
  noKeys.keys = nullptr;
  platform::ScopedServices installed{noKeys};
  ASSERT_TRUE(platform::HasCurrent());
  EXPECT_FALSE(MaiMod::EscAbort());
}

}  // namespace
}  // namespace dravik::shell
