// Registers the commands of every subsystem with the command registry, once.
#pragma once

namespace dravik::app {

void RegisterAllCommands();

}  // namespace dravik::app
