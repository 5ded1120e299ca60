// Control panel handlers: the reactor mode switch, MANUAL SCRAM, the MSIV buttons and QUIT.
//
// The mode switch and MANUAL SCRAM act on the plant at once; STARTUP, SHUTDOWN and MANUAL SCRAM run the
// protection evaluation immediately, between two ticks, so a scram takes effect without waiting for the
// next tick. The MSIV buttons stroke the valves over 0.2 s and 2 s pauses (activities of their own, so
// other clicks run meanwhile); closing them with the turbine at speed or on line trips the turbine.
//
// Reads and writes: ModeSwitch, ManualScram, MSIVClosed, MSIVTurbineTrip, MSIVOpenPressed,
// MSIVClosePressed, the turbine's run-up and breaker request values, and the panel's selector colours.
#include "plant/panel.h"

#include "core/actions.h"
#include "core/format.h"
#include "core/sim.h"
#include "plant/protection.h"
#include "plant/turbine.h"

namespace oxa {

namespace {

constexpr int kShutdown = 1;
constexpr int kStartup = 2;
constexpr int kRun = 3;

// Lights the button of mode `mode` and returns the other two to the face colour.
void ShowMode(Sim& sim, int mode) {
  SetBackColor(sim, "frmPanel.cmdShutdown", mode == kShutdown ? kSelectedColor : kButtonFace);
  SetBackColor(sim, "frmPanel.cmdStartup", mode == kStartup ? kSelectedColor : kButtonFace);
  SetBackColor(sim, "frmPanel.cmdRun", mode == kRun ? kSelectedColor : kButtonFace);
}

void SelectMode(Sim& sim, int mode) {
  sim.state.ModeSwitch = mode;
  ShowMode(sim, mode);
  // RUN waits for the next tick; STARTUP and SHUTDOWN are evaluated at once (SHUTDOWN scrams).
  if (mode != kRun) UpdateProtectionAndAlarms(sim);
}

// OPEN: the valves stroke open over 2.2 s.
Task<> OpenMSIVs(Sim& sim) {
  PlantState& s = sim.state;
  if (s.MSIVClosed != 1) co_return;
  s.MSIVOpenPressed = 1;
  co_await WaitSeconds(sim, 0.2);
  SetBackColor(sim, "frmPanel.cmdMSIVOpen", kSelectedColor);
  co_await WaitSeconds(sim, 2);
  SetBackColor(sim, "frmPanel.cmdMSIVClose", kButtonFace);
  s.MSIVClosed = 0;
}

// The closing stroke: after 0.2 s the valves are closed and CLOSE lights.
Task<> CloseValves(Sim& sim) {
  co_await WaitSeconds(sim, 0.2);
  sim.state.MSIVClosed = 1;
  SetBackColor(sim, "frmPanel.cmdMSIVClose", kSelectedColor);
}

// After the stroke the OPEN lamp goes out.
Task<> OpenLampOut(Sim& sim) {
  co_await WaitSeconds(sim, 2);
  SetBackColor(sim, "frmPanel.cmdMSIVOpen", kButtonFace);
}

// The run-up is abandoned and the speed shown as it stands.
void StopRunup(Sim& sim) {
  sim.state.TurbineTargetSpeed = 0;
  sim.state.RunupRate = 0;
  SetCaption(sim, "frmPanel.lblSpeedLoad", IntText(sim.state.TurbineSpeed));
}

// CLOSE: the cases are tried in order; the state they test is the state at the click.
Task<> CloseMSIVs(Sim& sim) {
  PlantState& s = sim.state;
  const bool scrammed = s.ScramActive == 1;
  const double speed = s.TurbineSpeed;
  const bool turningOffSpeed = speed > 3 && speed != 900 && speed != 1800;
  const bool breakerOpen = s.GeneratorBreakerClosed != 1;

  // 1. Already closed.
  if (s.MSIVClosed == 1) co_return;
  // 2. Refused during a run-up or coast-down in STARTUP with the reactor at power.
  if (!scrammed && turningOffSpeed && breakerOpen && s.ModeSwitch == kStartup) co_return;
  // 3. Scrammed or shut down, turbine rolling off line: just close.
  if ((scrammed || s.ModeSwitch == kShutdown) && turningOffSpeed && breakerOpen) {
    co_await CloseValves(sim);
    co_await OpenLampOut(sim);
    co_return;
  }
  // 4. At 900 rpm or on line: the turbine trips with the valves.
  if (speed == 900 || !breakerOpen) {
    s.MSIVTurbineTrip = -1;
    co_await CloseValves(sim);
    TripTurbineGenerator(sim);
    co_await OpenLampOut(sim);
    StopRunup(sim);
    co_return;
  }
  // 5. Any other speed but 1800 rpm: close and evaluate the protection at once (in RUN: the MSIV
  // closure scram).
  if (speed != 1800) {
    s.MSIVClosePressed = 1;
    co_await CloseValves(sim);
    co_await OpenLampOut(sim);
    UpdateProtectionAndAlarms(sim);
    co_return;
  }
  // 6. 1800 rpm off line, synchronising: the loop attempts the breaker closure at its next step, at the
  // synchroscope's position of that moment.
  s.MSIVTurbineTrip = -1;
  co_await CloseValves(sim);
  StopRunup(sim);
  s.BreakerCommand = "CloseBreaker";
  SetCaption(sim, "frmPanel.lblBypassPos", "0");
  co_await OpenLampOut(sim);
}

}  // namespace

void LeaveRun(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Help windows.
  sim.host.CloseHelp();
  // 2. The run ends at its next tick; its windows close.
  HideWindow(sim, "frmPopTutorial");
  PostCommand(sim, "End");
  HideWindow(sim, "frmRodSelect");
  for (const char* window : {"frmECCS", "frmPopSnapIC", "frmPopObjective", "frmRodPattern"}) {
    UnloadWindow(sim, window);
  }
  // A save waiting for its description gives up with the window.
  sim.snapWindowClosed.Set();
  // 3. A tutorial ends.
  if (s.TutorialActive == 1) {
    s.TutorialActive = 0;
    s.TutorialStep = 0;
  }
  // 4. The next window.
  if (s.ObjectiveNumber != 0) {
    s.CarriedScore = s.Score;
    LoadWindow(sim, "frmScore");
    sim.hooks.loadScoreScreen(sim);
    ShowWindow(sim, "frmScore");
    ShowWindow(sim, "frmBlank");
    HideWindow(sim, "frmRodSelect");
  } else if (s.LessonNumber == 7) {
    for (const char* button : {"frmECCS.cmdSmallBreak", "frmECCS.cmdSORV", "frmECCS.cmdDBA"}) {
      Ctl(sim, button).enabled = true;
    }
    s.LessonNumber = 0;
    ShowWindow(sim, "frmBlank");
    ShowWindow(sim, "frmAccidents");
  } else if (s.LessonNumber > 0) {
    s.TutorialStep = 0;
    ShowWindow(sim, "frmBlank");
    ShowWindow(sim, "frmTutorial");
  } else {
    ShowWindow(sim, "frmBlank");
    ShowWindow(sim, "frmInit");
  }
  // 5. The panel.
  HideWindow(sim, "frmPanel");
}

void RegisterPanelActions(ActionRegistry& registry) {
  registry["frmPanel.cmdExitSim"].click = [](Sim& sim) { LeaveRun(sim); };
  // Reactor mode switch.
  registry["frmPanel.cmdRun"].click = [](Sim& sim) { SelectMode(sim, kRun); };
  registry["frmPanel.cmdStartup"].click = [](Sim& sim) { SelectMode(sim, kStartup); };
  registry["frmPanel.cmdShutdown"].click = [](Sim& sim) { SelectMode(sim, kShutdown); };
  // MANUAL SCRAM, effective at once.
  registry["frmPanel.cmdManualScram"].click = [](Sim& sim) {
    sim.host.CloseHelp();
    sim.state.ManualScram = 1;
    UpdateProtectionAndAlarms(sim);
  };
  // MSIVs.
  registry["frmPanel.cmdMSIVOpen"].click = [](Sim& sim) { sim.scheduler.Spawn(OpenMSIVs(sim)); };
  registry["frmPanel.cmdMSIVClose"].click = [](Sim& sim) { sim.scheduler.Spawn(CloseMSIVs(sim)); };
}

}  // namespace oxa
