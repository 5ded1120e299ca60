// Tutorial engine: advances lesson pages as the plant reaches each page's condition.
#pragma once

#include "core/sim.h"

namespace oxa {

void ShowTutorialStep(Sim& sim);
void AdvanceTutorial(Sim& sim);

}  // namespace oxa
