/*
 * Alarm text plus the time of day goes to the top of the panel alarm list; the protection step is
 * empty.
 */
#include "plant/protection.h"

namespace oxa {

void PostAlarmLine(Sim& sim, std::string_view text) {
  sim.view.InsertTop("frmPanel.lstAlarmDisplay", std::string(text) + TimeOfDay(sim));
}
void RaiseAlarm(Sim& sim, int n, std::string_view text) {
  // A latched or out-of-range alarm neither beeps nor posts again.
  if (n < 1 || n > kAlarmCount || sim.state.AlarmLatch[n] == 1) return;
  sim.state.AlarmLatch[n] = 1;
  Beep(sim);
  PostAlarmLine(sim, text);
}
void UpdateProtectionAndAlarms(Sim&) {}

}  // namespace oxa
