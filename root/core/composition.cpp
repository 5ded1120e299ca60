// The composition root: the one place that names every layer. It makes the table of the user-interface
// actions from every module's registrations and gives each simulator its hooks into the layers above
// the one that calls (the driver, the tutorial engine, the objectives, the score screen).
#include "core/actions.h"
#include "core/driver.h"
#include "core/malfunctions.h"
#include "core/sim.h"
#include "training/objectives.h"
#include "training/scoring.h"
#include "training/tutorial.h"

namespace oxa {

Sim::Sim(Clock& clock, Host& hostRef)
    : scheduler(clock),
      host(hostRef),
      hooks{
          .runSimulation = RunSimulation,
          .showTutorialStep = ShowTutorialStep,
          .loadPopObjectiveText = LoadPopObjectiveText,
          .loadScoreScreen = LoadScoreScreen,
          .insertMalfunction = InsertMalfunction,
          .clearMalfunction = ClearMalfunction,
      } {
  view["frmPanel.mnuKestrow"].caption = webAddress;
}

ActionRegistry::ActionRegistry() {
  RegisterEntryPointActions(*this);
  RegisterPanelActions(*this);
  RegisterReactorPanelActions(*this);
  RegisterRodSelectActions(*this);
  RegisterTurbineActions(*this);
  RegisterECCSActions(*this);
  RegisterPanelMenuActions(*this);
  RegisterMenuActions(*this);
  RegisterTutorialActions(*this);
  RegisterObjectiveActions(*this);
  RegisterScoreActions(*this);
  RegisterCertificationActions(*this);
  RegisterWrittenExamActions(*this);
}

const ActionRegistry& Actions() {
  static const ActionRegistry registry;
  return registry;
}

}  // namespace oxa
