/*
 * Steam demand and feedwater level tick steps; both bodies leave the plant state unchanged.
 */
#include "physics/feedwater.h"

namespace oxa {

void UpdateSteamDemand(Sim&) {}
void UpdateLevelAndFeedwater(Sim&) {}

}  // namespace oxa
