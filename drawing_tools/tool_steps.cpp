#include "drawing_tools/tool_steps.h"

#include <filesystem>
#include <system_error>

#include "platform/services.h"
#include "shell/command_text.h"

namespace dravik::drawing_tools {

bool PathExists(const std::string& windowsPath) {
  std::error_code ec;
  return std::filesystem::exists(platform::NativePath(windowsPath), ec);
}

std::optional<std::filesystem::file_time_type> FileWriteTime(const std::string& windowsPath) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(platform::NativePath(windowsPath), ec);
  if (ec) return std::nullopt;
  return t;
}

bool WrittenSince(const std::string& windowsPath, const std::optional<std::filesystem::file_time_type>& before) {
  const auto after = FileWriteTime(windowsPath);
  return after && (!before || *after != *before);
}

std::optional<std::string> ExplodedFileAnswer(std::string_view path) {
  return shell::CommandPath("*" + std::string(path));
}

}  // namespace dravik::drawing_tools
