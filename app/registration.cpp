#include "app/registration.h"

#include "mapcheck/poly_registration.h"
#include "mapcheck/registration.h"
#include "shell/fck.h"
#include "survey/ui/registration.h"

namespace dravik::app {

void RegisterAllCommands() {
  static bool done = false;
  if (done) return;
  done = true;
  shell::RegisterShellCommands();
  mapcheck::RegisterMapcheckCommands();
  mapcheck::RegisterPolylineChecks();
  survey::RegisterSurveyCommands();
}

}  // namespace dravik::app
