// Control panel handlers of the reactor controls: rod IN/OUT and ROD SELECT, SRM detector OUT/IN, IRM
// range UP/DOWN, recirculation RAISE/LOWER, level set point RAISE/LOWER and feed pumps START/STOP.
//
// Rod motion and core-flow steps are posted as command words that the next tick executes; the other
// buttons act on the state and the panel at once. Refused presses do nothing and say nothing, except
// the recirculation interlock, which beeps and posts an alarm line.
//
// Units: level set point in inches (kept within 159..221); core flow in percent; power in percent;
// pressure in psig; window geometry in twips.
// Reads: ObjectiveNumber, LessonNumber, TutorialStep, IRMRange, CoreFlow, ReactorPower, LevelSetpoint,
// FeedPumpsRunning, ScramActive, RPVPressure.
// Writes: PendingCommand, RodSelectOpened, RecircRaisePressed, LevelSetpoint, LevelSetLowerPressed,
// FeedPumpsRunning, HelpTopic, HelpWindow; lblLevelSetpoint, lblFeedPumps, the alarm list and the
// tutorial pop-up's position.
#include <string>

#include "core/actions.h"
#include "core/alarms.h"
#include "core/format.h"
#include "core/help_topics.h"
#include "core/plant_parameters.h"
#include "core/sim.h"
#include "physics/instruments.h"
#include "physics/recirc.h"
#include "physics/rod_select.h"

namespace oxa {

namespace {

// Right-click help: `topic` in the help window type "MainNoShow", only while no objective runs.
void ShowControlHelp(Sim& sim, const char* topic) {
  if (sim.state.ObjectiveNumber != 0) return;
  sim.state.HelpWindow = "MainNoShow";
  sim.state.HelpTopic = topic;
  ShowHelpTopic(sim);
}

// Adds `delta` to a number, keeping a whole number whole.
Number Add(Number value, int delta) {
  if (value.IsWhole()) return Number(static_cast<int>(value.Value()) + delta);
  return Number(value.Value() + delta);
}

// Rod IN and OUT: a press starts continuous motion (or opens help on the right button outside an
// objective); the Click after the release posts the single-notch command, which ends the motion after
// the move in progress.
void RegisterRodButton(ActionRegistry& registry, const char* control, const char* continuous,
                       const char* single, const char* helpTopic) {
  ControlActions& actions = registry[control];
  actions.mouseDown = [continuous, helpTopic](Sim& sim, MouseButton button) {
    if (button != MouseButton::Right || sim.state.ObjectiveNumber != 0) {
      PostCommand(sim, continuous);
    } else {
      ShowControlHelp(sim, helpTopic);
    }
  };
  actions.click = [single](Sim& sim) { PostCommand(sim, single); };
}

// ROD SELECT: the pop-up of lessons 3 to 5 moves beside the IRM frame, then the selection window opens.
void OpenRodSelect(Sim& sim) {
  PlantState& s = sim.state;
  s.RodSelectOpened = 1;
  const Control& panel = Ctl(sim, "frmPanel");
  const Control& irm = Ctl(sim, "frmPanel.fraIRM");
  Control& popUp = Ctl(sim, "frmPopTutorial");
  if (s.LessonNumber == 3 || s.LessonNumber == 4) {
    popUp.left = panel.left + irm.left + 250;
    popUp.top = panel.top + irm.top - 150;
  } else if (s.LessonNumber == 5) {
    popUp.left = panel.left + irm.left + 400;
    popUp.top = panel.top + irm.top - 50;
  }
  ShowWindow(sim, "frmRodSelect");
  ActivateRodSelect(sim);
}

// IRM UP, held by the tutorial on the pages that ask the trainee to stay on range 1 or 2.
void RaiseIRMRange(Sim& sim) {
  const PlantState& s = sim.state;
  const int step = s.TutorialStep;
  if ((step == 133 || step == 134 || step == 135) && s.IRMRange == 1) return;
  if (step == 137 && s.IRMRange == 2) return;
  IRMRangeUp(sim);
}

// Recirculation RAISE: one flow step at the next tick, refused at the high speed limit and interlocked
// below 20 percent power.
void RaiseRecircFlow(Sim& sim) {
  PlantState& s = sim.state;
  if (s.CoreFlow >= kRecircHighSpeedFlow) return;
  s.RecircRaisePressed = 1;
  if (s.ReactorPower < kRecircRaiseMinimumPower) {
    Beep(sim);
    PostAlarmLine(sim, "RECIRC MODE LOW FEED FLOW INTERLOCK   ");
    return;
  }
  PostCommand(sim, "CoreFlowInc");
}

// Recirculation LOWER: one flow step at the next tick, refused at 40 percent flow or less.
void LowerRecircFlow(Sim& sim) {
  PlantState& s = sim.state;
  if (s.CoreFlow <= kRecircLowerMinimumFlow) return;
  s.RecircRaisePressed = 0;
  PostCommand(sim, "CoreFlowDec");
}

// Level set point RAISE and LOWER, one inch a press: the set point stays within 159..221 inches.
void RaiseLevelSetpoint(Sim& sim) {
  PlantState& s = sim.state;
  if (s.LevelSetpoint > kPlant.feedwater.levelSetpointRaiseLimit) return;
  sim.host.CloseHelp();
  s.LevelSetpoint = Add(s.LevelSetpoint, +1);
  SetCaption(sim, "frmPanel.lblLevelSetpoint", NumberText(s.LevelSetpoint));
}

void LowerLevelSetpoint(Sim& sim) {
  PlantState& s = sim.state;
  if (s.LevelSetpoint < kPlant.feedwater.levelSetpointLowerLimit) return;
  s.LevelSetLowerPressed = 1;
  s.LevelSetpoint = Add(s.LevelSetpoint, -1);
  SetCaption(sim, "frmPanel.lblLevelSetpoint", NumberText(s.LevelSetpoint));
}

// Feed pump START: refused during the feed pump trip demonstration, with both pumps running, while
// scrammed, or below 300 psig.
void StartFeedPump(Sim& sim) {
  PlantState& s = sim.state;
  const bool pumpTripDemo = s.TutorialStep == 611 || s.TutorialStep == 612;
  if (pumpTripDemo || s.FeedPumpsRunning >= 2 || s.ScramActive == 1 ||
      s.RPVPressure < kPlant.feedwater.feedPumpStartMinPressure)
    return;
  s.FeedPumpsRunning = s.FeedPumpsRunning + 1;
  SetCaption(sim, "frmPanel.lblFeedPumps", std::to_string(static_cast<int>(s.FeedPumpsRunning)));
}

// Feed pump STOP: refused with no pump running, and the demonstration keeps its last pump.
void StopFeedPump(Sim& sim) {
  PlantState& s = sim.state;
  const bool pumpTripDemo = s.TutorialStep == 611 || s.TutorialStep == 612;
  if (s.FeedPumpsRunning <= 0 || (pumpTripDemo && s.FeedPumpsRunning == 1)) return;
  s.FeedPumpsRunning = s.FeedPumpsRunning - 1;
  SetCaption(sim, "frmPanel.lblFeedPumps", std::to_string(static_cast<int>(s.FeedPumpsRunning)));
}

// Right-click help of the rod IN and OUT buttons, which start continuous motion on any other press.
constexpr const char* kRodInTopic = "Button Rod In.htm";
constexpr const char* kRodOutTopic = "Button Rod Out.htm";

// Right-click help of the other reactor buttons.
struct HelpPage {
  const char* control;
  const char* topic;
};
constexpr HelpPage kHelpPages[] = {
    {"frmPanel.cmdSelect", "Button Rod Select.htm"},
    {"frmPanel.cmdSRMWithdraw", "Button SRM Detector Control.htm"},
    {"frmPanel.cmdSRMInsert", "Button SRM Detector Control.htm"},
    {"frmPanel.cmdIRMRaise", "Button Range Switch.htm"},
    {"frmPanel.cmdIRMLower", "Button Range Switch.htm"},
    {"frmPanel.cmdRecircSpeedInc", "Button Recirc Speed Control.htm"},
    {"frmPanel.cmdRecircSpeedDec", "Button Recirc Speed Control.htm"},
    {"frmPanel.cmdLevelSetRaise", "Button Level Control.htm"},
    {"frmPanel.cmdLevelSetLower", "Button Level Control.htm"},
    {"frmPanel.cmdStartFP", "Button Feed Pump Control.htm"},
    {"frmPanel.cmdStopFP", "Button Feed Pump Control.htm"},
};

}  // namespace

std::vector<std::string> ReactorPanelHelpTopics() {
  std::vector<std::string> topics{kRodInTopic, kRodOutTopic};
  for (const HelpPage& page : kHelpPages) topics.emplace_back(page.topic);
  return topics;
}

void RegisterReactorPanelActions(ActionRegistry& registry) {
  // Rod control.
  RegisterRodButton(registry, "frmPanel.cmdRodIn", "ContinuousIn", "RodIn", kRodInTopic);
  RegisterRodButton(registry, "frmPanel.cmdRodOut", "ContinuousOut", "RodOut", kRodOutTopic);
  registry["frmPanel.cmdSelect"].click = OpenRodSelect;

  // SRM detector and IRM range.
  registry["frmPanel.cmdSRMWithdraw"].click = SRMDetectorWithdraw;
  registry["frmPanel.cmdSRMInsert"].click = SRMDetectorInsert;
  registry["frmPanel.cmdIRMRaise"].click = RaiseIRMRange;
  registry["frmPanel.cmdIRMLower"].click = IRMRangeDown;

  // Recirculation, level set point and feed pumps.
  registry["frmPanel.cmdRecircSpeedInc"].click = RaiseRecircFlow;
  registry["frmPanel.cmdRecircSpeedDec"].click = LowerRecircFlow;
  registry["frmPanel.cmdLevelSetRaise"].click = RaiseLevelSetpoint;
  registry["frmPanel.cmdLevelSetLower"].click = LowerLevelSetpoint;
  registry["frmPanel.cmdStartFP"].click = StartFeedPump;
  registry["frmPanel.cmdStopFP"].click = StopFeedPump;

  // Right-click help of the other buttons, unless the panel's own table already supplies it.
  for (const HelpPage& page : kHelpPages) {
    ControlActions& actions = registry[page.control];
    if (actions.mouseDown) continue;
    const char* topic = page.topic;
    actions.mouseDown = [topic](Sim& sim, MouseButton button) {
      if (button == MouseButton::Right) ShowControlHelp(sim, topic);
    };
  }
}

}  // namespace oxa
