// Reactor protection and the alarm list: numbered alarms that latch on a change of their condition,
// the rod withdrawal block, the scram and its actions, and time-stamped alarm lines.
#pragma once

#include <string_view>

#include "core/sim.h"

namespace oxa {

// Inserts `text` followed by the time of day at the top of frmPanel.lstAlarmDisplay and selects it.
void PostAlarmLine(Sim& sim, std::string_view text);
// Latches alarm n, beeps and posts the line, unless it is already latched. Never clears.
void RaiseAlarm(Sim& sim, int n, std::string_view text);

void UpdateProtectionAndAlarms(Sim& sim);

}  // namespace oxa
