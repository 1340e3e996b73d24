#include "shell/maimod_keys.h"

#include <gtest/gtest.h>

#include "platform/scripted.h"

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
  if (platform::HasCurrent()) GTEST_SKIP() << "services installed by another test";
  EXPECT_FALSE(MaiMod::EscAbort());
}

}  // namespace
}  // namespace dravik::shell
