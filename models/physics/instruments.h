// Nuclear instruments: SRM (counts per second, movable detector), IRM (ten ranges), APRM (percent) and
// the period meter, each with its label and bar.
#pragma once

#include "core/sim.h"

namespace oxa {

void UpdateSRM(Sim& sim);
void UpdateIRM(Sim& sim);
void SRMDetectorWithdraw(Sim& sim);
void SRMDetectorInsert(Sim& sim);
void IRMRangeUp(Sim& sim);
void IRMRangeDown(Sim& sim);
// APRM reading, label and bar from ReactorPower (called by UpdateReactorPower).
void UpdateAPRM(Sim& sim);
// Period meter from ReactorPeriod and ReactorPower (called by ComputeReactorPeriod).
void ShowPeriod(Sim& sim);

// Draws a horizontal bar of two adjoining shapes in a frame of width `frameWidth` (twips): `value` of
// `fullScale`, or the given fraction when 0 < value < fullScale.
void DrawBar(Sim& sim, ControlId leftShape, ControlId rightShape, double frameWidth, double value,
             double fullScale, double fraction);

}  // namespace oxa
