/*
 * Instrument tick steps and SRM, IRM and APRM handlers; every body here returns without doing
 * anything.
 */
#include "physics/instruments.h"

namespace oxa {

void UpdateSRM(Sim&) {}
void UpdateIRM(Sim&) {}
void SRMDetectorWithdraw(Sim&) {}
void SRMDetectorInsert(Sim&) {}
void IRMRangeUp(Sim&) {}
void IRMRangeDown(Sim&) {}
void UpdateAPRM(Sim&) {}
void ShowPeriod(Sim&) {}
void DrawBar(Sim&, std::string_view, std::string_view, double, double, double, double) {}

}  // namespace oxa
