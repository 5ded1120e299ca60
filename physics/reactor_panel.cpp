// Control panel handlers of the reactor controls: rod IN/OUT, SRM detector, IRM range, recirculation,
// level set point and feed pumps.
#include "core/actions.h"
#include "core/sim.h"

namespace oxa {

void RegisterReactorPanelActions(ActionRegistry&) {}

}  // namespace oxa
