/*
 * Rod withdraw and insert only clear the command word; the worth helpers return fixed values:
 * divisor 1, worth 0, factor 1.
 */
#include "physics/rods.h"

namespace oxa {

Task<> WithdrawSelectedRod(Sim& sim) {
  ClearCommand(sim);
  co_return;
}
Task<> InsertSelectedRod(Sim& sim) {
  ClearCommand(sim);
  co_return;
}
double RodWorthDivisorFor(double, double, double) { return 1.0; }
double NotchWorth(int, double) { return 0.0; }
double RodTemperatureFactor(double) { return 1.0; }

}  // namespace oxa
