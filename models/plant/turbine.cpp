// Turbine generator.
//
// Models: the main turbine and its generator as operated from the " TURBINE GENERATOR " frame: the run-up
// from rest to 900 or 1800 rpm at a FAST (5 rpm per 0.2 s) or SLOW (5 rpm per 0.4 s) rate, the
// synchronisation loop with its rotating synchroscope, the breaker closure check, the governor/load set,
// and the trip. The coast-down (37 rpm per tick to the turning gear at 3 rpm) and the on-line load
// display are steps of the driver's tick.
//
// Units: speed in rpm, load set in percent (0..106), synchroscope in degrees (10..360 in steps of 10,
// 360 in phase), generator volts in kV (0.01 x speed + 3.97), frequency in Hz (speed / 30), time in s.
//
// The run-up and the synchronisation are activities on top of the driver's tick: while they run, the
// tick is suspended and they advance the plant clock themselves (ElapsedSeconds, TickCount and the
// clock fields) by the time of each paced step. The paced waits use the scheduler's monotonic clock, so
// they are immune to midnight. Both loops end when the run is leaving (QUIT posted "End") or the
// headless runner asks to stop.
//
// Reads: BypassDemand and GeneratorLoad (from the steam demand model), MSIVClosed, RecircLoadFollow,
// TutorialStep, TutorialActive, ObjectiveNumber. Writes: the turbine state of the plant record, Reactivity
// (held at 1e-18 during the run-up), the clock, and the turbine generator indications of the panel.
//
// Invariants: TurbineSpeed is 0 or more; during synchronisation it stays on a 0.1 rpm grid (trims of
// 0.2 rpm), so 1801 rpm is reached exactly; SynchroscopeAngle stays within 10..360; every
// synchronisation step takes at least kMinSynchStepSeconds.
#include "plant/turbine.h"

#include <cmath>
#include <string>

#include "core/actions.h"
#include "core/alarms.h"
#include "core/format.h"
#include "core/plant_parameters.h"
#include "core/readouts.h"

namespace oxa {

namespace {

constexpr const PlantParameters::Turbine& kSet = kPlant.turbine;
constexpr double kRatedSpeed = kSet.ratedSpeed;            // rpm, synchronous speed
constexpr double kSynchSpeed = kSet.synchSpeed;            // rpm, the speed the synchronisation aims at
constexpr double kOverspeedTrip = kSet.overspeedTrip;      // rpm
constexpr double kSpeedTrimRpm = kSet.speedTrim;           // rpm per RAISE or LOWER request
constexpr double kLowestTrimSpeed = kSet.lowestTrimSpeed;  // rpm, LOWER acts only above it
constexpr double kClockWrapSeconds = 30000;

const char* const kBypassInsufficient = "BYPASS VALVE OPENING INSUFFICIENT   ";

// The turbine generator controls of the panel.
const ControlId kGenVolts = ControlHandle("frmPanel.lblGenVolts");
const ControlId kGenFreq = ControlHandle("frmPanel.lblGenFreq");
const ControlId kGenSynch = ControlHandle("frmPanel.lblGenSynch");
const ControlId kLoadSet = ControlHandle("frmPanel.lblLoadSet");
const ControlId kRPMTag = ControlHandle("frmPanel.lblRPMTag");
const ControlId kSpeedLoad = ControlHandle("frmPanel.lblSpeedLoad");
const ControlId kPeriod = ControlHandle("frmPanel.lblPeriod");
const ControlId kBypassPos = ControlHandle("frmPanel.lblBypassPos");
const ControlId kRateFast = ControlHandle("frmPanel.cmdRateFast");
const ControlId kRateSlow = ControlHandle("frmPanel.cmdRateSlow");
const ControlId kTermSpeed900 = ControlHandle("frmPanel.cmdTermSpeed900");
const ControlId kTermSpeed1800 = ControlHandle("frmPanel.cmdTermSpeed1800");
const ControlId kBreakerOpen = ControlHandle("frmPanel.cmdBreakerOpen");
const ControlId kBreakerClose = ControlHandle("frmPanel.cmdBreakerClose");

void Light(Sim& sim, ControlId selected, ControlId face) {
  sim.view.SetBackColor(selected, kSelectedColor);
  sim.view.SetBackColor(face, kButtonFace);
}

// Volts and frequency of the generator turning at `speed` rpm.
void ShowGeneratorVoltsAndFrequency(Sim& sim, double speed) {
  sim.view.SetNumberCaption(kGenVolts, NumberFormat::Fixed1, 0.01 * speed + 3.97);
  sim.view.SetNumberCaption(kGenFreq, NumberFormat::Fixed2, speed / 30);
}

// The run is leaving (QUIT) or the headless runner asks to stop: the modal loops must end too.
bool RunLeaving(const Sim& sim) {
  return sim.state.PendingCommand == "End" || (sim.stopRequested && sim.stopRequested());
}

// Advances the plant clock by `seconds` in place of the suspended tick.
void AdvanceClock(Sim& sim, double seconds) {
  PlantState& s = sim.state;
  // Kept on a microsecond grid (the steps are whole milliseconds), so that 180 steps of 0.2 s make
  // exactly 36 s and TickCount does not lose a second to binary rounding.
  s.ElapsedSeconds = std::round((s.ElapsedSeconds + seconds) * 1e6) / 1e6;
  FormatClockFrom(s, s.ElapsedSeconds);
  ShowClock(sim);
  if (std::fabs(s.ElapsedSeconds) > kClockWrapSeconds) s.ElapsedSeconds = 1;
  s.TickCount = static_cast<int>(std::floor(s.ElapsedSeconds));
}

// Speeds of the synchronisation loop are kept on a 0.1 rpm grid: binary sums of 0.2 would leave
// 1800.9999... or 1801.0000000000002 where five trims from 1800 must give exactly 1801.
double OnSpeedGrid(double rpm) {
  return std::round(rpm * 10) / 10;
}

void RefuseForBypass(Sim& sim) {
  Beep(sim);
  PostAlarmLine(sim, kBypassInsufficient);
  sim.state.TurbineTargetSpeed = 0;
  sim.state.RunupRate = 0;
}

// FAST (rate 4) and SLOW (rate 8).
void SelectRunupRate(Sim& sim, bool fast) {
  PlantState& s = sim.state;
  // 1. Only at rest or at 900 rpm, off line, with the bypass valves open.
  if (s.TurbineTargetSpeed != 0 || s.GeneratorBreakerClosed == 1 || s.BypassDemand == 0) return;
  // 2. Less than 30 percent bypass opening.
  if (s.BypassDemand < kSet.minBypassToRoll) {
    RefuseForBypass(sim);
    return;
  }
  // 3. A tripped turbine must first coast down to the turning gear.
  if (s.TurbineTripped == 1 && s.TurbineSpeed > kSet.restartMaxSpeed) {
    Beep(sim);
    return;
  }
  // 4. The rate.
  s.RunupRate = fast ? kSet.fastRate : kSet.slowRate;
  s.RunupRateFast = fast ? 1 : 0;
  s.RunupRateSlow = fast ? 0 : 1;
  if (fast) {
    Light(sim, kRateFast, kRateSlow);
  } else {
    Light(sim, kRateSlow, kRateFast);
  }
}

// 900 RPM: the checks, then the run-up.
Task<> RollTo900(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Refused while rolling, without a rate, with the bypass below 10 percent, or at 900 rpm already.
  if (s.TurbineTargetSpeed > 0 || s.RunupRate == 0 || s.BypassDemand < kSet.minBypassFor900 ||
      s.TurbineSpeed >= 900 || (s.RunupRateFast == 0 && s.RunupRateSlow == 0)) {
    co_return;
  }
  // 2. The rate is used.
  s.RunupRateFast = 0;
  s.RunupRateSlow = 0;
  // 3. Roll with at least 30 percent bypass opening.
  if (s.BypassDemand >= kSet.minBypassToRoll) {
    s.TurbineTargetSpeed = 900;
    s.TurbineTripped = 0;
    Light(sim, kTermSpeed900, kTermSpeed1800);
    co_await RunUpTurbine(sim);
    co_return;
  }
  // 4. 10 to 28 percent.
  RefuseForBypass(sim);
}

// 1800 RPM: the checks, then the run-up and the synchronisation.
Task<> RollTo1800(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Refused while rolling, without a rate (except from 900 rpm), on line, with too little bypass.
  if (s.TurbineTargetSpeed > 0 || (s.RunupRate == 0 && s.TurbineSpeed != 900) ||
      s.GeneratorBreakerClosed == 1 || s.BypassDemand < kSet.minBypassToRoll ||
      (s.RunupRateFast == 0 && s.RunupRateSlow == 0)) {
    co_return;
  }
  // 2. Roll.
  s.RunupRateFast = 0;
  s.RunupRateSlow = 0;
  s.TurbineTargetSpeed = 1800;
  s.TurbineTripped = 0;
  Light(sim, kTermSpeed1800, kTermSpeed900);
  co_await RunUpTurbine(sim);
}

void LoadSetButton(Sim& sim, bool raise) {
  PlantState& s = sim.state;
  // Off line the request trims the speed at the next synchronisation step.
  if (s.GeneratorBreakerClosed != 1) {
    s.SpeedAdjustRequest = raise ? "RaiseSpeed" : "LowerSpeed";
    return;
  }
  // On line: the load set point, 0..106 percent.
  if (raise) {
    if (s.LoadSet < kSet.maxLoadSet) s.LoadSet += 1;
  } else {
    s.LoadSetLowerPressed = 1;
    if (s.LoadSet > 0) s.LoadSet -= 1;
  }
  sim.view.SetNumberCaption(kLoadSet, NumberFormat::Number, s.LoadSet);
  // Recirculation flow follows the load.
  if (s.RecircLoadFollow == 1) PostCommand(sim, raise ? "CoreFlowInc" : "CoreFlowDec");
}

}  // namespace

double SynchStepSeconds(double deviationRpm) {
  const double step = 0.001 * (1000 - std::floor(500 * deviationRpm));
  // 2 rpm or more from 1801 would give no wait or a negative one: the clock would stand still or run
  // backwards, and on a virtual clock the loop would spin. The shortest step the formula gives on the
  // speed grid (0.1 s at 1.8 rpm) is the floor.
  return step < kMinSynchStepSeconds ? kMinSynchStepSeconds : step;
}

void TripTurbineGenerator(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Trip.
  s.RecircLoadFollow = 0;
  s.TurbineTripped = 1;
  // 2. Its line, without a beep of its own.
  PostAlarmLine(sim, "TURBINE GENERATOR TRIP    ");
  // 3. Off line from synchronous speed.
  if (s.GeneratorBreakerClosed == 1) s.TurbineSpeed = kRatedSpeed;
  // 4. Breaker open, no run-up, no load.
  s.GeneratorBreakerClosed = 0;
  s.TurbineTargetSpeed = 0;
  s.LoadSet = 0;
  // 5. Indications.
  sim.view.SetCaption(kLoadSet, "0");
  sim.view.SetCaption(kGenFreq, "0");
  sim.view.SetCaption(kGenVolts, "0");
  sim.view.SetCaption(kRPMTag, "RPM");
  Light(sim, kBreakerOpen, kBreakerClose);
  sim.view.SetCaption(kGenSynch, "360");
}

Task<> RunUpTurbine(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Not enough bypass opening to take the steam.
  if (s.BypassDemand < kSet.minBypassToRoll) {
    RefuseForBypass(sim);
    co_return;
  }
  // 2. Announce; hold the reactor steady while the tick is suspended.
  PostAlarmLine(sim, "TURBINE SPEED INCREASING    ");
  s.Reactivity = 1e-18;
  sim.view.SetCaption(kPeriod, "*****");
  sim.view.SetNumberCaption(kBypassPos, NumberFormat::Int, 4 * s.BypassDemand - 3);
  sim.view.SetCaption(kRPMTag, "RPM");
  s.ElapsedSeconds = static_cast<int>(s.TickCount);

  // 3. 5 rpm per paced step of 0.05 x RunupRate seconds.
  while (s.TurbineSpeed < s.TurbineTargetSpeed) {
    co_await sim.scheduler.Yield();
    if (RunLeaving(sim)) co_return;
    const double stepSeconds = kSet.runupSecondsPerRate * s.RunupRate;
    AdvanceClock(sim, stepSeconds);
    s.TurbineSpeed += kSet.runupStep;
    if (s.TurbineSpeed > kSet.voltsShownAbove) ShowGeneratorVoltsAndFrequency(sim, s.TurbineSpeed);
    sim.view.SetNumberCaption(kSpeedLoad, NumberFormat::Number, s.TurbineSpeed);
    s.PaceTimerStart = sim.scheduler.Now();
    co_await sim.scheduler.Sleep(stepSeconds);
  }
  if (RunLeaving(sim)) co_return;

  // 4. At 900 rpm: done; the rate stays selected.
  if (s.TurbineTargetSpeed == 900) {
    PostAlarmLine(sim, "TURBINE AT SELECTED SPEED - 900 RPM    ");
    for (ControlId button : {kTermSpeed900, kRateSlow, kRateFast}) sim.view.SetBackColor(button, kButtonFace);
    s.TurbineTargetSpeed = 0;
    sim.view.SetCaption(kSpeedLoad, "900");
    Beep(sim);
    co_return;
  }
  // A trip during the roll cleared the target: nothing reached.
  if (s.TurbineTargetSpeed != 1800) co_return;

  // 5. At 1800 rpm: synchronise.
  s.SynchroscopeAngle = 360;
  s.TurbineSpeed = kRatedSpeed;
  for (ControlId button : {kTermSpeed1800, kRateSlow, kRateFast}) sim.view.SetBackColor(button, kButtonFace);
  sim.view.SetCaption(kSpeedLoad, "1800");
  PostAlarmLine(sim, "TURBINE AT SELECTED SPEED - 1800 RPM   ");
  s.TurbineTargetSpeed = 0;
  Beep(sim);
  if (s.TutorialStep > 300) {
    s.TutorialStep = 317;
    sim.hooks.showTutorialStep(sim);
  }
  co_await SynchronizeGenerator(sim);
}

Task<> SynchronizeGenerator(Sim& sim) {
  PlantState& s = sim.state;
  s.ElapsedSeconds = static_cast<int>(s.TickCount);
  for (;;) {
    // 1. On line: done.
    if (s.GeneratorBreakerClosed == 1) co_return;
    // 2. The user interface runs; a leaving run ends the loop.
    co_await sim.scheduler.Yield();
    if (RunLeaving(sim)) co_return;
    // 3. The clock advances by this step's time.
    AdvanceClock(sim, SynchStepSeconds(s.SynchSpeedDeviation));
    // 4. Synchroscope, speed, volts and frequency.
    sim.view.SetNumberCaption(kGenSynch, NumberFormat::Int, static_cast<int>(s.SynchroscopeAngle));
    sim.view.SetNumberCaption(kSpeedLoad, NumberFormat::Int, s.TurbineSpeed);
    ShowGeneratorVoltsAndFrequency(sim, s.TurbineSpeed);
    // 5. Speed trim from the load RAISE and LOWER buttons.
    if (s.SpeedAdjustRequest == "RaiseSpeed") {
      s.TurbineSpeed = OnSpeedGrid(s.TurbineSpeed + kSpeedTrimRpm);
    } else if (s.SpeedAdjustRequest == "LowerSpeed" && s.TurbineSpeed > kLowestTrimSpeed) {
      s.TurbineSpeed = OnSpeedGrid(s.TurbineSpeed - kSpeedTrimRpm);
    }
    // 6. A breaker CLOSE request ends the loop with the closure check.
    if (s.BreakerCommand == "CloseBreaker") {
      BreakerClosureCheck(sim);
      co_return;
    }
    // 7. The synchroscope turns slow below 1801 rpm and fast from it.
    const double speed = s.TurbineSpeed;
    if (speed > kSet.synchroscopeMinSpeed && speed < kSynchSpeed) {
      s.SynchroscopeAngle -= 10;
    } else if (speed >= kSynchSpeed) {
      s.SynchroscopeAngle += 10;
      if (s.TutorialStep == 318) {
        s.TutorialStep = 319;
        sim.hooks.showTutorialStep(sim);
      }
    }
    if (s.SynchroscopeAngle == 0) s.SynchroscopeAngle = 360;
    if (s.SynchroscopeAngle == 370) s.SynchroscopeAngle = 10;
    // 8. Overspeed trip, deviation and the paced wait; at exactly 1801 rpm the requests stay pending.
    if (speed == kSynchSpeed) {
      co_await WaitSeconds(sim, 1);
      continue;
    }
    if (speed >= kOverspeedTrip) {
      Beep(sim);
      PostAlarmLine(sim, "TURBINE OVERSPEED TRIP   ");
      TripTurbineGenerator(sim);
      co_return;
    }
    if (speed < 1803) s.SynchSpeedDeviation = OnSpeedGrid(std::fabs(speed - kSynchSpeed));
    s.SpeedAdjustRequest.clear();
    s.BreakerCommand.clear();
    s.PaceTimerStart = sim.scheduler.Now();
    co_await sim.scheduler.Sleep(SynchStepSeconds(s.SynchSpeedDeviation));
  }
}

void BreakerClosureCheck(Sim& sim) {
  PlantState& s = sim.state;
  const int angle = s.SynchroscopeAngle;
  const bool inPhase = angle == 350 || angle == 360 || angle == 10;
  // Out of phase, or below 1801 rpm: the turbine trips.
  if (!inPhase || s.TurbineSpeed < kSynchSpeed) {
    s.OutOfPhaseSynch = 1;
    s.BreakerCommand.clear();
    sim.view.SetCaption(kGenSynch, "360");
    TripTurbineGenerator(sim);
    if (s.MSIVClosed == 0 && s.TutorialActive == 1) {
      s.TutorialStep = 777;
      sim.hooks.showTutorialStep(sim);
    }
    return;
  }
  // In phase: on line at a load set of 7 percent.
  s.GeneratorBreakerClosed = 1;
  sim.view.SetCaption(kGenSynch, "360");
  s.LoadSet = kSet.breakerClosedLoadSet;
  sim.view.SetCaption(kLoadSet, std::to_string(kSet.breakerClosedLoadSet));
  sim.view.SetNumberCaption(kGenVolts, NumberFormat::Fixed1, 0.01 * s.TurbineSpeed + 3.97);
  sim.view.SetCaption(kGenFreq, "60.01");
  Light(sim, kBreakerClose, kBreakerOpen);
  sim.view.SetCaption(kRPMTag, "MWE");
  sim.view.SetNumberCaption(kSpeedLoad, NumberFormat::Int, s.GeneratorLoad);
  s.TurbineTripped = 0;
}

void RegisterTurbineActions(ActionRegistry& registry) {
  registry["frmPanel.cmdRateFast"].click = [](Sim& sim) { SelectRunupRate(sim, /*fast=*/true); };
  registry["frmPanel.cmdRateSlow"].click = [](Sim& sim) { SelectRunupRate(sim, /*fast=*/false); };
  registry["frmPanel.cmdTermSpeed900"].click = [](Sim& sim) { sim.scheduler.Spawn(RollTo900(sim)); };
  registry["frmPanel.cmdTermSpeed1800"].click = [](Sim& sim) { sim.scheduler.Spawn(RollTo1800(sim)); };
  // CLOSE is remembered from 1800 rpm on; the synchronisation loop acts on it.
  registry["frmPanel.cmdBreakerClose"].click = [](Sim& sim) {
    if (sim.state.TurbineSpeed >= kRatedSpeed) sim.state.BreakerCommand = "CloseBreaker";
  };
  registry["frmPanel.cmdBreakerOpen"].click = [](Sim& sim) {
    if (sim.state.GeneratorBreakerClosed == 1) TripTurbineGenerator(sim);
  };
  registry["frmPanel.cmdLoadRaise"].click = [](Sim& sim) { LoadSetButton(sim, /*raise=*/true); };
  registry["frmPanel.cmdLoadLower"].click = [](Sim& sim) { LoadSetButton(sim, /*raise=*/false); };
}

}  // namespace oxa
