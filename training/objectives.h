// Objective run rules shared with the driver: the objective clock and the score screen hand-over.
#pragma once

#include "core/sim.h"

namespace oxa {

// ClockHours, ClockMinutes, ClockSeconds and their texts from TickCount.
void FormatObjectiveClock(Sim& sim);
// Clock fields and texts from a number of seconds (whole part taken).
void FormatClockFrom(PlantState& state, double seconds);
// Loading the score screen computes the objective's result from CarriedScore.
void LoadScoreScreen(Sim& sim);

}  // namespace oxa
