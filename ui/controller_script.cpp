// Script playback in the live window: the same script language as oxa-sim, on the program's own clock.
#include "ui/controller.h"

#include "cli/headless.h"

namespace oxa::ui {

void Controller::PlayScript(std::vector<ScriptAction>) {}
void Controller::ScriptTick(long) {}
std::optional<double> Controller::ScriptNextDue() const {
  return std::nullopt;
}
void Controller::ScriptDispatchDue(double) {}

}  // namespace oxa::ui
