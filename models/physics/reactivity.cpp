// Reactivity balance, reactor period and neutron power.
//
// A one-number reactivity balance (delta-k/k) drives a period-based neutron population with no delayed
// neutron groups. Every rate is per tick (one simulated second).
//
// UpdateReactivity (after the vessel step) reads RodReactivityStep and FlowReactivityStep of this tick,
// HeatupRate and PressureChange of this tick's vessel step, PowerChange of the previous power update and
// PressureError of the previous tick; it writes Reactivity, PowerChange (special-rod damping) and, in the
// free-play heat-up boost, RodReactivityStep, FeedPumpsRunning and lblFeedPumps.
// ComputeReactorPeriod (after the level step) writes PreviousPower, PeriodNoise, ReactorPeriod (s) and
// lblPeriod. UpdateReactorPower (right after it) writes ReactorPower (percent), PowerChange and the APRM.
//
// Invariants: Reactivity is never exactly 0 after UpdateReactivity; ReactorPeriod is finite; after a
// completed power update 2.12e-8 <= ReactorPower <= 124.
#include "physics/reactivity.h"

#include <cmath>
#include <limits>

#include "physics/instruments.h"

namespace oxa {

namespace {

constexpr const PlantParameters::Reactivity& kSet = kPlant.reactivity;

// Power below which the low-power feedback acts (percent).
constexpr double kLowPowerFeedbackLimit = kSet.lowPowerFeedbackLimit;

// Factor applied to PowerChange while `rod` is selected at `notch`; 1 for every other rod or notch.
double SpecialRodDamping(int rod, int notch) {
  // Columns: notch 10, 12, 14, 16.
  struct RodFactors {
    int rod;
    double factor[4];
  };
  // clang-format off
  static constexpr RodFactors kTable[] = {
      {131, {1.0,  1.0,  0.95, 0.95}},
      {159, {0.95, 0.95, 0.95, 0.65}},
      {179, {0.5,  0.4,  0.3,  0.3}},
      {183, {0.3,  0.3,  0.3,  0.3}},
  };
  // clang-format on
  if (notch < 10 || notch > 16 || notch % 2 != 0) return 1.0;
  for (const RodFactors& entry : kTable) {
    if (entry.rod == rod) return entry.factor[(notch - 10) / 2];
  }
  return 1.0;
}

// The feedback, rod and flow terms of one reactivity pass; `moderatorCoefficient` and
// `moderatorScale` give the moderator temperature term -(c x T + 5.38) x scale x HeatupRate.
double ReactivityPass(const PlantState& s, double moderatorCoefficient, double moderatorScale) {
  const double temperatureF = s.RPVTemperature;
  const double power = s.ReactorPower;
  double sum = -(moderatorCoefficient * temperatureF + kSet.moderatorOffset) * moderatorScale * s.HeatupRate;
  if (power < kLowPowerFeedbackLimit) sum -= kSet.lowPowerFeedback * s.PowerChange;
  if (s.PressureError > 0) sum -= kSet.voidFeedback * s.PowerChange;
  sum += s.RodReactivityStep;
  sum += s.FlowReactivityStep;
  if (power > kSet.pressureFeedbackMinPower) sum += kSet.pressureFeedback * s.PressureChange * power;
  return sum;
}

}  // namespace

void UpdateReactivity(Sim& sim) {
  PlantState& s = sim.state;
  const double temperatureF = s.RPVTemperature;

  // 1. Special-rod damping of the power feedback.
  const int rod = s.SelectedRod;
  if (rod >= 1 && rod <= kRodCount)
    s.PowerChange = s.PowerChange * SpecialRodDamping(rod, s.RodPosition[rod]);

  // 2. First pass: moderator, low-power, void, rod, flow and pressure terms.
  s.Reactivity = s.Reactivity + ReactivityPass(s, kSet.moderatorCoefficient, kSet.moderatorScale);

  // 3. Free-play heat-up boost, outside tutorials and objectives, strictly between 102 and 520 deg F.
  if (s.TutorialActive == 0 && s.ObjectiveNumber == 0 && temperatureF > kSet.boostMinTemperature &&
      temperatureF < kSet.boostMaxTemperature) {
    // 3.1 A feed pump starts once the vessel is pressurised.
    if (s.FeedPumpsRunning == 0 && s.RPVPressure > kSet.boostFeedPumpPressure) {
      s.FeedPumpsRunning = 1;
      static const ControlId kFeedPumps = ControlHandle("frmPanel.lblFeedPumps");
      sim.view.SetCaption(kFeedPumps, "1");
    }
    // 3.2 Rod worth multiplied by group.
    s.RodReactivityStep = s.RodReactivityStep * kSet.boostRodFactor;
    if (s.RodGroup == 6) s.RodReactivityStep = s.RodReactivityStep * kSet.boostGroup6Factor;
    if (s.RodGroup == 5 || s.RodGroup == 8)
      s.RodReactivityStep = s.RodReactivityStep * kSet.boostGroup5And8Factor;
    // 3.3 Second pass: the flow step and the feedback terms count twice in such a tick.
    s.Reactivity = s.Reactivity + ReactivityPass(s, kSet.boostModeratorCoefficient, kSet.boostModeratorScale);
  }

  // 4. Zero guard: the period divides by the reactivity.
  if (s.Reactivity == 0.0) s.Reactivity = kSet.zeroReactivityGuard;
}

void ComputeReactorPeriod(Sim& sim) {
  PlantState& s = sim.state;
  const double rho = s.Reactivity;
  const double previousPeriod = s.ReactorPeriod;

  // 1. Random numbers reseeded from the clock; one draw every tick.
  ReseedFromClock(sim);
  const int draw = static_cast<int>(std::floor(4 * sim.rng.Next()));  // 0..3

  // 2. Power before this tick's update.
  s.PreviousPower = s.ReactorPower;

  // 3. Period from the reactivity, with the short-reactivity and negative-period terms.
  double period = kSet.neutronGenerationTime / rho;
  if (std::fabs(rho) < kSet.shortReactivityLimit) {
    period += (kSet.shortReactivityLimit - rho) / (kSet.delayedNeutronFactor * rho);
  }
  if (s.RodGroup != 1 && (s.ScramActive == 1 || previousPeriod < -kSet.negativePeriodLimit)) {
    period -= kSet.negativePeriodLimit;
  }
  // A reactivity this close to zero (below about 1e-308) would overflow; the period is then
  // practically infinite and the power does not move.
  if (!std::isfinite(period)) period = std::copysign(std::numeric_limits<double>::max(), rho);

  // 4. Noise of -2..+1 s on every third tick.
  if (s.TickCount % 3 == 0) {
    s.PeriodNoise = draw - 2;
  } else {
    s.PeriodNoise = 0;
  }
  period += s.PeriodNoise;

  // 5. Negative clamp: the shortest negative period is 80 s.
  if (period < 0 && std::fabs(period) < kSet.negativePeriodLimit) period = -kSet.negativePeriodLimit;
  s.ReactorPeriod = period;

  // 6. Period meter.
  ShowPeriod(sim);
}

void UpdateReactorPower(Sim& sim) {
  PlantState& s = sim.state;

  // 1. Hold after a scram while the SRM (previous tick) reads below 330 counts per second.
  if (s.ScramActive == 1 && s.SRMCountRate < kSet.scramHoldCountRate) {
    static const ControlId kPeriod = ControlHandle("frmPanel.lblPeriod");
    sim.view.SetCaption(kPeriod, "*****");
    return;
  }

  // 2. One tick of growth or decay.
  const double power = s.ReactorPower;
  double newPower = power * std::exp(1.0 / s.ReactorPeriod);
  // A zero power (never left by a power update, but possible in a hand-made state) times an
  // overflowing growth is undefined: the power then stays as it was.
  if (std::isnan(newPower)) newPower = power;

  // 3. Upper limit, which also catches an overflowing growth.
  if (!(newPower <= kMaxReactorPower)) newPower = kMaxReactorPower;
  s.ReactorPower = newPower;

  // 4. APRM from the new power.
  UpdateAPRM(sim);

  // 5. Change of this update, before the low floor.
  s.PowerChange = s.ReactorPower - s.PreviousPower;

  // 6. Low floor.
  if (s.ReactorPower < kMinReactorPower) s.ReactorPower = kMinReactorPower;
}

}  // namespace oxa
