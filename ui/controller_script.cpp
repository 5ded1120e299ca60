// Script playback in the live window: the same script language and player as oxa-sim, on the program's
// own clock. Actions due at tick N run in the turn after tick N completes.
#include "script/script_player.h"
#include "ui/controller.h"

namespace oxa::ui {

void Controller::PlayScript(std::vector<ScriptAction> actions) {
  script_ = std::make_shared<ScriptPlayer>(*sim_, std::move(actions));
}

void Controller::ScriptTick(long tick) {
  if (script_) script_->OnTick(tick);
}

std::optional<double> Controller::ScriptNextDue() const {
  return script_ ? script_->NextDue() : std::nullopt;
}

bool Controller::ScriptReleaseNext() {
  return script_ && script_->ReleaseNext();
}

void Controller::ScriptDispatchDue(double now) {
  if (script_) script_->DispatchDue(now);
}

}  // namespace oxa::ui
