// Calls from a lower layer into a higher one. A lower layer never names a higher one (the build does
// not let it include one's headers); where it must start something above it, it calls through these.
// The composition root (root/core/composition.cpp) fills them in every Sim it constructs, naming every
// field (the build's -Wextra reports a hook left out), so they are never empty in a running program.
// Plain function pointers: a Sim's hooks can be copied with it.
#pragma once

#include <string>
#include <string_view>

#include "core/task.h"

namespace oxa {

class Sim;

struct LayerHooks {
  // The driver, RunSimulation: starting an initial condition runs it and returns when the run ends.
  Task<> (*runSimulation)(Sim&);
  // The tutorial engine, ShowTutorialStep: the rod selection window and the turbine show the page of
  // the TutorialStep they have just set, at the moment the trainee does what the page asked.
  void (*showTutorialStep)(Sim&);
  // The objectives, LoadPopObjectiveText: the panel's SHOW OBJECTIVE fills the pop-up.
  void (*loadPopObjectiveText)(Sim&);
  // The score screen, LoadScoreScreen: QUIT during an objective hands the objective to it.
  void (*loadScoreScreen)(Sim&);
  // The malfunction library: inserts the malfunction a script line's words give ("FW01 at 120") or
  // clears one by its identifier; the text of what was wrong, empty when it was done.
  std::string (*insertMalfunction)(Sim&, std::string_view words);
  std::string (*clearMalfunction)(Sim&, std::string_view id);
};

}  // namespace oxa
