// The command registry: every command is found by the control name that
// runs it (a toolbar button, a menu item, a dialog control), so menus and
// the headless runner never need editing when a subsystem adds commands.
// Each subsystem registers its own commands from its registration function.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dravik::shell {

// A command gets the index of the control array item that ran it, or -1.
using CommandFn = std::function<void(int index)>;

class CommandRegistry {
 public:
  static CommandRegistry& Instance();

  // Registering a name twice is a programming error and throws.
  void Register(const std::string& controlName, CommandFn fn);
  bool Has(const std::string& controlName) const;
  std::vector<std::string> Names() const;

  // Runs the command.  A host failure that leaves the command ends it there
  // (the "end at the first failure" convention) and is not an error of the
  // program; Run returns false when the name is unknown.
  bool Run(const std::string& controlName, int index = -1) const;

 private:
  std::map<std::string, CommandFn> commands_;
};

}  // namespace dravik::shell
