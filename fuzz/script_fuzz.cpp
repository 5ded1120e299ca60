// Fuzz target: a script file, through the script parser and the script player's index. Every input must
// give either actions or an error naming a line, never a crash; the actions it gives are well formed
// (valid UTF-8, a known verb, a delay within its limit); the player has posted every one of them once the
// ticks are over, and the posted actions run on a fresh simulator as a person's input would.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/headless.h"
#include "script/script_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<oxa::ScriptAction> actions;
  const oxa::Status status =
      oxa::ParseScriptText(std::string_view(reinterpret_cast<const char*>(data), size), actions);
  if (!status.ok) {
    if (!status.message.starts_with("script line ")) std::abort();
    return 0;
  }
  int lastLine = 0;
  for (const oxa::ScriptAction& action : actions) {
    if (action.tick < 0 || action.line <= lastLine || !oxa::IsScriptVerb(action.verb)) std::abort();
    if (action.delaySeconds && (!std::isfinite(*action.delaySeconds) || *action.delaySeconds < 0 ||
                                *action.delaySeconds > oxa::kMaxScriptDelaySeconds)) {
      std::abort();
    }
    for (const std::string* text : {&action.target, &action.text}) {
      if (oxa::ValidUtf8(*text) != *text) std::abort();
    }
    if (action.verb == "select" && oxa::RodOfIdentifier(action.target) == 0) std::abort();
    lastLine = action.line;
  }
  (void)oxa::ScriptBoundWarnings(actions, 1000);

  // Playback, one second a tick: every action is posted, whatever its tick and delay.
  oxa::VirtualClock clock;
  oxa::RecordingHost host;
  oxa::Sim sim(clock, host);
  sim.view["frmPanel"].visible = true;
  oxa::ScriptPlayer player(sim, actions);
  std::set<long> ticks;
  for (const oxa::ScriptAction& action : actions) ticks.insert(action.tick);
  for (long tick : ticks) {
    player.OnTick(tick);
    clock.AdvanceTo(clock.Now() + 1);
    player.DispatchDue(clock.Now());
  }
  player.DispatchDue(HUGE_VAL);
  if (!player.Done()) std::abort();
  if (!actions.empty() && !sim.scheduler.HasPendingEvents()) std::abort();
  sim.scheduler.RunReady();
  return 0;
}
