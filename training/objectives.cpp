#include "training/objectives.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/actions.h"
#include "core/initial_conditions.h"
#include "core/rich_text.h"
#include "training/certification.h"

namespace oxa {

namespace {
// A value 0..9 reads " 0d"; a larger one a blank and its digits (the sign position of a positive
// number); hours of ten or more get one blank more.
std::string ClockText(double value, bool hours) {
  const long whole = static_cast<long>(value);
  std::string text = whole >= 0 && whole <= 9 ? " 0" : (hours && whole >= 10 ? "  " : " ");
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, whole).ptr);
  return text;
}

// The text of objective `n` as a page.
std::string ObjectivePage(const Sim& sim, int n) {
  return LoadRichTextPage(sim.dataDir / ("obj" + std::to_string(n) + ".rtf"));
}

void LoadTextInto(Sim& sim, const char* window, const char* richText) {
  const int n = sim.state.ObjectiveNumber;
  if (n < 1 || n > kObjectiveCount) return;
  const std::string prefix = std::string(window) + ".";
  SetCaption(sim, prefix + "lblObjectiveNum", std::to_string(n));
  SetCaption(sim, prefix + richText, ObjectivePage(sim, n));
}

}  // namespace

void FormatClockFrom(PlantState& s, double seconds) {
  const double t = std::floor(seconds);
  s.ClockHours = t >= 3600 ? static_cast<int>(std::floor(t / 3600)) : 0;
  s.ClockMinutes = static_cast<int>(std::floor(60 * (t / 3600 - s.ClockHours)));
  s.ClockSeconds = static_cast<int>(t - 3600 * s.ClockHours - 60 * s.ClockMinutes);
  if (s.ClockSeconds == 60) {
    s.ClockMinutes = static_cast<int>(s.ClockMinutes) + 1;
    s.ClockSeconds = 0;
    if (s.ClockMinutes == 60) {
      s.ClockHours = static_cast<int>(s.ClockHours) + 1;
      s.ClockMinutes = 0;
    }
  }
  s.ClockHoursText = ClockText(s.ClockHours, true);
  s.ClockMinutesText = ClockText(s.ClockMinutes, false);
  s.ClockSecondsText = ClockText(s.ClockSeconds, false);
}

void FormatObjectiveClock(Sim& sim) {
  FormatClockFrom(sim.state, sim.state.TickCount);
}

void LoadObjectiveText(Sim& sim) {
  LoadTextInto(sim, "frmObjective", "rtbObjective");
}

void LoadPopObjectiveText(Sim& sim) {
  LoadTextInto(sim, "frmPopObjective", "rtbPopObjective");
}

void ShowObjectiveWindow(Sim& sim) {
  if (sim.state.ObjectiveNumber < 6) LoadObjectiveText(sim);
  ShowWindow(sim, "frmBlank");
  ShowWindow(sim, "frmObjective");
}

void RegisterObjectiveActions(ActionRegistry& registry) {
  // CONTINUE: the objective's run, from the initial condition of the same number. An objective is a free
  // run: no lesson or tutorial step carries over from an earlier run.
  registry["frmObjective.cmdContinue"].click = [](Sim& sim) {
    PlantState& s = sim.state;
    s.ICNumber = s.ObjectiveNumber;
    s.LessonNumber = 0;
    s.TutorialActive = 0;
    s.TutorialStep = 0;
    // Each objective starts with its pop-up hidden, whatever the last one left: the first press of the
    // button shows it.
    HideWindow(sim, "frmPopObjective");
    SetCaption(sim, "frmPanel.cmdObjective", "SHOW OBJECTIVE");
    sim.run.ObjectiveShown = 0;
    ShowWindow(sim, "frmPanel");
    HideWindow(sim, "frmBlank");
    HideWindow(sim, "frmObjective");
    sim.scheduler.Spawn(StartInitialCondition(sim));
  };
  // EXIT CERTIFICATION: after the confirmation, back to the certification screen; nothing is stored.
  registry["frmObjective.cmdExit"].click = [](Sim& sim) {
    Beep(sim);
    sim.scheduler.Spawn([](Sim& sim) -> Task<> {
      const int yes = co_await ShowModal(sim, "frmExitMessageObjective", "frmObjective");
      if (yes != 1) co_return;
      ShowWindow(sim, "frmBlank");
      UnloadWindow(sim, "frmObjective");
      UnloadWindow(sim, "frmScore");
      LeaveExamination(sim);
      ShowCertificationScreen(sim);
    }(sim));
  };
  registry["frmExitMessageObjective.cmdYes"].click = [](Sim& sim) {
    AnswerModal(sim, "frmExitMessageObjective", 1);
  };
  registry["frmExitMessageObjective.cmdN"].click = [](Sim& sim) {
    AnswerModal(sim, "frmExitMessageObjective", 0);
  };
}

}  // namespace oxa
