// Panel readouts that the driver, the models and the training all write: the selected rod's notch
// (lblPosition) and the clock (lblTime) with the objective clock's fields behind it.
#pragma once

#include "core/plant_state.h"
#include "core/sim.h"

namespace oxa {

// lblPosition: the selected rod's notch as two digits.
void ShowSelectedRodPosition(Sim& sim);

// lblTime: the objective clock (ClockHoursText, ClockMinutesText, ClockSecondsText) while an objective
// runs, else the time of day.
void ShowClock(Sim& sim);

// Clock fields and texts from a number of seconds (whole part taken).
void FormatClockFrom(PlantState& state, double seconds);

}  // namespace oxa
