// The program's settings as the commands and windows read and write them:
// application "Ruzedore", section "参数设定" of the per-user settings store
// (platform/settings_store.h), neither name a parameter.
//
// ReadSetting/WriteSetting are the one implementation; the shared module's
// pair below and the menu host's own pair (FCK.load_ini / FCK.save_ini)
// both forward to them.
#pragma once

#include <string>
#include <string_view>

namespace dravik::shell {

// The text under the key, looked up in upper case (keys match without
// regard to case); "" when absent.  A failure of the store itself (an empty
// key) raises HostError(kInvalidArgument) into the caller.
std::string ReadSetting(std::string_view key);
// Creates or overwrites the value under the key, spelled as passed.
void WriteSetting(std::string_view key, std::string_view value);

namespace MaiMod {

inline std::string load_ini(std::string_view key) { return ReadSetting(key); }
inline void save_ini(std::string_view key, std::string_view value) { WriteSetting(key, value); }

}  // namespace MaiMod
}  // namespace dravik::shell
