// The alarm list of the control panel and the annunciator latches, shared by every model and handler.
//
// Every plant event message is one line of text followed by the time of day, inserted at the top of
// frmPanel.lstAlarmDisplay. A numbered alarm n (1..150) has a latch, AlarmLatch(n) of the plant state:
// 1 = annunciated, 0 = clear. An alarm acts only on a change of its latch, so a condition that stays
// true posts its line once.
#pragma once

#include <string_view>

#include "core/sim.h"

namespace oxa {

// Inserts `text` followed by the time of day at the top of frmPanel.lstAlarmDisplay and selects it. No beep.
void PostAlarmLine(Sim& sim, std::string_view text);
// Latches alarm n, beeps and posts the line, unless it is already latched. Never clears.
void RaiseAlarm(Sim& sim, int n, std::string_view text);

enum class AlarmChange { None, Raise, Clear };

// The latch rule of alarm n (1..150) for this evaluation of its condition: a raise when the condition
// holds and the latch is not 1, a clear when it does not hold and the latch is not 0. Changes nothing.
inline AlarmChange LatchChange(const PlantState& s, int n, bool condition) {
  if (condition && s.AlarmLatch[n] != 1) return AlarmChange::Raise;
  if (!condition && s.AlarmLatch[n] != 0) return AlarmChange::Clear;
  return AlarmChange::None;
}

}  // namespace oxa
