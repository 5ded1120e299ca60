// Rod motion: one notch of the selected rod per "RodOut"/"RodIn" (or continuous) command.
//
// Reads RodWithdrawalBlock, ReactorPower, RPVPressure and RPVTemperature as the previous tick left them,
// and PendingCommand. Writes RodPosition(SelectedRod), MovedRodPosition, RodWorthDivisor,
// RodReactivityStep, WithdrawPastLimit, InsertPastLimit, PendingCommand and frmPanel.lblPosition.
// A move takes about two seconds of waits; the user interface runs during them.
#pragma once

#include "core/sim.h"
#include "core/task.h"

namespace oxa {

Task<> WithdrawSelectedRod(Sim& sim);
Task<> InsertSelectedRod(Sim& sim);

// Divisor of the notch worth from temperature (deg F), pressure (psig) and power (percent); > 0.
double RodWorthDivisorFor(double temperatureF, double pressurePsig, double powerPercent);
// Notch worth W (delta-k/k) of a move that ends at notch `movedPosition`, before the group and
// temperature factors.
double NotchWorth(int movedPosition, double divisor);
// Temperature factor applied last to every rod step.
double RodTemperatureFactor(double temperatureF);

}  // namespace oxa
