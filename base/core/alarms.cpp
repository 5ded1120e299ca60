/*
 * Posts timed event lines at the top of the panel's alarm list, and latches numbered alarms so
 * each beeps and posts once until its latch clears.
 */
#include "core/alarms.h"

#include <string>

namespace oxa {

void PostAlarmLine(Sim& sim, std::string_view text) {
  static const ControlId kAlarmList = ControlHandle("frmPanel.lstAlarmDisplay");
  std::string line(text);
  line += TimeOfDay(sim);
  sim.view.InsertTop(kAlarmList, std::move(line));
}

void RaiseAlarm(Sim& sim, int n, std::string_view text) {
  // Numbers outside 1..kAlarmCount are ignored, and an already latched alarm neither beeps nor
  // posts again.
  if (n < 1 || n > kAlarmCount || sim.state.AlarmLatch[n] == 1) return;
  sim.state.AlarmLatch[n] = 1;
  Beep(sim);
  PostAlarmLine(sim, text);
}

}  // namespace oxa
