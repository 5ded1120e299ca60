// Recirculation and core flow (percent of rated): one-percent flow steps with their flow worth, load
// following, the low-level runback and the minimum core-flow line.
//
// IncreaseCoreFlow and DecreaseCoreFlow run as the tick's command ("CoreFlowInc", "CoreFlowDec") before
// the models, so UpdateReactivity uses FlowReactivityStep (delta-k/k) in the same tick. They read
// APRMPower of the previous tick, RecircRunback and RodWithdrawalBlock, and write CoreFlow,
// RecircPumpSpeed, FlowReactivityStep, lblCoreFlow, lblRecircSpeed and clear PendingCommand.
// RecircLoadFollowControl and RecircRunbackCheck run after the IRM, read power, core flow and level
// through their instruments (physics/sensors.h) and may post a flow command for the next tick;
// MinimumCoreFlowLine runs in the driver after the models.
//
// Invariants: CoreFlow stays whole; RecircPumpSpeed is 35 (minimum speed) while CoreFlow is below 40,
// else 0.88 x CoreFlow.
#include "physics/recirc.h"

#include <cmath>
#include <cstddef>

#include "core/alarms.h"
#include "core/format.h"
#include "physics/sensors.h"

namespace oxa {

namespace {

// Flow worth per one-percent step, in units of 1e-6 delta-k/k. Rows are APRM bands, columns core-flow
// bands; each band includes its lower bound and excludes its upper one; 0 is no worth.
constexpr double kFlowBands[] = {35, 52, 60, 70, 80, 90, 110};          // percent core flow
constexpr double kAPRMBands[] = {20, 32, 40, 52, 60, 70, 80, 90, 110};  // percent APRM
// clang-format off
constexpr double kFlowWorth[8][6] = {
    // flow 35-52 52-60 60-70 70-80 80-90 90-110
    {180, 180, 146, 130, 130, 130},  // APRM 20-32
    {223, 180, 170, 160, 146, 140},  // 32-40
    {276, 230, 200, 195, 170, 170},  // 40-52
    {330, 288, 255, 230, 223, 195},  // 52-60
    {  0, 330, 301, 276, 248, 223},  // 60-70
    {  0,   0, 330, 310, 276, 248},  // 70-80
    {  0,   0,   0, 330, 310, 290},  // 80-90
    {  0,   0,   0,   0, 330, 330},  // 90-110
};
// clang-format on

// Index of the band [bounds[i], bounds[i + 1]) holding `value`, or -1 outside them all.
template <std::size_t N>
int BandIndex(const double (&bounds)[N], double value) {
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (value >= bounds[i] && value < bounds[i + 1]) return static_cast<int>(i);
  }
  return -1;
}

const ControlId kRecircSpeed = ControlHandle("frmPanel.lblRecircSpeed");
const ControlId kCoreFlow = ControlHandle("frmPanel.lblCoreFlow");

// Adds `delta` to a whole-valued Number and keeps it whole when it was.
void AddWhole(Number& value, int delta) {
  if (value.IsWhole()) {
    value = static_cast<int>(value.Value()) + delta;
  } else {
    value = value.Value() + delta;
  }
}

constexpr const PlantParameters::Recirc& kSet = kPlant.recirc;

// Pump speed for the current core flow, and its indication.
void SetPumpSpeed(Sim& sim) {
  PlantState& s = sim.state;
  if (s.CoreFlow >= kSet.minPumpSpeedFlow) {
    s.RecircPumpSpeed = kSet.pumpSpeedPerFlow * s.CoreFlow;
  } else {
    s.RecircPumpSpeed = kSet.minPumpSpeed;
  }
  sim.view.SetNumberCaption(kRecircSpeed, NumberFormat::Int, s.RecircPumpSpeed);
}

}  // namespace

double FlowWorth(double coreFlowPercent, double aprmPercent) {
  const int column = BandIndex(kFlowBands, coreFlowPercent);
  const int row = BandIndex(kAPRMBands, aprmPercent);
  if (column < 0 || row < 0) return 0.0;
  return kFlowWorth[row][column];
}

void StepCoreFlow(Sim& sim, int percent) {
  PlantState& s = sim.state;
  AddWhole(s.CoreFlow, percent);
  sim.view.SetNumberCaption(kCoreFlow, NumberFormat::Number, s.CoreFlow);
  const double worth = FlowWorth(s.CoreFlow, s.APRMPower) * 1e-6 * kSet.flowWorthScale;
  s.FlowReactivityStep = percent > 0 ? worth : -worth;
  SetPumpSpeed(sim);
}

void IncreaseCoreFlow(Sim& sim) {
  PlantState& s = sim.state;
  // 1. One percent more flow.
  AddWhole(s.CoreFlow, 1);
  sim.view.SetNumberCaption(kCoreFlow, NumberFormat::Number, s.CoreFlow);
  // 2. Its worth at the new flow and the present APRM.
  s.FlowReactivityStep = FlowWorth(s.CoreFlow, s.APRMPower) * 1e-6 * kSet.flowWorthScale;
  // 3. Pump speed.
  SetPumpSpeed(sim);
  // 4. Done.
  ClearCommand(sim);
}

void DecreaseCoreFlow(Sim& sim) {
  PlantState& s = sim.state;
  // 1. At minimum pump speed nothing happens and the command stays posted.
  if (s.RecircPumpSpeed == kSet.minPumpSpeed) return;
  // 2. One percent less flow.
  AddWhole(s.CoreFlow, -1);
  sim.view.SetNumberCaption(kCoreFlow, NumberFormat::Number, s.CoreFlow);
  // 3. Its worth, stronger during a runback and weaker under a withdrawal block.
  s.FlowReactivityStep = -(FlowWorth(s.CoreFlow, s.APRMPower) * 1e-6 * kSet.flowWorthScale);
  if (s.RecircRunback == 1) s.FlowReactivityStep = s.FlowReactivityStep * kSet.runbackWorthFactor;
  if (s.RodWithdrawalBlock == 1) s.FlowReactivityStep = s.FlowReactivityStep * kSet.blockedWorthFactor;
  // 4. Pump speed; done.
  SetPumpSpeed(sim);
  ClearCommand(sim);
}

void RecircLoadFollowControl(Sim& sim) {
  PlantState& s = sim.state;
  // The control reads power, core flow and level through their instruments.
  SenseInstruments(s);
  const double power = s.SensedAPRMPower;
  const double loadSet = s.LoadSet;

  // 1. Inactive, or already at the load set.
  if (s.RecircLoadFollow == 0 || std::fabs(power - loadSet) < kSet.loadFollowDeadband) return;

  // 2. Out of the load-following region: the mode ends. Below 20 percent power the operator is told
  // why, once, since the mode is left at once (a low core flow alone ends it without a line).
  if (s.SensedCoreFlow < kSet.loadFollowMinFlow || power < kSet.loadFollowMinPower) {
    s.RecircLoadFollow = 0;
    if (power < kSet.loadFollowMinPower) PostAlarmLine(sim, "RECIRC MODE LOW POWER INTERLOCK   ");
    return;
  }

  // 3. Below the load set: raise flow; a low level with fewer than two feed pumps ends the mode
  // after this last step.
  if (power < loadSet) {
    if (s.SensedRPVLevel <= kSet.lowLevel && s.FeedPumpsRunning < 2) s.RecircLoadFollow = 0;
    PostCommand(sim, "CoreFlowInc");
    return;
  }

  // 4. Above the load set: lower flow.
  PostCommand(sim, "CoreFlowDec");
}

void RecircRunbackCheck(Sim& sim) {
  PlantState& s = sim.state;
  SenseInstruments(s);
  if (s.SensedCoreFlow < kSet.runbackEndFlow || s.SensedRPVLevel > kSet.lowLevel || s.FeedPumpsRunning == 2) {
    s.RecircRunback = 0;
    return;
  }
  // Low level with fewer than two feed pumps: one percent less flow every tick until below 51.
  s.RecircRunback = 1;
  PostCommand(sim, "CoreFlowDec");
}

double MinimumCoreFlowPercent(double powerPercent) {
  // 26 percent at zero power, 41 at 20 percent.
  return kSet.minFlowLineSlope * powerPercent + kSet.minFlowLineIntercept -
         kSet.minFlowLineCurvature * powerPercent * powerPercent;
}

void MinimumCoreFlowLine(Sim& sim) {
  PlantState& s = sim.state;
  const double power = s.ReactorPower;
  if (power < kMinimumFlowLineEndPower) {
    const double line = MinimumCoreFlowPercent(power);
    if (s.CoreFlow < line) s.CoreFlow = static_cast<int>(std::floor(line));
  }
  // The core flow instrument sees the raised flow.
  SenseInstruments(s);
}

}  // namespace oxa
