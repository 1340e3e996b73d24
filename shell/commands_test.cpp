// The frame of the registration functions: once per program, and the
// registrar's names and indexes.
#include "shell/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravik::shell {
namespace {

std::vector<std::string> ran;
void Click() { ran.push_back("click"); }
void WithIndex(int index) { ran.push_back("index " + std::to_string(index)); }

// A registration function as the subsystems write theirs.
int bodies = 0;
void RegisterSample() {
  if (!FirstRegistration<RegisterSample>()) return;
  ++bodies;
  const Registrar add("Sample_");
  add("Command1", Click);
  add("Label2", WithIndex);
}
// Another one: it registers once too, whatever the first did.
void RegisterOther() {
  if (!FirstRegistration<RegisterOther>()) return;
  const Registrar add;
  add("Other_Command1", Click);
}

TEST(Registration, RegistersOnceUnderPrefixedNamesAndPassesTheIndex) {
  auto& commands = CommandRegistry::Instance();
  // A second call would register the names again, which throws.
  RegisterSample();
  RegisterSample();
  RegisterOther();
  RegisterOther();
  EXPECT_EQ(bodies, 1);
  EXPECT_TRUE(commands.Has("Sample_Command1"));
  EXPECT_FALSE(commands.Has("Command1"));
  EXPECT_TRUE(commands.Has("Other_Command1"));

  ran.clear();
  EXPECT_TRUE(commands.Run("Sample_Command1", 3));
  EXPECT_TRUE(commands.Run("Sample_Label2", 3));
  EXPECT_TRUE(commands.Run("Sample_Label2"));
  EXPECT_EQ(ran, (std::vector<std::string>{"click", "index 3", "index -1"}));

  for (const char* name : {"Sample_Command1", "Sample_Label2", "Other_Command1"}) commands.Unregister(name);
}

}  // namespace
}  // namespace dravik::shell
