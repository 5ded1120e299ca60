// Reactor protection and the annunciator.
//
// Models: the reactor protection system and the alarm list of the control panel. Each numbered alarm
// (1..41; 5, 10 and 30 unused) has a condition on the plant state and a latch in AlarmLatch(n); it acts
// only on a change of its latch, so a condition that stays true posts its line once. The rod-block group
// (1..11) sets and lifts the one shared RodWithdrawalBlock flag; the protection group (12..41) scrams the
// reactor, trips the turbine generator and initiates the emergency core cooling systems.
//
// Units: power in percent, pressure in psig, level in inches, flows in percent of rated core flow,
// IRM readings in scale units (0..40 on odd ranges, 0..125 on even ones).
//
// Reads: the values left by this tick's reactor, vessel, instrument and recirculation models, the level,
// pressure, APRM, IRM, SRM and core flow through their instruments (the Sensed... values, refreshed at the
// start of every evaluation; physics/sensors.h), the turbine generator state and the emergency cooling
// flags. The scram actions act on the true plant. Writes: AlarmLatch, ScramActive, RodWithdrawalBlock,
// the alarm list and, on a scram, Reactivity, ReactorPower, RPVWaterMass, the rods, the recirculation and
// the generator breaker; on initiations the emergency cooling flags and the ECCS window's status labels.
//
// Invariants: every raise and every clear posts its lines exactly once per transition; nothing clears
// ScramActive during a run; while ScramActive = 1 the scram actions run on every call, so the rods stay
// at notch 0 and ReactorPower stays at or below 0.01 percent after each call.
#include "plant/protection.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "core/alarms.h"
#include "core/format.h"
#include "core/plant_parameters.h"
#include "core/readouts.h"
#include "physics/sensors.h"
#include "plant/turbine.h"

namespace oxa {

namespace {

constexpr int kStartup = 2;
constexpr int kRun = 3;
constexpr int kShutdown = 1;

// The controls the protection logic writes.
const ControlId kLPCIStatus = ControlHandle("frmECCS.lblLPCIStatus");
const ControlId kCSSStatus = ControlHandle("frmECCS.lblCSSStatus");
const ControlId kHPCIStatus = ControlHandle("frmECCS.lblHPCIStatus");
const ControlId kRCICStatus = ControlHandle("frmECCS.lblRCICStatus");
const ControlId kSRVPosition = ControlHandle("frmECCS.lblSRVPosition");
const ControlId kMSIVOpen = ControlHandle("frmPanel.cmdMSIVOpen");
const ControlId kMSIVClose = ControlHandle("frmPanel.cmdMSIVClose");
const ControlId kBreakerOpen = ControlHandle("frmPanel.cmdBreakerOpen");
const ControlId kBreakerClose = ControlHandle("frmPanel.cmdBreakerClose");
const ControlId kLoadSet = ControlHandle("frmPanel.lblLoadSet");
const ControlId kGenFreq = ControlHandle("frmPanel.lblGenFreq");
const ControlId kGenVolts = ControlHandle("frmPanel.lblGenVolts");
const ControlId kGenSynch = ControlHandle("frmPanel.lblGenSynch");
const ControlId kRecircSpeed = ControlHandle("frmPanel.lblRecircSpeed");
const ControlId kCoreFlow = ControlHandle("frmPanel.lblCoreFlow");

using Change = AlarmChange;

void PostLines(Sim& sim, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) PostAlarmLine(sim, line);
}

// A plain alarm: latches, beeps and posts its raise lines, or unlatches and posts its clear lines.
Change Annunciate(Sim& sim, int n, bool condition, std::initializer_list<std::string_view> raiseLines,
                  std::initializer_list<std::string_view> clearLines, bool beep = true) {
  const Change change = LatchChange(sim.state, n, condition);
  if (change == Change::Raise) {
    sim.state.AlarmLatch[n] = 1;
    if (beep) Beep(sim);
    PostLines(sim, raiseLines);
  } else if (change == Change::Clear) {
    sim.state.AlarmLatch[n] = 0;
    PostLines(sim, clearLines);
  }
  return change;
}

// An alarm of the rod-block group: its raise imposes the withdrawal block, its clear lifts it (the flag
// is shared, so any clear lifts it).
void RodBlockAlarm(Sim& sim, int n, bool condition, std::string_view raiseLine, std::string_view clearLine) {
  const Change change = Annunciate(sim, n, condition, {raiseLine}, {clearLine});
  if (change == Change::Raise) sim.state.RodWithdrawalBlock = 1;
  if (change == Change::Clear) sim.state.RodWithdrawalBlock = 0;
}

// The scram itself: a loaded generator trips first, so its line ends up below the scram line.
void Scram(Sim& sim) {
  sim.state.ScramActive = 1;
  if (sim.state.GeneratorLoad > 0) TripTurbineGenerator(sim);
}

// The manual scram alarm.
constexpr int kManualScramAlarm = 21;

// An automatic scram signal: the scram, unless the reactor protection's automatic channels have failed
// (the signal is then annunciated and nothing moves).
void AutomaticScram(Sim& sim) {
  if (!sim.malfunctions.faults.automaticScramFails) Scram(sim);
}

// A scram alarm: scram, latch and beep, then the scram lines; its clear only unlatches.
Change ScramAlarm(Sim& sim, int n, bool condition, std::initializer_list<std::string_view> lines) {
  const Change change = LatchChange(sim.state, n, condition);
  if (change == Change::Raise) {
    if (n == kManualScramAlarm) {
      Scram(sim);
    } else {
      AutomaticScram(sim);
    }
    sim.state.AlarmLatch[n] = 1;
    Beep(sim);
    PostLines(sim, lines);
  } else if (change == Change::Clear) {
    sim.state.AlarmLatch[n] = 0;
  }
  return change;
}

std::string SelectedRodID(const PlantState& s) {
  const int rod = s.SelectedRod;
  return rod >= 1 && rod <= kRodCount ? s.RodID[rod] : std::string();
}

constexpr const PlantParameters::Protection& kSet = kPlant.protection;

bool OddRange(const PlantState& s) {
  return s.IRMRange % 2 != 0;
}
// IRM reading above the alarm level of its scale (35 of 40, 108 of 125).
bool IRMAlarmLevel(const PlantState& s) {
  return OddRange(s) ? s.SensedIRMReading > kSet.irmAlarmLevelOddRange
                     : s.SensedIRMReading > kSet.irmAlarmLevelEvenRange;
}
// IRM reading at or above the trip level of its scale (38 of 40, 120 of 125).
bool IRMTripLevel(const PlantState& s) {
  return OddRange(s) ? s.SensedIRMReading >= kSet.irmTripLevelOddRange
                     : s.SensedIRMReading >= kSet.irmTripLevelEvenRange;
}

void EvaluateRodBlockGroup(Sim& sim) {
  const PlantState& s = sim.state;
  const bool startup = s.ModeSwitch == kStartup;
  const bool run = s.ModeSwitch == kRun;
  const double power = s.SensedAPRMPower;

  // 1-3. APRM upscale in STARTUP, flow-biased upscale and downscale in RUN.
  RodBlockAlarm(sim, 1, startup && power > kSet.startupAPRMRodBlockPower, "APRM UPSCALE ALARM   ",
                "APRM UPSCALE ALARM CLEAR   ");
  RodBlockAlarm(sim, 2, run && power > FlowBiasedRodBlockPower(s.SensedCoreFlow),
                "APRM FLOW BIASED UPSCALE ALARM   ", "APRM FLOW BIASED UPSCALE ALARM CLEAR   ");
  RodBlockAlarm(sim, 3, run && power < kSet.aprmDownscalePower, "APRM DOWNSCALE    ",
                "APRM DOWNSCALE CLEAR   ");
  // 4, 6. IRM upscale and downscale.
  RodBlockAlarm(sim, 4, IRMAlarmLevel(s) && (startup || (run && power < kSet.aprmDownscalePower)),
                "IRM UPSCALE ALARM   ", "IRM UPSCALE ALARM CLEAR   ");
  RodBlockAlarm(sim, 6, startup && s.IRMRange > 1 && s.SensedIRMReading < kSet.irmDownscaleReading,
                "IRM DOWNSCALE    ", "IRM DOWNSCALE CLEAR   ");
  // 7-9. SRM upscale, downscale (the count rate before the display limits) and detector not full in.
  RodBlockAlarm(
      sim, 7,
      startup && s.IRMRange < kSet.srmUpscaleBelowIRMRange && s.SensedSRMCountRate > kSet.srmUpscaleCountRate,
      "SRM UPSCALE    ", "SRM UPSCALE CLEAR   ");
  // The count rate before the display limits, from the true power, as the SRM channel reads it.
  const double rawCountRate =
      Sense(s, kSRMInstrument,
            kPlant.instruments.srmCountsPerPercent * s.ReactorPower /
                (kPlant.instruments.srmWithdrawalAttenuation * s.SRMDetectorPosition + 1));
  RodBlockAlarm(
      sim, 8,
      startup && s.IRMRange < kSet.srmBlocksBelowIRMRange && rawCountRate < kSet.srmDownscaleCountRate,
      "SRM DOWNSCALE    ", "SRM DOWNSCALE CLEAR   ");
  RodBlockAlarm(sim, 9,
                startup && s.IRMRange < kSet.srmBlocksBelowIRMRange && s.SRMDetectorPosition > 0 &&
                    s.SensedSRMCountRate < kSet.srmNotFullInCountRate,
                "SRM DETECTOR NOT FULL IN    ", "SRM DETECTOR NOT FULL IN CLEAR   ");
  // 11. The block itself, as the group (or a withdrawal past the limit) left it.
  RodBlockAlarm(sim, 11, s.RodWithdrawalBlock == 1, "CONTROL ROD WITHDRAWL BLOCK    ",
                "CONTROL ROD WITHDRAWL BLOCK CLEAR   ");
}

void EvaluateProtectionGroup(Sim& sim) {
  PlantState& s = sim.state;
  const bool startup = s.ModeSwitch == kStartup;
  const bool run = s.ModeSwitch == kRun;
  auto notScrammed = [&s] { return s.ScramActive == 0; };

  // 12. IRM upscale scram.
  const bool irmScram =
      IRMTripLevel(s) && ((startup && !OddRange(s)) || (startup && OddRange(s) && notScrammed()) ||
                          (run && s.SensedAPRMPower < kSet.aprmDownscalePower));
  ScramAlarm(sim, 12, irmScram, {"IRM UPSCALE SCRAM    "});

  // 13. Low steam line pressure in RUN: latched and annunciated before the scram; the valves themselves
  // close in the emergency cooling model.
  switch (LatchChange(s, 13, run && s.SensedRPVPressure <= kSet.lowSteamLinePressure)) {
    case Change::Raise:
      s.AlarmLatch[13] = 1;
      Beep(sim);
      AutomaticScram(sim);
      PostLines(sim, {"LOW STEAMLINE PRESSURE MSIV ISOL   ", "MSIV CLOSURE SCRAM    "});
      break;
    case Change::Clear:
      s.AlarmLatch[13] = 0;
      PostAlarmLine(sim, "LOW STEAMLINE PRESSURE CLEAR   ");
      break;
    case Change::None:
      break;
  }

  // 14-17. MSIV closure, APRM upscale in STARTUP and RUN, low level.
  ScramAlarm(sim, 14, s.MSIVClosed == 1 && run && notScrammed(), {"MSIV CLOSURE SCRAM    "});
  ScramAlarm(sim, 15, startup && s.SensedAPRMPower >= kSet.startupAPRMScramPower && notScrammed(),
             {"APRM UPSCALE IN STARTUP SCRAM    "});
  ScramAlarm(sim, 16,
             run && notScrammed() &&
                 (s.SensedAPRMPower >= FlowBiasedScramPower(s.SensedCoreFlow) ||
                  s.SensedAPRMPower >= kSet.aprmFixedScramPower),
             {"APRM UPSCALE SCRAM    "});
  ScramAlarm(sim, 17, s.SensedRPVLevel < kSet.lowLevelScram && notScrammed(),
             {"REACTOR LOW LEVEL SCRAM    "});

  // 18. Drywell high pressure: scram and initiation of LPCI, core spray and (unless locked out) HPCI.
  if (ScramAlarm(sim, 18, s.DrywellHighPressure == 1, {"DRYWELL HIGH PRESSURE SCRAM    "}) == Change::Raise) {
    s.LPCIInitiated = 1;
    s.CoreSprayInitiated = 1;
    s.HPCIRunning = 1;
    sim.view.SetCaption(kLPCIStatus, "INIT");
    sim.view.SetCaption(kCSSStatus, "INIT");
    if (s.HPCIRCICLockout == 0) {
      sim.view.SetCaption(kHPCIStatus, "INIT");
      s.ECCSInitiationTime = s.TickCount;
    }
  }

  // 19-23. High pressure, turbine control valve fast closure, manual, shutdown mode, APRM downscale.
  ScramAlarm(sim, 19, s.SensedRPVPressure > kSet.highPressureScram && notScrammed(),
             {"REACTOR HIGH PRESSURE SCRAM    "});
  ScramAlarm(
      sim, 20,
      s.SensedAPRMPower >= kSet.turbineValveClosurePower && s.GeneratorBreakerClosed == 0 && notScrammed(),
      {"TURBINE CONTROL VALVE FAST CLOSURE SCRAM    "});
  ScramAlarm(sim, kManualScramAlarm, s.ManualScram == 1, {"REACTOR MANUAL SCRAM    "});
  ScramAlarm(sim, 22, s.ModeSwitch == kShutdown, {"REACTOR SHUTDOWN MODE SCRAM    "});
  ScramAlarm(sim, 23, run && s.SensedAPRMPower < kSet.aprmDownscalePower && IRMTripLevel(s) && notScrammed(),
             {"APRM DOWNSCALE SCRAM    "});

  // 24. Safety relief valve; a stuck-open valve stays indicated open and posts no closed line.
  switch (LatchChange(s, 24, s.SensedRPVPressure > kSet.reliefValveOpenPressure)) {
    case Change::Raise:
      s.AlarmLatch[24] = 1;
      Beep(sim);
      PostAlarmLine(sim, "SAFETY RELIEF VALVE OPEN    ");
      sim.view.SetCaption(kSRVPosition, "OPEN");
      break;
    case Change::Clear:
      s.AlarmLatch[24] = 0;
      if (s.AccidentType != 3) {
        PostAlarmLine(sim, "SAFETY RELIEF VALVE CLOSED   ");
        sim.view.SetCaption(kSRVPosition, "CLSD");
      }
      break;
    case Change::None:
      break;
  }

  // 25, 26. Recirculation runback; low water level (never beeps).
  Annunciate(sim, 25, s.RecircRunback == 1, {"REACTOR LOW LEVEL RECIRC RUNBACK    "}, {});
  Annunciate(sim, 26, s.SensedRPVLevel <= kSet.lowWaterLevel, {"REACTOR LOW WATER LEVEL    "},
             {"REACTOR LOW WATER LEVEL CLEAR   "},
             /*beep=*/false);

  // 27, 28. Selected rod moved past its group's withdraw or insert limit; the lines name the rod, so they
  // are written only when the latch changes.
  if (LatchChange(s, 27, s.WithdrawPastLimit == 1) != Change::None) {
    const std::string rod = SelectedRodID(s);
    const Change pastWithdraw =
        Annunciate(sim, 27, s.WithdrawPastLimit == 1, {"ROD " + rod + " WITHDRAW PAST LIMIT    "},
                   {"ROD " + rod + " WITHDRAW PAST LIMIT CLEAR    "});
    if (pastWithdraw == Change::Raise) s.RodWithdrawalBlock = 1;
    if (pastWithdraw == Change::Clear) s.RodWithdrawalBlock = 0;
  }
  if (LatchChange(s, 28, s.InsertPastLimit == 1) != Change::None) {
    const std::string rod = SelectedRodID(s);
    Annunciate(sim, 28, s.InsertPastLimit == 1,
               {"ROD " + rod + " INSERT PAST LIMIT    ", "ROD INSERTION BLOCK    "},
               {"ROD " + rod + " INSERT PAST LIMIT CLEAR    ", "ROD INSERTION BLOCK CLEAR    "});
  }

  // 29. Generator synchronised out of phase: raised at most once per run, never cleared.
  if (s.OutOfPhaseSynch == 1 && s.MSIVTurbineTrip == 0 && s.MSIVClosed == 0 && s.AlarmLatch[29] != 1) {
    s.AlarmLatch[29] = 1;
    Beep(sim);
    PostAlarmLine(sim, "GENERATOR SYNCH'D OUT OF PHASE    ");
    s.OutOfPhaseSynch = 0;
  }

  // 31, 32. Bypass valve open (valves failed shut stay shut whatever the demand); high water level.
  Annunciate(sim, 31, s.BypassDemand >= 1 && !sim.malfunctions.faults.bypassFailedClosed,
             {"BYPASS VALVE OPEN    "}, {"BYPASS VALVE OPEN CLEAR    "});
  Annunciate(sim, 32, s.SensedRPVLevel > kSet.highWaterLevel, {"REACTOR HIGH WATER LEVEL    "},
             {"REACTOR HIGH WATER LEVEL CLEAR    "});

  // 33. High-high level: turbine trip and feed pump trip.
  if (Annunciate(sim, 33, s.SensedRPVLevel >= kSet.highHighWaterLevel, {"REACTOR HIGH HIGH WATER LEVEL    "},
                 {"REACTOR HIGH HIGH WATER LEVEL CLEAR    "}) == Change::Raise) {
    if (s.TurbineTripped == 0) TripTurbineGenerator(sim);
    s.FeedPumpsRunning = 0;
  }

  // 34. Reverse power: the generator on line with no load set.
  if (Annunciate(sim, 34, s.GeneratorBreakerClosed == 1 && s.LoadSet <= 0,
                 {"GENERATOR REVERSE POWER TRIP    "}, {}) == Change::Raise) {
    TripTurbineGenerator(sim);
  }

  // 35. Low-low level: LPCI and core spray initiation and MSIV isolation.
  if (Annunciate(sim, 35, s.SensedRPVLevel < kSet.lowLowWaterLevel,
                 {"LPCI LOW LEVEL INITIATION    ", "CORE SPRAY LOW LOW LEVEL INITIATION    "},
                 {"LPCI LOW LEVEL INITIATION CLEAR   ", "CORE SPRAY LOW LOW LEVEL INITIATION CLEAR   "}) ==
      Change::Raise) {
    s.LPCIInitiated = 1;
    s.CoreSprayInitiated = 1;
    s.MSIVClosed = 1;
    sim.view.SetBackColor(kMSIVOpen, kButtonFace);
    sim.view.SetBackColor(kMSIVClose, kSelectedColor);
  }

  // 36. Low level at pressure: HPCI and RCIC initiation and recirculation pump trip.
  switch (LatchChange(s, 36,
                      s.SensedRPVLevel < kSet.lowLevelHighPressureInjection &&
                          s.SensedRPVPressure > kSet.highPressureInjectionMinPressure &&
                          s.RCICRunning == 0)) {
    case Change::Raise:
      s.AlarmLatch[36] = 1;
      Beep(sim);
      s.HPCIRunning = 1;
      s.RCICRunning = 1;
      s.ECCSInitiationTime = s.TickCount;
      s.RecircPumpSpeed = 0;
      PostLines(sim,
                {"RECIRC PUMP TRIP    ", "HPCI LOW LEVEL INITIATION    ", "RCIC LOW LEVEL INITIATION    "});
      sim.view.SetCaption(kHPCIStatus, "INIT");
      sim.view.SetCaption(kRCICStatus, "INIT");
      break;
    case Change::Clear:
      s.AlarmLatch[36] = 0;
      break;
    case Change::None:
      break;
  }

  // 37, 38. HPCI and RCIC trip on high level, isolate on low pressure during an accident.
  if (Annunciate(sim, 37,
                 s.SensedRPVLevel > kSet.highHighWaterLevel && (s.HPCIRunning == 1 || s.RCICRunning == 1),
                 {"HPCI HIGH LEVEL TRIP    ", "RCIC HIGH LEVEL TRIP    "}, {}) == Change::Raise) {
    s.HPCIRunning = 0;
    s.RCICRunning = 0;
    s.HPCIRCICLockout = 1;
    sim.view.SetCaption(kHPCIStatus, "TRIP");
    sim.view.SetCaption(kRCICStatus, "TRIP");
  }
  if (Annunciate(sim, 38, s.SensedRPVPressure < kSet.highPressureInjectionIsolation && s.AccidentType != 0,
                 {"HPCI LOW PRESSURE ISOLATION TRIP    ", "RCIC LOW PRESSURE ISOLATION TRIP    "},
                 {}) == Change::Raise) {
    s.HPCIRunning = 0;
    s.RCICRunning = 0;
    s.HPCIRCICLockout = 1;
    sim.view.SetCaption(kHPCIStatus, "ISOL");
    sim.view.SetCaption(kRCICStatus, "ISOL");
  }

  // 39-41. Turning gear, high pressure, recirculation high speed limit.
  Annunciate(sim, 39, s.TurbineTripped == 1 && s.TurbineSpeed <= kSet.turningGearSpeed,
             {"MAIN TURBINE ON TURNING GEAR    ", "TURBINE GOVERNOR RESET    "}, {});
  Annunciate(sim, 40, s.SensedRPVPressure > kSet.highPressureAlarm, {"REACTOR HIGH PRESSURE    "},
             {"REACTOR HIGH PRESSURE CLEAR    "});
  Annunciate(sim, 41, s.SensedCoreFlow >= kPlant.recirc.highSpeedFlow, {"RECIRC PUMP HIGH SPEED LIMIT    "},
             {"RECIRC PUMP HIGH SPEED LIMIT CLEAR   "});
}

// Drives the scrammed plant to its shut-down state; runs on every call while scrammed.
void ScramActions(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Rod insertion worth, scaled by the initial condition that started the run; the part of the rods
  // that went in when some failed to.
  const double inserted = sim.malfunctions.faults.scramInsertedFraction;
  if (inserted == 1) {
    s.Reactivity -= kSet.scramReactivityPerIC * s.ICNumber;
  } else {
    s.Reactivity -= kSet.scramReactivityPerIC * s.ICNumber * inserted;
  }
  // 2. Feed pumps trip.
  s.FeedPumpsRunning = 0;
  // 3. Void collapse: inventory lost with the power before it is capped, more on a valve closure scram.
  const double power = s.ReactorPower;
  double lostMass = kSet.voidCollapseMassPerPercent * power;
  if (s.AlarmLatch[14] == 1 || s.AlarmLatch[20] == 1)
    lostMass += kSet.valveClosureExtraMassPerPercent * power;
  s.RPVWaterMass -= lostMass;
  // 4. Generator off line, no load following.
  s.GeneratorBreakerClosed = 0;
  s.RecircLoadFollow = 0;
  // 5. Recirculation back to minimum.
  s.RecircPumpSpeed = kSet.scramRecircPumpSpeed;
  s.CoreFlow = kSet.scramCoreFlow;
  // 6. Every rod fully inserted (of a failed scram, the first rods of the core's order as far as they
  // went in).
  const int rodsIn = inserted == 1 ? kRodCount : static_cast<int>(inserted * kRodCount);
  for (int rod = 1; rod <= rodsIn; ++rod) s.RodPosition[rod] = 0;
  // 7. Power capped, when every rod went in.
  if (inserted == 1 && s.ReactorPower > kSet.scramPowerCap) s.ReactorPower = kSet.scramPowerCap;
  // 8. Withdrawal blocked.
  s.RodWithdrawalBlock = 1;
  // 9. Panel: breaker open (a tutorial keeps its own highlighting), generator and recirculation readings.
  if (s.TutorialActive != 1) {
    sim.view.SetBackColor(kBreakerOpen, kSelectedColor);
    sim.view.SetBackColor(kBreakerClose, kButtonFace);
    sim.view.SetCaption(kLoadSet, "0");
  }
  sim.view.SetCaption(kGenFreq, "0");
  sim.view.SetCaption(kGenVolts, "0");
  sim.view.SetCaption(kGenSynch, "360");
  sim.view.SetNumberCaption(kRecircSpeed, NumberFormat::Int, s.RecircPumpSpeed);
  sim.view.SetNumberCaption(kCoreFlow, NumberFormat::Int, s.CoreFlow);
  // 10. The selected rod's button unlit, its position shown again.
  const int selected = s.SelectedRod;
  if (selected >= 1 && selected <= kRodCount) {
    static const std::vector<ControlId> kRodButtons =
        ControlArrayHandles("frmRodSelect.Command1", 0, kRodCount);
    sim.view.SetBackColor(kRodButtons[static_cast<std::size_t>(selected - 1)], kButtonFace);
  }
  ShowSelectedRodPosition(sim);
}

}  // namespace

double FlowBiasedRodBlockPower(double coreFlowPercent) {
  return kSet.flowBiasSlope * coreFlowPercent + kSet.flowBiasedRodBlockOffset;
}

double FlowBiasedScramPower(double coreFlowPercent) {
  return kSet.flowBiasSlope * coreFlowPercent + kSet.flowBiasedScramOffset;
}

void UpdateProtectionAndAlarms(Sim& sim) {
  // 0. The instruments as they read now (a handler may have changed the plant since the last tick).
  SenseInstruments(sim.state);
  // 1. The rod-block group, frozen while scrammed.
  if (sim.state.ScramActive == 0) EvaluateRodBlockGroup(sim);
  // 2. The protection group, on every call.
  EvaluateProtectionGroup(sim);
  // 3. The scram actions, on every call while scrammed.
  if (sim.state.ScramActive == 1) ScramActions(sim);
  // 4. The instruments see what the scram actions did.
  SenseInstruments(sim.state);
}

}  // namespace oxa
