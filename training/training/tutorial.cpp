// The tutorial engine: page tables, the per-tick conditions, and the pop-up's NEXT, BACK and MORE INFO.
//
// Reads the plant state that the steps test (rod positions, power, IRM, vessel, turbine, flow, feed
// pumps, accidents) and writes TutorialStep, TutorialActive, RodSelectOpened, ManualScram, the pop-up's
// place, buttons and page, and HelpTopic/HelpWindow for MORE INFO.
#include "training/tutorial.h"

#include <cmath>
#include <string_view>

#include "core/actions.h"
#include "core/help_topics.h"
#include "core/initial_conditions.h"
#include "core/readouts.h"
#include "core/rich_text.h"
#include "physics/rod_select.h"

namespace oxa {

namespace {

constexpr const char* kPopUp = "frmPopTutorial";
constexpr const char* kPage = "frmPopTutorial.rtbTutorial";

// The buttons a page shows.
enum Buttons : unsigned { kNone = 0, kNext = 1, kBack = 2, kMore = 4 };

// A row of a page table: the steps first..last show these buttons.
struct PageRow {
  int first;
  int last;
  unsigned buttons;
};

// Family 1, REACTOR CRITICALITY.
constexpr PageRow kCriticality[] = {
    {101, 101, kNext | kMore},
    {102, 108, kNext | kBack | kMore},
    {109, 110, kNext | kBack},
    {111, 111, kBack | kMore},
    {112, 112, kNext},
    {113, 114, kNext | kBack},
    {115, 115, kBack},
    {116, 116, kNext},
    {117, 117, kNext | kBack | kMore},
    {118, 118, kNone},
    {119, 119, kNext | kMore},
    {120, 121, kNone},
    {122, 122, kNext},
    {123, 123, kBack},
    {124, 124, kNext},
    {125, 126, kNext | kBack},
    {127, 127, kNone},
    {128, 128, kNext},
    {129, 129, kNext | kMore},
    {130, 131, kNone},
    {132, 132, kNext | kMore},
    {133, 139, kNone},
};
// Family 2, REACTOR HEATUP.
constexpr PageRow kHeatup[] = {
    {201, 201, kNext}, {202, 205, kNext | kBack | kMore},
    {206, 207, kMore}, {208, 211, kNone},
    {212, 212, kMore}, {213, 215, kNone},
};
// Family 3, TURBINE STARTUP. 777 is handled apart: it ends the lesson.
constexpr PageRow kTurbine[] = {
    {301, 301, kNext},
    {302, 302, kNext | kBack},
    {303, 304, kNext | kBack | kMore},
    {305, 305, kNext | kBack},
    {306, 307, kNext | kBack | kMore},
    {308, 309, kNone},
    {310, 310, kNext},
    {311, 311, kNext | kBack | kMore},
    {312, 314, kNone},
    {315, 315, kNext},
    {316, 316, kMore},
    {317, 317, kNext | kMore},
    {318, 319, kMore},
    {320, 320, kNext | kMore},
    {321, 323, kNone},
    {324, 324, kNext},
    {325, 326, kNone},
};
// Family 4, RAISING CORE FLOW.
constexpr PageRow kCoreFlow[] = {
    {401, 401, kNext},
    {402, 402, kNext | kBack},
    {403, 405, kNext | kBack | kMore},
    {406, 406, kNext | kBack},
    {407, 408, kNext | kBack | kMore},
    {409, 409, kBack},
    {410, 412, kNone},
    {413, 413, kNext},
    {414, 414, kNone},
};
// Family 5, 100 PERCENT POWER.
constexpr PageRow kFullPower[] = {
    {501, 501, kNext}, {502, 503, kNext | kBack | kMore},
    {504, 504, kMore}, {505, 505, kNone},
    {506, 506, kMore}, {507, 507, kNone},
    {508, 508, kNext}, {509, 511, kNone},
};
// The demonstrations: a set-up page (odd code) and a result page each; never NEXT or BACK.
constexpr PageRow kTransients[] = {
    {603, 613, kMore},
    {614, 614, kNone},
    {615, 616, kMore},
    {619, 624, kMore},
};
// The introduction.
constexpr PageRow kIntroduction[] = {
    {901, 901, kNext},         {902, 902, kNext | kBack}, {903, 903, kNext | kBack | kMore},
    {904, 905, kNext | kBack}, {906, 906, kBack},
};

// First steps that start beside a panel frame: Left = panel + frame + dx x screen width, Top = panel +
// frame + k x screen height.
struct PopUpPlace {
  int step;
  const char* frame;
  double dxShare;
  double k;
};
constexpr PopUpPlace kPlaces[] = {
    {101, "frmPanel.fraGovControl", 0, 0.03},     {609, "frmPanel.fraGovControl", 0, 0.03},
    {201, "frmPanel.fraGovControl", 0, 0.05},     {901, "frmPanel.fraGovControl", 0, 0.05},
    {905, "frmPanel.fraGovControl", 0, 0.05},     {301, "frmPanel.fraRPVLevelNR", -0.03, 0.05},
    {401, "frmPanel.fraRPVLevelNR", -0.03, 0.03}, {501, "frmPanel.fraSRM", 0, 0.03},
    {603, "frmPanel.fraRodControl", 0, 0.03},     {605, "frmPanel.fraRodControl", 0, 0.03},
    {607, "frmPanel.fraRodControl", 0, 0.03},     {611, "frmPanel.fraRodControl", 0, 0.03},
    {613, "frmPanel.fraRodControl", 0, 0.03},     {615, "frmPanel.fraRodControl", 0, 0.03},
    {619, "frmPanel.fraRodControl", 0, 0.03},     {621, "frmPanel.fraRodControl", 0, 0.03},
    {623, "frmPanel.fraRodControl", 0, 0.03},
};

// Readings that pages ask the trainee to watch without the highlighting blinking them.
struct PageWatch {
  int first;
  int last;
  const char* control;
};
constexpr PageWatch kPageWatches[] = {
    {310, 310, "frmPanel.fraAlarmDisplay"},
    {507, 511, "frmPanel.fraAPRM"},
    // The demonstrations: the button each set-up page asks for, and EXIT TUTORIAL, which every result
    // page asks for.
    {603, 603, "frmPanel.cmdManualScram"},
    {605, 605, "frmPanel.cmdLoadLower"},
    {607, 607, "frmPanel.cmdLevelSetLower"},
    {609, 609, "frmPanel.cmdRodOut"},
    {611, 611, "frmPanel.cmdStopFP"},
    {613, 613, "frmPanel.cmdBreakerOpen"},
    {615, 615, "frmPanel.cmdMSIVClose"},
    {619, 619, "frmECCS.cmdSmallBreak"},
    {621, 621, "frmECCS.cmdSORV"},
    {623, 623, "frmECCS.cmdDBA"},
    {603, 624, "frmPanel.cmdExitSim"},
};

void MovePopUp(Sim& sim, int step) {
  for (const PopUpPlace& place : kPlaces) {
    if (place.step != step) continue;
    const Control& panel = Ctl(sim, "frmPanel");
    const Control& frame = Ctl(sim, place.frame);
    Control& popUp = Ctl(sim, kPopUp);
    popUp.left = panel.left + frame.left + place.dxShare * kScreenWidthTwips;
    popUp.top = panel.top + frame.top + place.k * kScreenHeightTwips;
    return;
  }
}

// A family's page routine: for a step in its table, move the pop-up if the step says so and present it;
// for any other step, nothing at all.
template <std::size_t N>
void ShowFromTable(Sim& sim, const PageRow (&table)[N]) {
  const int step = sim.state.TutorialStep;
  for (const PageRow& row : table) {
    if (step < row.first || step > row.last) continue;
    MovePopUp(sim, step);
    PresentStep(sim, (row.buttons & kMore) != 0, (row.buttons & kNext) != 0, (row.buttons & kBack) != 0);
    return;
  }
}

void ShowCriticalityStep(Sim& sim) {
  ShowFromTable(sim, kCriticality);
}
void ShowHeatupStep(Sim& sim) {
  ShowFromTable(sim, kHeatup);
}
void ShowCoreFlowStep(Sim& sim) {
  ShowFromTable(sim, kCoreFlow);
}
void ShowFullPowerStep(Sim& sim) {
  ShowFromTable(sim, kFullPower);
}
void ShowTransientStep(Sim& sim) {
  ShowFromTable(sim, kTransients);
}
void ShowIntroductionStep(Sim& sim) {
  ShowFromTable(sim, kIntroduction);
}

void ShowTurbineStep(Sim& sim) {
  if (sim.state.TutorialStep == 777) {
    // The generator was synchronised out of phase: the lesson ends, its page in front.
    sim.state.TutorialActive = 0;
    HideWindow(sim, kPopUp);
    ShowWindow(sim, kPopUp);
    PresentStep(sim, false, false, false);
    return;
  }
  ShowFromTable(sim, kTurbine);
}

void LoadBlankPage(Sim& sim) {
  SetCaption(sim, kPage, TutorialPage(sim, "Blank"));
}

// Restarts the lesson's initial condition at the step already set: the new run nests inside the one
// running now and shows the step's page at its start; when it ends, so does the old one.
void RestartInitialCondition(Sim& sim) {
  sim.scheduler.Spawn(StartInitialCondition(sim));
}

int Whole(double x) {
  return static_cast<int>(std::floor(x));
}

// Moves `step` to `next` when the condition holds, and shows the new page with `show`.
template <typename Show>
void Advance(Sim& sim, int step, bool condition, int next, Show show) {
  PlantState& s = sim.state;
  if (s.TutorialStep != step || !condition) return;
  s.TutorialStep = next;
  show(sim);
}

void AdvanceCriticality(Sim& sim) {
  PlantState& s = sim.state;
  const auto selected = [&s] { return static_cast<int>(s.RodPosition[s.SelectedRod]); };
  const auto show = ShowCriticalityStep;
  if (s.TutorialStep == 111 && selected() == 12) s.RodSelectOpened = 0;
  Advance(sim, 111, selected() == 12, 112, show);
  Advance(sim, 115, selected() == 10, 116, show);
  Advance(sim, 118, selected() == 18, 119, show);
  Advance(sim, 120, selected() == 6, 121, show);
  Advance(sim, 121, selected() == 16, 122, show);
  // Rod 10-11 selected anywhere from 122 to 127: straight to 128.
  if (s.TutorialStep >= 122 && s.TutorialStep <= 127 && s.SelectedRod == 159) {
    s.TutorialStep = 128;
    show(sim);
  }
  Advance(sim, 130, s.RodPosition[159] == 16, 131, show);
  Advance(sim, 131, s.ReactorPower > 3.2E-6, 132, show);
  Advance(sim, 132, s.ReactorPower > 5E-6, 133, show);
  Advance(sim, 133, Whole(s.IRMReading) > 0, 134, show);
  Advance(sim, 134, s.IRMReading > 8, 135, show);
  Advance(sim, 135, s.IRMReading > 17 && s.IRMRange == 1, 136, show);
  Advance(sim, 136, s.IRMRange == 2, 137, show);
  Advance(sim, 137, s.IRMReading > 50 && s.IRMRange == 2, 138, show);
  Advance(sim, 138, s.IRMRange > 2, 139, show);
}

void AdvanceHeatup(Sim& sim) {
  PlantState& s = sim.state;
  const auto show = ShowHeatupStep;
  Advance(sim, 206, s.MSIVClosed == 0, 207, show);
  Advance(sim, 207, s.ReactorPower > 0.23, 208, show);
  Advance(sim, 208, Whole(s.APRMPower) > 0, 209, show);
  Advance(sim, 209, s.RPVTemperature > 181, 210, show);
  Advance(sim, 210, s.ReactorPeriod > 100, 211, show);
  Advance(sim, 211, s.ReactorPeriod < 0, 212, show);
  Advance(sim, 212, s.RPVTemperature > 190, 213, show);
  Advance(sim, 213, s.RPVTemperature > 208, 214, show);
  Advance(sim, 214, s.RPVPressure > 1, 215, show);
}

void AdvanceTurbine(Sim& sim) {
  PlantState& s = sim.state;
  const auto show = ShowTurbineStep;
  Advance(sim, 308, s.RPVPressure > 860, 309, show);
  Advance(sim, 309, s.BypassDemand > 0, 310, show);
  Advance(sim, 312, s.ModeSwitch == 3 && s.BypassDemand > 7, 313, show);
  Advance(sim, 313, s.RunupRate == 8, 314, show);
  Advance(sim, 314, s.TurbineSpeed == 900, 315, show);
  Advance(sim, 319, s.GeneratorBreakerClosed == 1, 320, show);
  Advance(sim, 322, s.LoadSet >= 15, 323, show);
  Advance(sim, 323, s.BypassDemand > 0, 324, show);
  Advance(sim, 325, s.LoadSet >= 20, 326, show);
}

void AdvanceCoreFlow(Sim& sim) {
  PlantState& s = sim.state;
  const auto show = ShowCoreFlowStep;
  Advance(sim, 409, s.LoadSet >= 55, 410, show);
  Advance(sim, 410, Whole(s.APRMPower) == 23, 411, show);
  Advance(sim, 411, s.CoreFlow == 60, 412, show);
  Advance(sim, 412, s.CoreFlow == 100, 413, show);
}

void AdvanceFullPower(Sim& sim) {
  PlantState& s = sim.state;
  const auto show = ShowFullPowerStep;
  Advance(sim, 504, s.FeedPumpsRunning == 2, 505, show);
  Advance(sim, 505, s.LoadSet >= 105, 506, show);
  Advance(sim, 506, s.CoreFlow == 50, 507, show);
  Advance(sim, 507, Whole(s.APRMPower) == 58, 508, show);
  Advance(sim, 508, s.CoreFlow == 80, 509, show);
  Advance(sim, 509, Whole(s.APRMPower) == 100 || s.CoreFlow == 100, 510, show);
  Advance(sim, 510, Whole(s.APRMPower) == 100 && s.CoreFlow == 100, 511, show);
}

void AdvanceDemonstration(Sim& sim) {
  PlantState& s = sim.state;
  // A demonstration's result page replaces its set-up page: the empty page first.
  const auto show = [](Sim& sim) {
    LoadBlankPage(sim);
    ShowTransientStep(sim);
  };
  if (s.TutorialStep == 603 && s.ManualScram == 1) {
    s.ManualScram = 0;
    s.TutorialStep = 604;
    show(sim);
  }
  Advance(sim, 605, s.RPVPressure >= 1070, 606, show);
  Advance(sim, 607, s.RPVLevel <= 171, 608, show);
  // The IRM at the top of its scale: 38 on the odd (0..40) ranges, 120 on the even (0..125) ones.
  const bool irmTop = s.IRMRange % 2 == 1 ? s.IRMReading >= 38 : s.IRMReading >= 120;
  Advance(sim, 609, s.ModeSwitch == 2 && irmTop, 610, show);
  Advance(sim, 611, s.FeedPumpsRunning == 1, 612, show);
  Advance(sim, 613, s.GeneratorBreakerClosed == 0, 614, show);
  Advance(sim, 615, s.MSIVClosed == 1, 616, show);
  Advance(sim, 619, s.AccidentType == 1, 620, show);
  Advance(sim, 621, s.AccidentType == 3, 622, show);
  Advance(sim, 623, s.AccidentType == 2, 624, show);
}

// MORE INFO topics: the step, the help window ("" for MainNoShow) and the topic.
struct StepTopic {
  int step;
  const char* window;
  const char* topic;
};
constexpr StepTopic kTopics[] = {
    {666, "", "Scram.htm"},
    {903, "LowerLeft", "Ways To get Help.htm"},
    {101, "LowerLeft", "Startup Criticality.htm"},
    {102, "LowerLeft", "IC.htm"},
    {203, "LowerLeft", "IC.htm"},
    {502, "", "IC.htm"},
    {103, "LowerLeft", "Reactor Vessel.htm"},
    {104, "LowerLeft", "Level.htm"},
    {105, "LowerLeft", "SRM.htm"},
    {204, "LowerLeft", "SRM.htm"},
    {106, "LowerLeft", "Period.htm"},
    {107, "LowerLeft", "CRD Controls.htm"},
    {111, "LowerLeft", "CRD Controls.htm"},
    {108, "LowerLeft", "Checkoff.htm"},
    {132, "LowerLeft", "Critical Reactor.htm"},
    {117, "LowerLeft", "RSCS.htm"},
    {119, "LowerLeft", "Alarm Display.htm"},
    {129, "LowerLeft", "IRM.htm"},
    {202, "LowerLeft", "Startup Heatup.htm"},
    {205, "LowerLeft", "APRM.htm"},
    {206, "LowerLeft", "MSIV.htm"},
    {207, "LowerLeft", "Temperature Effect.htm"},
    {212, "LowerLeft", "Heatup Rate.htm"},
    {303, "", "Hover.htm"},
    {304, "", "Startup Turbine Startup.htm"},
    {306, "", "Label Bypass Position.htm"},
    {307, "", "Label Bypass Position.htm"},
    {311, "", "Mode Switch.htm"},
    {317, "", "Label Gen Synch.htm"},
    {318, "", "Button Governor Control.htm"},
    {319, "", "Button Breaker Control.htm"},
    {320, "", "Label Speed Load.htm"},
    {403, "", "Core Flow.htm"},
    {404, "", "Recirc Speed.htm"},
    {503, "", "Recirc Speed.htm"},
    {405, "", "Core Flow Effect.htm"},
    {407, "", "Operating Map.htm"},
    {408, "", "Operating Map.htm"},
    {506, "", "Operating Map.htm"},
    {504, "", "Feed Pumps.htm"},
    {603, "LowerLeft", "Transients.htm"},
    {605, "LowerLeft", "Transients.htm"},
    {607, "LowerLeft", "Transients.htm"},
    {609, "LowerLeft", "Transients.htm"},
    {611, "LowerLeft", "Transients.htm"},
    {613, "LowerLeft", "Transients.htm"},
    {615, "LowerLeft", "Transients.htm"},
    {619, "LowerLeft", "Accidents.htm"},
    {621, "LowerLeft", "Accidents.htm"},
    {623, "LowerLeft", "Accidents.htm"},
    {604, "LowerLeft", "Scram.htm"},
    {606, "LowerLeft", "Scram.htm"},
    {608, "LowerLeft", "Scram.htm"},
    {610, "LowerLeft", "Scram.htm"},
    {612, "", "Recirculation System.htm"},
    {616, "", "MSIV.htm"},
    {620, "LowerLeft", "ECCS.htm"},
    {622, "LowerLeft", "ECCS.htm"},
    {624, "LowerLeft", "ECCS.htm"},
};

// The first step of the running lesson, for a restart after a scram.
int FirstStepOfLesson(const PlantState& s) {
  // The introduction runs on IC 6, so its first step is not ICNumber x 100 + 1.
  if (s.LessonNumber == 9) return 901;
  return s.ICNumber * 100 + 1;
}

void Next(Sim& sim) {
  PlantState& s = sim.state;
  LoadBlankPage(sim);
  // A NEXT that falls between a scram and the tick that ends the lesson starts the lesson again.
  if (s.ScramActive == 1) {
    s.TutorialStep = FirstStepOfLesson(s);
    RestartInitialCondition(sim);
    return;
  }
  if (s.TutorialStep == 122) {
    // The lesson moves 02-19 to its limit for the trainee.
    s.RodPosition[131] = 16;
    ShowSelectedRodPosition(sim);
    s.TutorialStep = 123;
  } else if (s.TutorialStep == 320) {
    s.TutorialStep = 322;
  } else {
    s.TutorialStep = s.TutorialStep + 1;
  }
  ShowTutorialStep(sim);
}

void Back(Sim& sim) {
  PlantState& s = sim.state;
  LoadBlankPage(sim);
  SetVisible(sim, "frmPopTutorial.cmdNext", true);
  // Four steps go back past rod moves the trainee has made, so the lesson's plant starts again there.
  switch (static_cast<int>(s.TutorialStep)) {
    case 122:
      s.TutorialStep = 117;
      RestartInitialCondition(sim);
      return;
    case 124:
    case 128:
      HideWindow(sim, "frmRodSelect");
      ShowWindow(sim, "frmPanel");
      HideWindow(sim, "frmBlank");
      s.TutorialStep = 118;
      RestartInitialCondition(sim);
      return;
    case 131:
      s.TutorialStep = 129;
      RestartInitialCondition(sim);
      return;
    default:
      s.TutorialStep = s.TutorialStep - 1;
      ShowTutorialStep(sim);
  }
}

}  // namespace

std::string TutorialPage(const Sim& sim, const std::string& step) {
  return LoadRichTextPage(sim.dataDir / (step + ".rtf"));
}

void PresentStep(Sim& sim, bool moreInfo, bool next, bool back) {
  SetVisible(sim, "frmPopTutorial.cmdMoreInfo", moreInfo);
  SetVisible(sim, "frmPopTutorial.cmdNext", next);
  SetVisible(sim, "frmPopTutorial.cmdPrev", back);
  LoadBlankPage(sim);
  SetCaption(sim, kPage, TutorialPage(sim, std::to_string(sim.state.TutorialStep)));
}

void ShowTutorialStep(Sim& sim) {
  const PlantState& s = sim.state;
  if (s.TutorialActive == 0) return;
  switch (s.ICNumber) {
    case 1:
      ShowCriticalityStep(sim);
      break;
    case 2:
      if (s.TutorialStep >= 600) {
        ShowTransientStep(sim);
      } else {
        ShowHeatupStep(sim);
      }
      break;
    case 3:
      ShowTurbineStep(sim);
      break;
    case 4:
      ShowCoreFlowStep(sim);
      break;
    case 5:
      ShowFullPowerStep(sim);
      break;
    case 6:
      if (s.TutorialStep <= 900) {
        ShowTransientStep(sim);
      } else {
        ShowIntroductionStep(sim);
      }
      break;
    default:
      break;
  }
}

void AdvanceTutorial(Sim& sim) {
  PlantState& s = sim.state;
  if (s.TutorialActive == 0) return;
  // A scram ends a lesson or the introduction; the demonstrations scram on purpose.
  if (s.LessonNumber != 7 && s.ScramActive == 1) {
    s.TutorialActive = 0;
    s.TutorialStep = 666;
    HideWindow(sim, kPopUp);
    ShowWindow(sim, kPopUp);
    PresentStep(sim, true, false, false);
    return;
  }
  switch (static_cast<int>(s.LessonNumber)) {
    case 1:
      AdvanceCriticality(sim);
      break;
    case 2:
      AdvanceHeatup(sim);
      break;
    case 3:
      AdvanceTurbine(sim);
      break;
    case 4:
      AdvanceCoreFlow(sim);
      break;
    case 5:
      AdvanceFullPower(sim);
      break;
    case 7:
      AdvanceDemonstration(sim);
      break;
    default:
      break;  // the introduction moves by NEXT alone
  }
}

std::vector<std::string> TutorialHelpTopics() {
  std::vector<std::string> topics;
  for (const StepTopic& entry : kTopics) topics.emplace_back(entry.topic);
  return topics;
}

void TutorialHelp(Sim& sim) {
  PlantState& s = sim.state;
  s.HelpWindow = "MainNoShow";
  for (const StepTopic& entry : kTopics) {
    if (entry.step != s.TutorialStep) continue;
    if (entry.window[0] != '\0') s.HelpWindow = entry.window;
    s.HelpTopic = entry.topic;
    ShowHelpTopic(sim);
    return;
  }
}

void RegisterTutorialActions(ActionRegistry& registry) {
  registry["frmPopTutorial.cmdNext"].click = [](Sim& sim) { Next(sim); };
  registry["frmPopTutorial.cmdPrev"].click = [](Sim& sim) { Back(sim); };
  registry["frmPopTutorial.cmdMoreInfo"].click = [](Sim& sim) { TutorialHelp(sim); };
}

std::vector<ControlId> TutorialFocus(const Sim& sim) {
  static const std::vector<ControlId> kRodButtons =
      ControlArrayHandles("frmRodSelect.Command1", 0, kRodCount);
  static const ControlId kRodMap = ControlHandle("frmRodSelect");
  static const ControlId kPageText = ControlHandle(kPage);
  std::vector<ControlId> focus;
  const int step = sim.state.TutorialStep;
  if (sim.state.TutorialActive == 0 || step == 0) return focus;
  focus = sim.run.tutorialFocus;
  for (const PageWatch& watch : kPageWatches) {
    if (step >= watch.first && step <= watch.last) focus.push_back(ControlHandle(watch.control));
  }
  if (sim.view.Get(kRodMap).visible) {
    const std::string& page = sim.view.Get(kPageText).caption;
    for (ControlId button : kRodButtons) {
      const std::string& rod = sim.view.Get(button).caption;
      if (rod.size() == 5 && page.find(rod) != std::string::npos) focus.push_back(button);
    }
  }
  return focus;
}

}  // namespace oxa
