// Reactor protection and the annunciator: numbered alarms that latch on a change of their condition
// (the latch rule and the alarm list are in core/alarms.h), the rod withdrawal block, the scram and its
// actions.
#pragma once

#include "core/sim.h"

namespace oxa {

void UpdateProtectionAndAlarms(Sim& sim);

}  // namespace oxa
