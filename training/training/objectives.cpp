#include "training/objectives.h"

#include <string>

#include "core/actions.h"
#include "core/initial_conditions.h"
#include "core/rich_text.h"
#include "training/certification.h"

namespace oxa {

namespace {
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
