// Emergency core cooling.
//
// Models: the four injection systems (HPCI, RCIC, LPCI, core spray) as the emergency cooling window shows
// them: each flow ramps up by a base step plus a random 1..6 per tick once its start delay has passed
// (and, for the low-pressure systems, once the vessel pressure is below the permissive), the LPCI and
// core spray injection valve lamps with their permissive lines, and the automatic MSIV closure. The
// window's own logic: opening it fresh from the panel, CLOSE PANEL and the three accident buttons.
//
// Units: flows in gpm (indications; the vessel model adds the injection itself), pressure in psig,
// level in inches, delays in ticks counted from ECCSInitiationTime. Window geometry in twips.
//
// Reads: the initiation flags and ECCSInitiationTime set by the protection logic, RPVPressure (the flow
// permissives), the pressure and level instruments (the valve permissives and the MSIV closure;
// physics/sensors.h), ModeSwitch, TickCount. Writes: the four flows, MSIVClosed, the valve lamps and flow
// labels, alarms 98 and 99; from the window: AccidentType, DrywellHighPressure, FeedPumpsRunning.
//
// Invariants: a flow is 0 while its system is not initiated and never decreases while it is; it stops
// rising once it is no longer below its limit (it may pass the limit by at most one step); the
// permissive lines are posted at most once per run.
#include "plant/eccs.h"

#include <cmath>
#include <string_view>

#include "core/actions.h"
#include "core/alarms.h"
#include "core/format.h"
#include "core/plant_parameters.h"
#include "physics/sensors.h"
#include "plant/turbine.h"

namespace oxa {

namespace {

// The window is sized against a nominal 1024 x 768 pixel screen at 15 twips per pixel.
constexpr double kTwipsPerPixel = 15;
constexpr double kScreenWidthTwips = 1024 * kTwipsPerPixel;
constexpr double kScreenHeightTwips = 768 * kTwipsPerPixel;

constexpr int kRun = 3;
constexpr double kLowPressureIsolationPsig = kPlant.protection.lowSteamLinePressure;
constexpr double kLowLowLevelInches = kPlant.protection.lowLowWaterLevel;

struct InjectionSystem {
  Int16 PlantState::*flag;
  Number PlantState::*flow;
  ControlId flowLabel;
  const PlantParameters::ECCS::Injection& parameters;
};

// clang-format off
const InjectionSystem kSystems[] = {
    {&PlantState::HPCIRunning,        &PlantState::HPCIFlow,      ControlHandle("frmECCS.lblHPCIFlow"), kPlant.eccs.hpci},
    {&PlantState::RCICRunning,        &PlantState::RCICFlow,      ControlHandle("frmECCS.lblRCICFlow"), kPlant.eccs.rcic},
    {&PlantState::LPCIInitiated,      &PlantState::LPCIFlow,      ControlHandle("frmECCS.lblLPCIFlow"), kPlant.eccs.lpci},
    {&PlantState::CoreSprayInitiated, &PlantState::CoreSprayFlow, ControlHandle("frmECCS.lblCSSFlow"),  kPlant.eccs.coreSpray},
};
// clang-format on

const char* const kAccidentButtons[] = {"frmECCS.cmdSmallBreak", "frmECCS.cmdSORV", "frmECCS.cmdDBA"};

// The valve lamps of the window and the MSIV buttons of the panel.
const ControlId kLPCIOpen = ControlHandle("frmECCS.lblLPCIOpen");
const ControlId kLPCIClosed = ControlHandle("frmECCS.lblLPCIClosed");
const ControlId kCSSOpen = ControlHandle("frmECCS.lblCSSOpen");
const ControlId kCSSClosed = ControlHandle("frmECCS.lblCSSClosed");
const ControlId kMSIVOpen = ControlHandle("frmPanel.cmdMSIVOpen");
const ControlId kMSIVClose = ControlHandle("frmPanel.cmdMSIVClose");

// An injection valve's two lamps: OPEN lights (and the permissive posts) one tick after the initiation
// once the pressure is low enough; CLOSED goes out when the valve has finished its stroke.
void ValveLamps(Sim& sim, bool initiated, double permissivePsig, int strokeTicks, ControlId openLamp,
                ControlId closedLamp, int alarm, const char* permissiveLine) {
  const PlantState& s = sim.state;
  const bool permitted = initiated && s.SensedRPVPressure < permissivePsig;
  if (permitted && s.TickCount > s.ECCSInitiationTime + 1) {
    sim.view.SetBackColor(openLamp, kSelectedColor);
    RaiseAlarm(sim, alarm, permissiveLine);
  } else {
    sim.view.SetBackColor(openLamp, kButtonFace);
  }
  const bool stroked = permitted && s.TickCount > s.ECCSInitiationTime + 1 + strokeTicks;
  sim.view.SetBackColor(closedLamp, stroked ? kButtonFace : kSelectedColor);
}

// Size and place of the window: 53 by 38 percent of the screen, its left edge at the turbine generator
// frame of the panel, its top 3 percent of the panel's height below that frame's top. A panel whose
// height the view does not know is taken as maximised (the screen height).
void PlaceWindow(Sim& sim) {
  const Control& panel = Ctl(sim, "frmPanel");
  const Control& frame = Ctl(sim, "frmPanel.fraGovControl");
  const double panelHeight = panel.height > 0 ? panel.height : kScreenHeightTwips;
  Control& window = Ctl(sim, "frmECCS");
  window.width = 0.53 * kScreenWidthTwips;
  window.height = 0.38 * kScreenHeightTwips;
  window.left = panel.left + frame.left;
  window.top = panel.top + frame.top + 0.03 * panelHeight;
}

// The window's Load: status in standby, accident buttons available, placed over the panel.
void LoadECCSWindow(Sim& sim) {
  for (const char* label :
       {"frmECCS.lblLPCIStatus", "frmECCS.lblCSSStatus", "frmECCS.lblHPCIStatus", "frmECCS.lblRCICStatus"}) {
    SetCaption(sim, label, "STDBY");
  }
  for (const char* button : kAccidentButtons) Ctl(sim, button).enabled = true;
  SetBackColor(sim, "frmECCS.cmdSmallBreak", kButtonFace);
  PlaceWindow(sim);
}

// Steps common to the three accident buttons. False when the accident cannot start.
bool PressAccidentButton(Sim& sim, const char* pressed) {
  // 1. From now on the window stays open.
  SetVisible(sim, "frmECCS.cmdExit", false);
  // 2. No accident on a scrammed plant.
  if (sim.state.ScramActive == 1) return false;
  // 3. The pressed button turns white, the other two are disabled.
  SetBackColor(sim, pressed, kWhite);
  for (const char* button : kAccidentButtons) {
    if (std::string_view(button) != pressed) Ctl(sim, button).enabled = false;
  }
  return true;
}

// The breaks start one second after the click: drywell pressure rises and the feed pumps trip.
Task<> StartBreak(Sim& sim, int accidentType) {
  co_await WaitSeconds(sim, 1);
  if (sim.state.PendingCommand == "End") co_return;  // the run left during the second
  sim.state.AccidentType = accidentType;
  sim.state.DrywellHighPressure = 1;
  sim.state.FeedPumpsRunning = 0;
}

}  // namespace

void UpdateEmergencyCooling(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Fresh random numbers; the instruments as they read now.
  ReseedFromClock(sim);
  SenseInstruments(s);

  // 2. Flows: ramp after the start delay and below the pressure permissive; 0 while not initiated.
  for (const InjectionSystem& system : kSystems) {
    Number& flow = s.*system.flow;
    if (s.*system.flag == 1) {
      const PlantParameters::ECCS::Injection& p = system.parameters;
      const bool delayed = s.TickCount > s.ECCSInitiationTime + p.startDelay;
      const bool permitted = p.permissive == 0 || s.RPVPressure < p.permissive;
      if (delayed && permitted && flow < p.limit) {
        const int randomStep = static_cast<int>(std::floor(6 * sim.rng.Next() + 1));
        flow = static_cast<int>(flow.Value()) + p.baseStep + randomStep;
      }
    } else {
      flow = 0;
    }
    sim.view.SetNumberCaption(system.flowLabel, NumberFormat::Int, flow);
  }

  // 3, 4. Injection valve lamps and permissives: LPCI strokes in 10 ticks, core spray in 11.
  ValveLamps(sim, s.LPCIInitiated == 1, kPlant.eccs.lpciValvePermissive, kPlant.eccs.lpciValveStroke,
             kLPCIOpen, kLPCIClosed, 98, "LPCI INJ VALVE OPEN PERMISSIVE    ");
  ValveLamps(sim, s.CoreSprayInitiated == 1, kPlant.eccs.coreSprayValvePermissive,
             kPlant.eccs.coreSprayValveStroke, kCSSOpen, kCSSClosed, 99, "CSS INJ VALVE OPEN PERMISSIVE    ");

  // 5. MSIV automatic closure on low-low level, or on low steam line pressure in RUN.
  const bool lowLowLevel = s.SensedRPVLevel < kLowLowLevelInches;
  const bool lowSteamPressure = s.SensedRPVPressure <= kLowPressureIsolationPsig && s.ModeSwitch == kRun;
  if (lowLowLevel || (lowSteamPressure && s.MSIVClosed == 0 && s.TickCount > s.ECCSInitiationTime + 1)) {
    sim.view.SetBackColor(kMSIVClose, kSelectedColor);
    s.MSIVClosed = 1;
  }
  // 6. The OPEN button goes out once the valves are closed.
  if (lowLowLevel || (lowSteamPressure && s.MSIVClosed == 1 && s.TickCount > s.ECCSInitiationTime + 3)) {
    sim.view.SetBackColor(kMSIVOpen, kButtonFace);
  }
}

void OpenECCSFromPanel(Sim& sim) {
  PlantState& s = sim.state;
  // 1. Help windows close.
  sim.host.CloseHelp();
  // 2. Every system back to standby, no accident.
  s.HPCIRunning = 0;
  s.RCICRunning = 0;
  s.LPCIInitiated = 0;
  s.CoreSprayInitiated = 0;
  s.HPCIFlow = 0;
  s.RCICFlow = 0;
  s.LPCIFlow = 0;
  s.CoreSprayFlow = 0;
  s.HPCIRCICLockout = 0;
  s.ECCSPanelOpened = 1;
  s.AccidentType = 0;
  s.DrywellHighPressure = 0;
  // 3. The window, fresh from its design, shown over the panel.
  LoadWindow(sim, "frmECCS");
  UnloadWindow(sim, "frmECCS");
  LoadWindow(sim, "frmECCS");
  LoadECCSWindow(sim);
  ShowWindow(sim, "frmECCS");
  // 4. No second opening while it is open.
  SetVisible(sim, "frmPanel.cmdECCS", false);
}

void RegisterECCSActions(ActionRegistry& registry) {
  registry["frmPanel.cmdECCS"].click = [](Sim& sim) { OpenECCSFromPanel(sim); };
  // CLOSE PANEL.
  registry["frmECCS.cmdExit"].click = [](Sim& sim) {
    UnloadWindow(sim, "frmECCS");
    SetVisible(sim, "frmPanel.cmdECCS", true);
  };
  // STUCK OPEN RELIEF VALVE: only from on line; the generator trips and the relief valve sticks open.
  registry["frmECCS.cmdSORV"].click = [](Sim& sim) {
    if (!PressAccidentButton(sim, "frmECCS.cmdSORV")) return;
    if (sim.state.GeneratorBreakerClosed != 1) return;
    TripTurbineGenerator(sim);
    sim.state.AccidentType = 3;
    sim.state.FeedPumpsRunning = 0;
  };
  registry["frmECCS.cmdSmallBreak"].click = [](Sim& sim) {
    if (PressAccidentButton(sim, "frmECCS.cmdSmallBreak")) sim.scheduler.Spawn(StartBreak(sim, 1));
  };
  registry["frmECCS.cmdDBA"].click = [](Sim& sim) {
    if (PressAccidentButton(sim, "frmECCS.cmdDBA")) sim.scheduler.Spawn(StartBreak(sim, 2));
  };
}

}  // namespace oxa
