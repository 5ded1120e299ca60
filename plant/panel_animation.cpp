#include "plant/panel_animation.h"

namespace oxa {

// The highlighting table comes with the tutorial screens; until then no control blinks.
void Flasher(Sim& /*sim*/) {}

}  // namespace oxa
