#include "training/tutorial.h"

namespace oxa {

// The page tables come with the tutorial engine; until then a lesson runs the plant without pages.
void ShowTutorialStep(Sim& /*sim*/) {}
void AdvanceTutorial(Sim& /*sim*/) {}

}  // namespace oxa
