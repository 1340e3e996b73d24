#include "shell/settings.h"

#include "platform/basic_text.h"
#include "platform/services.h"
#include "shell/host/error.h"

namespace dravik::shell {

std::string ReadSetting(std::string_view key) {
  try {
    return platform::Current().settings->Read(platform::basic::UCase(key));
  } catch (const platform::SettingsError& e) {
    host::Raise(host::kInvalidArgument, e.what());
  }
}

void WriteSetting(std::string_view key, std::string_view value) {
  try {
    platform::Current().settings->Write(key, value);
  } catch (const platform::SettingsError& e) {
    host::Raise(host::kInvalidArgument, e.what());
  }
}

}  // namespace dravik::shell
