#include "core/driver.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/format.h"
#include "core/malfunctions.h"
#include "core/plant_parameters.h"
#include "core/snapshot.h"
#include "physics/feedwater.h"
#include "physics/instruments.h"
#include "physics/reactivity.h"
#include "physics/recirc.h"
#include "physics/rods.h"
#include "physics/vessel.h"
#include "plant/eccs.h"
#include "plant/panel_animation.h"
#include "plant/protection.h"
#include "training/objectives.h"
#include "training/scoring.h"
#include "training/tutorial.h"

namespace oxa {

namespace {

#define OXA_MODEL_STEP(procedure) \
  { #procedure, procedure }
constexpr ModelStep kModels[kTickModelCount] = {
    OXA_MODEL_STEP(UpdateVesselPressureTemperature),
    OXA_MODEL_STEP(UpdateReactivity),
    OXA_MODEL_STEP(UpdateSteamDemand),
    OXA_MODEL_STEP(UpdateLevelAndFeedwater),
    OXA_MODEL_STEP(ComputeReactorPeriod),
    OXA_MODEL_STEP(UpdateReactorPower),
    OXA_MODEL_STEP(UpdateSRM),
    OXA_MODEL_STEP(UpdateIRM),
    OXA_MODEL_STEP(RecircLoadFollowControl),
    OXA_MODEL_STEP(RecircRunbackCheck),
    OXA_MODEL_STEP(UpdateProtectionAndAlarms),
    OXA_MODEL_STEP(AdvanceTutorial),
    OXA_MODEL_STEP(UpdateEmergencyCooling),
};
#undef OXA_MODEL_STEP

// What the tick does with the command word; any other word does nothing.
enum class TickCommand { None, End, RodIn, RodOut, CoreFlowInc, CoreFlowDec };

TickCommand CommandOf(std::string_view word) {
  if (word.empty()) return TickCommand::None;
  if (word == "End") return TickCommand::End;
  if (word == "RodIn" || word == "ContinuousIn") return TickCommand::RodIn;
  if (word == "RodOut" || word == "ContinuousOut") return TickCommand::RodOut;
  if (word == "CoreFlowInc") return TickCommand::CoreFlowInc;
  if (word == "CoreFlowDec") return TickCommand::CoreFlowDec;
  return TickCommand::None;
}

constexpr int kFirstSteps[] = {101, 201, 301, 401, 501, 603, 605, 607,
                               609, 611, 613, 615, 619, 621, 623, 901};

bool IsFirstStep(int step) {
  for (int first : kFirstSteps) {
    if (first == step) return true;
  }
  return false;
}

// Tick step 4: the models in their fixed order, each announced to the onModelCall hook. Out of line:
// inside the driver's coroutine the loop's variables would live in the coroutine frame.
// Inserted malfunctions act at the start of the models and after the model whose output they override;
// with none inserted the models run exactly as they are.
[[gnu::noinline]] void RunModels(Sim& sim) {
  const bool malfunctions = !sim.malfunctions.empty();
  if (malfunctions) MalfunctionsBeforeModels(sim);
  for (const ModelStep& model : kModels) {
    if (sim.onModelCall) sim.onModelCall(model.name);
    model.run(sim);
    if (malfunctions) MalfunctionsAfterModel(sim, model.run);
  }
}

// Counts the active runs for as long as a run's coroutine lives.
struct ActiveRun {
  explicit ActiveRun(Sim& s) : sim(s) { ++sim.activeRuns; }
  ~ActiveRun() {
    --sim.activeRuns;
    sim.atTickBoundary = false;
  }
  Sim& sim;
};

void StartOfRun(Sim& sim) {
  PlantState& s = sim.state;
  // 0. A healthy plant: no malfunction of an earlier run goes on.
  ResetMalfunctions(sim);
  // 1. Indicator texts red.
  for (const char* label :
       {"LBLrpvpRESS", "lblRPVTemp", "lblRPVLevelWR", "lblSRM", "lblPeriod", "lblSRMPos", "lblSelected",
        "lblGroupNum", "lblPosition", "lblBypassPos", "lblCoreFlow", "lblRecircSpeed"}) {
    Ctl(sim, std::string("frmPanel.") + label).foreColor = kRed;
  }
  // 2. Buttons to the face colour.
  for (const char* button :
       {"cmdRodIn", "cmdSelect", "cmdRodOut", "cmdSRMWithdraw", "cmdIRMRaise", "cmdRecircSpeedInc",
        "cmdStartFP", "cmdLoadLower", "cmdLevelSetLower", "cmdStopFP", "cmdECCS"}) {
    SetBackColor(sim, std::string("frmPanel.") + button, kButtonFace);
  }
  // 3. Windows.
  ShowWindow(sim, "frmPanel");
  HideWindow(sim, "frmBlank");
  HideWindow(sim, "frmInit");
  // 4. Alarm list, refilled from a snapshot.
  Control& alarms = Ctl(sim, "frmPanel.lstAlarmDisplay");
  alarms.items.clear();
  alarms.listIndex = -1;
  if (s.ICNumber == 7) {
    const int count = s.AlarmLineCount;
    for (int i = 1; i <= count && static_cast<std::size_t>(i) <= s.SavedAlarmLines.size(); ++i) {
      alarms.items.push_back(s.SavedAlarmLines[static_cast<std::size_t>(i - 1)]);
    }
  }
  // 5. Alarm latches.
  for (Int16& latch : s.AlarmLatch) latch = 0;
  // 6. Transient state.
  s.SynchroscopeAngle = 0;
  s.APRMPower = 0;
  s.ECCSInitiationTime = 0;
  s.BypassDemand = 0;
  s.CoreSprayInitiated = 0;
  s.TickCount = 0;
  s.SynchSpeedDeviation = 0;
  s.PowerChange = 0;
  s.PressureChange = 0;
  s.HeatupRate = 0;
  s.DrywellHighPressure = 0;
  s.TurbineTripped = 0;
  s.InsertPastLimit = 0;
  s.WithdrawPastLimit = 0;
  s.GeneratorLoad = 0;
  s.HPCIRunning = 0;
  s.IRMReading = 0;
  s.AccidentType = 0;
  s.LPCIInitiated = 0;
  s.ManualScram = 0;
  s.PaceTimerStart = 0;
  s.PreviousPower = 0;
  s.PressureError = 0;
  s.MSIVOpenPressed = 0;
  s.MSIVClosePressed = 0;
  s.LoadSetLowerPressed = 0;
  s.LevelSetLowerPressed = 0;
  s.PreviousPressure = 0;
  s.RCICRunning = 0;
  s.RWMBlockState = 0;
  s.RodWithdrawalBlock = 0;
  s.RodReactivityStep = 0;
  s.RodWorthDivisor = 0;
  s.RecircRunback = 0;
  s.ScramActive = 0;
  s.LevelError = 0;
  s.SRMCountRate = 0;
  s.SteamFlow = 0;
  s.SteamFlowIndicated = 0;
  s.RunupRate = 0;
  s.TurbineSpeed = 0;
  s.RunupRateSlow = 0;
  s.RunupRateFast = 0;
  s.RecircRaisePressed = 0;
  s.ECCSPanelOpened = 0;
  // 7. Turbine selector buttons.
  for (const char* button : {"cmdRateFast", "cmdRateSlow", "cmdTermSpeed1800", "cmdTermSpeed900"}) {
    SetBackColor(sim, std::string("frmPanel.") + button, kButtonFace);
  }
  // 8. Command word and score.
  s.PendingCommand.clear();
  s.Score = s.CarriedScore;
  // 9. Panel values.
  const int selected = s.SelectedRod;
  const bool rodValid = selected >= 1 && selected <= kRodCount;
  SetCaption(sim, "frmPanel.lblSelected", rodValid ? s.RodID[selected] : "");
  ShowSelectedRodPosition(sim);
  SetCaption(sim, "frmPanel.lblGroupNum", std::to_string(static_cast<int>(s.RodGroup)));
  SetCaption(sim, "frmPanel.lblRange", std::to_string(static_cast<int>(s.IRMRange)));
  SetCaption(sim, "frmPanel.lblRecircSpeed", IntText(s.RecircPumpSpeed));
  SetCaption(sim, "frmPanel.lblCoreFlow", IntText(s.CoreFlow));
  SetCaption(sim, "frmPanel.lblLevelSetpoint", NumberText(s.LevelSetpoint));
  SetCaption(sim, "frmPanel.lblFeedPumps", std::to_string(static_cast<int>(s.FeedPumpsRunning)));
  SetCaption(sim, "frmPanel.lblLoadSet", NumberText(s.LoadSet));
  SetCaption(sim, "frmPanel.lblICName", s.ICName);
  // 10. The selected rod's button.
  if (rodValid) SetBackColor(sim, Indexed("frmRodSelect.Command1", selected - 1), kSelectedColor);
  // 11. Mode switch.
  SetBackColor(sim, "frmPanel.cmdShutdown", s.ModeSwitch == 1 ? kSelectedColor : kButtonFace);
  SetBackColor(sim, "frmPanel.cmdStartup", s.ModeSwitch == 2 ? kSelectedColor : kButtonFace);
  SetBackColor(sim, "frmPanel.cmdRun", s.ModeSwitch == 3 ? kSelectedColor : kButtonFace);
  // 12. ECCS button only for free running at 100 percent power.
  SetVisible(sim, "frmPanel.cmdECCS",
             s.ICNumber == 6 && s.ScramActive == 0 && s.LessonNumber != 7 && s.LessonNumber != 9);
  // 13. QUIT caption.
  SetCaption(sim, "frmPanel.cmdExitSim", s.ObjectiveNumber < 1 ? "EXIT SIMULATOR" : "EXIT OBJECTIVE");
  if (s.TutorialStep > 0) SetCaption(sim, "frmPanel.cmdExitSim", "EXIT TUTORIAL");
  // 14. Snapshot menu.
  SetVisible(sim, "frmPanel.mnuSaveIC", s.ObjectiveNumber < 1 && s.TutorialActive != 1);
  // 15. Tutorial pop-up.
  if (s.TutorialActive == 1) {
    s.HelpWindow = "UpperLeft";
    if (IsFirstStep(s.TutorialStep)) ShowWindow(sim, "frmPopTutorial");
    if (s.TutorialStep == 102) SetBackColor(sim, "frmPanel.cmdStartup", s.TickCount % 2 != 0 ? kWhite : kRed);
  }
  // 16. The page of the first step.
  ShowTutorialStep(sim);
}

// Hands an ended objective over to the score screen.
void HandOverToScore(Sim& sim) {
  LoadWindow(sim, "frmScore");
  LoadScoreScreen(sim);
  HideWindow(sim, "frmRodSelect");
  ShowWindow(sim, "frmScore");
  ShowWindow(sim, "frmBlank");
  HideWindow(sim, "frmPanel");
}

// Tick step 12: the end of an objective. True when the run has ended.
Task<bool> ObjectiveEnded(Sim& sim) {
  PlantState& s = sim.state;
  if (s.ObjectiveNumber == 0) co_return false;
  if (s.ScramActive != 0) {
    sim.run.objectiveEnding = true;
    s.CarriedScore = s.Score;
    ShowWindow(sim, "frmScramMessageCert");
    co_await WaitSeconds(sim, 5);
    HideWindow(sim, "frmScramMessageCert");
    HandOverToScore(sim);
    sim.endReason = "objective ended: scram";
    co_return true;
  }
  if (s.OutOfPhaseSynch == 1 || s.TurbineTripped == 1) {
    sim.run.objectiveEnding = true;
    s.CarriedScore = s.Score;
    ShowWindow(sim, "frmOutofPhaseMessageCert");
    co_await WaitSeconds(sim, 5);
    HideWindow(sim, "frmOutofPhaseMessageCert");
    s.CarriedScore = s.Score;
    HandOverToScore(sim);
    sim.endReason = "objective ended: turbine generator trip";
    co_return true;
  }
  if (s.Score <= 0) {
    sim.run.objectiveEnding = true;
    co_await WaitSeconds(sim, 3);
    ShowWindow(sim, "frmPointsZeroMessage");
    co_await WaitSeconds(sim, 5);
    HideWindow(sim, "frmPointsZeroMessage");
    s.CarriedScore = 0;
    HandOverToScore(sim);
    sim.endReason = "objective ended: all points lost";
    co_return true;
  }
  co_return false;
}

// Tick step 5: at most one point a tick. From objective 4 on, a level at the low water level alarm or
// at the high-high level trip costs a point too.
void ObjectivePenalty(Sim& sim) {
  const PlantState& s = sim.state;
  if (s.ObjectiveNumber <= 0) return;
  const double lowLevel = kPlant.protection.lowWaterLevel;
  const double highLevel = kPlant.protection.highHighWaterLevel;
  const bool penalised = (s.RodWithdrawalBlock == 1 && s.ScramActive != 1) ||
                         (s.RPVLevel <= lowLevel && s.ObjectiveNumber > 3) ||
                         (s.RPVLevel >= highLevel && s.ObjectiveNumber > 3) || s.InsertPastLimit == 1 ||
                         s.WithdrawPastLimit == 1;
  if (!penalised) return;
  Beep(sim);
  sim.state.Score = sim.state.Score - 1;
}

}  // namespace

std::span<const ModelStep, kTickModelCount> TickModels() {
  return kModels;
}

namespace {

// The driver. `resumeAt` empty: a new run; else a run restored from a checkpoint, whose next tick
// starts then.
Task<> DriveRun(Sim& sim, std::optional<double> resumeAt) {
  // The panel controls the tick writes besides the models.
  static const ControlId kECCS = ControlHandle("frmPanel.cmdECCS");
  static const ControlId kRecircSpeed = ControlHandle("frmPanel.lblRecircSpeed");
  static const ControlId kCoreFlow = ControlHandle("frmPanel.lblCoreFlow");
  static const ControlId kSpeedLoad = ControlHandle("frmPanel.lblSpeedLoad");
  static const ControlId kTimeFrame = ControlHandle("frmPanel.fraTime");
  static const ControlId kScore = ControlHandle("frmPanel.lblScore");
  static const ControlId kScoreFrame = ControlHandle("frmPanel.fraScore");
  static const ControlId kObjectiveButton = ControlHandle("frmPanel.cmdObjective");

  ActiveRun active(sim);
  PlantState& s = sim.state;
  ViewState& view = sim.view;
  if (resumeAt) {
    sim.atTickBoundary = true;
    co_await sim.scheduler.SleepUntil(*resumeAt);
    sim.atTickBoundary = false;
  } else {
    sim.endReason.clear();
    sim.run.objectiveEnding = false;
    StartOfRun(sim);
    // Let the user interface catch up before the first tick.
    co_await sim.scheduler.Yield();
  }

  for (;;) {
    if (sim.stopRequested && sim.stopRequested()) {
      sim.endReason = "tick limit";
      co_return;
    }
    // 1. One-tick increments.
    s.HeatupRate = 0;
    s.RodReactivityStep = 0;
    s.FlowReactivityStep = 0;
    // 2. No emergency cooling window after a scram.
    if (s.ScramActive == 1) view.SetVisible(kECCS, false);
    // 3. The command word.
    switch (CommandOf(s.PendingCommand)) {
      case TickCommand::End:
        sim.endReason = "End";
        co_return;
      case TickCommand::RodIn:
        co_await InsertSelectedRod(sim);
        break;
      case TickCommand::RodOut:
        co_await WithdrawSelectedRod(sim);
        break;
      case TickCommand::CoreFlowInc:
        IncreaseCoreFlow(sim);
        break;
      case TickCommand::CoreFlowDec:
        DecreaseCoreFlow(sim);
        break;
      case TickCommand::None:
        break;
    }
    // 4. The models in their fixed order.
    RunModels(sim);
    // 5. Objective penalty.
    ObjectivePenalty(sim);
    // 6. Recirculation pumps tripped on a very low level.
    if (s.SensedRPVLevel < kPlant.protection.lowLevelHighPressureInjection)
      view.SetCaption(kRecircSpeed, "0");
    // 7. Minimum core-flow line, 8. its indication.
    MinimumCoreFlowLine(sim);
    view.SetNumberCaption(kCoreFlow, NumberFormat::Number, s.CoreFlow);
    // 9. Generator output while on line.
    if (s.GeneratorBreakerClosed == 1) view.SetNumberCaption(kSpeedLoad, NumberFormat::Int, s.GeneratorLoad);
    // 10. Tick counter (saturates at 32767: the clock then stands still and the run goes on).
    s.TickCount = s.TickCount + 1;
    // 11. Time and score.
    const bool objective = s.ObjectiveNumber != 0;
    if (objective) {
      view.SetCaption(kTimeFrame, "TIME IN OBJECTIVE");
      view.SetNumberCaption(kScore, NumberFormat::Number, s.Score);
      FormatObjectiveClock(sim);
    } else {
      view.SetCaption(kTimeFrame, "TIME");
    }
    ShowClock(sim);
    view.SetVisible(kScore, objective);
    view.SetVisible(kScoreFrame, objective);
    view.SetVisible(kObjectiveButton, objective);
    // 12. End of an objective.
    if (objective && co_await ObjectiveEnded(sim)) co_return;
    // 13. Turbine coast-down to the turning gear.
    if (s.TurbineTripped == 1 && s.TurbineSpeed > kPlant.turbine.turningGearSpeed) {
      s.TurbineSpeed =
          std::max(kPlant.turbine.turningGearSpeed, s.TurbineSpeed - kPlant.turbine.coastDownRate);
      view.SetNumberCaption(kSpeedLoad, NumberFormat::Int, s.TurbineSpeed);
    }
    // 14. Tutorial highlighting.
    if (s.TutorialActive != 0) Flasher(sim);
    // 15. Lowest free snapshot slot.
    UpdateFreeICSlot(sim);
    // 16. The user interface runs for the rest of the second.
    ++sim.ticksCompleted;
    sim.atTickBoundary = true;
    sim.tickCompleted.Notify();
    co_await sim.scheduler.Sleep(1.0);
    sim.atTickBoundary = false;
  }
}

}  // namespace

Task<> RunSimulation(Sim& sim) {
  return DriveRun(sim, std::nullopt);
}

Task<> ResumeSimulation(Sim& sim, double nextTickAt) {
  return DriveRun(sim, nextTickAt);
}

}  // namespace oxa
