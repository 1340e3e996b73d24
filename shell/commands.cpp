#include "shell/commands.h"

#include <stdexcept>

#include "shell/host/error.h"

namespace dravik::shell {

CommandRegistry& CommandRegistry::Instance() {
  static CommandRegistry registry;
  return registry;
}

void CommandRegistry::Register(const std::string& controlName, CommandFn fn) {
  if (!commands_.emplace(controlName, std::move(fn)).second)
    throw std::logic_error("command registered twice: " + controlName);
}

bool CommandRegistry::Has(const std::string& controlName) const {
  return commands_.count(controlName) != 0;
}

std::vector<std::string> CommandRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, fn] : commands_) names.push_back(name);
  return names;
}

bool CommandRegistry::Run(const std::string& controlName, int index) const {
  auto it = commands_.find(controlName);
  if (it == commands_.end()) return false;
  try {
    it->second(index);
  } catch (const host::HostError&) {
    // The command ended at a failing step, as its convention allows.
  }
  return true;
}

}  // namespace dravik::shell
