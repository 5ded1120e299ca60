// Rod motion: the selected control rod moves one notch (2 position units) per "RodOut"/"RodIn"
// command, or per tick while "ContinuousOut"/"ContinuousIn" stays posted.
//
// Units: rod positions in notch units 0 (fully inserted) .. 48 (fully withdrawn), rods resting on even
// values; reactivity in delta-k/k; temperature in deg F; pressure in psig; power in percent.
//
// Reads (as the previous tick left them): RodWithdrawalBlock, ReactorPower, RPVPressure, RPVTemperature,
// RodGroup, RodWithdrawLimit, RodInsertLimit, SelectedRod, PendingCommand.
// Writes: RodPosition(rod), MovedRodPosition, RodWorthDivisor, RodReactivityStep (consumed by
// UpdateReactivity in the same tick), WithdrawPastLimit, InsertPastLimit, PendingCommand and
// frmPanel.lblPosition.
//
// Invariants: a move never takes a rod outside 0..48; a blocked command moves nothing and is cleared
// (even a continuous one); after a completed move only the matching continuous command stays posted,
// and "End" is never cleared. A move takes 1.8 s (out) or 2.0 s (in) of waits during which the user
// interface runs; the rod that started the move finishes it even if another rod is selected meanwhile.
#include "physics/rods.h"

#include "core/readouts.h"

namespace oxa {

namespace {

constexpr int kFullyInserted = 0;
constexpr int kFullyWithdrawn = 48;

// Rods of group 2 whose moves carry reactivity.
bool RodCarriesWorth(int group, int rod) {
  return group > 2 || (group == 2 && (rod == 91 || rod == 123));
}

// One half-step of the move: the position changes by `delta` unless that would leave 0..48 (a rod
// restored at an odd notch then still ends on the end stop rather than beyond it).
void HalfStep(PlantState& s, int rod, int delta) {
  const int next = s.RodPosition[rod] + delta;
  if (next >= kFullyInserted && next <= kFullyWithdrawn) s.RodPosition[rod] = next;
}

void SetLimitFlags(PlantState& s) {
  s.WithdrawPastLimit = s.MovedRodPosition > s.RodWithdrawLimit ? 1 : 0;
  s.InsertPastLimit = s.MovedRodPosition < s.RodInsertLimit ? 1 : 0;
}

// The selected rod's notch indicator, blank while the rod moves.
const ControlId kPosition = ControlHandle("frmPanel.lblPosition");

bool ValidRod(int rod) {
  return rod >= 1 && rod <= kRodCount;
}

}  // namespace

double RodWorthDivisorFor(double temperatureF, double pressurePsig, double powerPercent) {
  double divisor = 0.0;
  // Cold or low-pressure core: the worth falls as the moderator heats.
  if (pressurePsig <= 920) divisor += 1 + 0.0034 * (temperatureF - 100);
  // At rated pressure below 10 percent power: falls with power.
  if (powerPercent < 10 && pressurePsig > 920) divisor += 2.5 + 0.277 * (powerPercent - 1);
  // In the power range.
  if (powerPercent >= 10) divisor += 5;
  return divisor;
}

double NotchWorth(int movedPosition, double divisor) {
  const double m = movedPosition;
  double units = 0.0;  // worth in units of 1e-5 / divisor
  if (m < 18) units += 3 * m;
  if (m > 16 && m < 26) units += 3 * (26 - m);
  if (m > 24) units += 2 + 0.0833 * (48 - m);
  return 1e-5 / divisor * units;
}

double RodTemperatureFactor(double temperatureF) {
  if (temperatureF > 500) return 0.4;
  if (temperatureF > 170) return 0.27;
  if (temperatureF >= 80) return 0.15;
  // Below 80 deg F (the vessel never gets there: its floor is 84) no factor applies.
  return 1.0;
}

Task<> WithdrawSelectedRod(Sim& sim) {
  PlantState& s = sim.state;
  const int rod = s.SelectedRod;

  // 1. Block test: a withdrawal block or a fully withdrawn rod drops the command, continuous or not.
  if (!ValidRod(rod) || s.RodWithdrawalBlock == 1 || s.RodPosition[rod] >= kFullyWithdrawn ||
      sim.malfunctions.faults.stuckRods[rod]) {
    ClearCommand(sim);
    co_return;
  }

  // 2. Motion, 1.8 s: the indicator blinks and shows the odd half-way value between the notches.
  sim.view.SetCaption(kPosition, "");
  co_await WaitSeconds(sim, 0.5);
  HalfStep(s, rod, +1);
  ShowSelectedRodPosition(sim);
  co_await WaitSeconds(sim, 0.5);
  sim.view.SetCaption(kPosition, "");
  co_await WaitSeconds(sim, 0.5);
  HalfStep(s, rod, +1);
  ShowSelectedRodPosition(sim);
  co_await WaitSeconds(sim, 0.3);

  // 3. New position and the worth divisor of the present core conditions.
  s.MovedRodPosition = s.RodPosition[rod];
  s.RodWorthDivisor = RodWorthDivisorFor(s.RPVTemperature, s.RPVPressure, s.ReactorPower);

  // 4. Notch worth, with the group factors of withdrawal.
  s.RodReactivityStep =
      RodCarriesWorth(s.RodGroup, rod) ? NotchWorth(s.MovedRodPosition, s.RodWorthDivisor) : 0.0;
  if (s.RodGroup == 5) s.RodReactivityStep *= 0.6;
  if (s.RodGroup == 6) s.RodReactivityStep *= 0.9;

  // 5. Sequence-limit flags (the protection logic answers a withdrawal past the limit).
  SetLimitFlags(s);

  // 6. Temperature factor, last.
  s.RodReactivityStep *= RodTemperatureFactor(s.RPVTemperature);

  // 7. Only a continuous withdrawal stays posted for the next tick.
  if (s.PendingCommand != "ContinuousOut") ClearCommand(sim);
}

Task<> InsertSelectedRod(Sim& sim) {
  PlantState& s = sim.state;
  const int rod = s.SelectedRod;

  // 1. Block test: a fully inserted rod, or one already below the insert limit, does not move. A rod
  // exactly at the limit may go one notch further. The withdrawal block does not stop insertion.
  if (!ValidRod(rod) || s.RodPosition[rod] <= kFullyInserted || s.RodPosition[rod] < s.RodInsertLimit ||
      sim.malfunctions.faults.stuckRods[rod]) {
    ClearCommand(sim);
    co_return;
  }

  // 2. Motion, 2.0 s.
  sim.view.SetCaption(kPosition, "");
  co_await WaitSeconds(sim, 0.5);
  HalfStep(s, rod, -1);
  ShowSelectedRodPosition(sim);
  co_await WaitSeconds(sim, 0.5);
  sim.view.SetCaption(kPosition, "");
  co_await WaitSeconds(sim, 0.5);
  HalfStep(s, rod, -1);
  ShowSelectedRodPosition(sim);
  co_await WaitSeconds(sim, 0.5);

  // 3. New position and the worth divisor.
  s.MovedRodPosition = s.RodPosition[rod];
  s.RodWorthDivisor = RodWorthDivisorFor(s.RPVTemperature, s.RPVPressure, s.ReactorPower);

  // 4. Notch worth, negative; no group 5 or 6 factor on insertion.
  s.RodReactivityStep =
      RodCarriesWorth(s.RodGroup, rod) ? -NotchWorth(s.MovedRodPosition, s.RodWorthDivisor) : 0.0;

  // 5. Sequence-limit flags.
  SetLimitFlags(s);

  // 6. Group 2 rods are worth less on the way in.
  if (s.RodGroup == 2) s.RodReactivityStep *= 0.4;

  // 7. Temperature factor, last.
  s.RodReactivityStep *= RodTemperatureFactor(s.RPVTemperature);

  // 8. Only a continuous insertion stays posted for the next tick.
  if (s.PendingCommand != "ContinuousIn") ClearCommand(sim);
}

}  // namespace oxa
