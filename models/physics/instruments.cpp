// Nuclear instruments, all derived from ReactorPower (percent): the source range monitor (counts per
// second, detector drive 0 = fully in .. 100 = fully out in steps of 4), the intermediate range monitor
// (ranges 1..10, scale 0..40 on odd and 0..125 on even ranges), the average power range monitor (percent)
// and the period meter (s).
//
// Each reading has a label and a horizontal bar of two adjoining shapes in its frame (fraSRM, fraIRM,
// fraAPRM, all of width W twips): the left shape is the reading, the right one the rest of the scale,
// together 0.934 x W wide from 0.032 x W.
//
// UpdateSRM and UpdateIRM run in the tick after the power update and at once from the detector and
// range buttons; UpdateAPRM runs inside UpdateReactorPower and ShowPeriod at the end of
// ComputeReactorPeriod. They write SRMCountRate, SRMDetectorPosition, IRMRange, IRMReading, APRMPower and
// the labels and bars.
//
// The labels and bars show the readings of the instrument channels (physics/sensors.h), which with no
// fault are the values computed here.
//
// Invariants: a shown SRM rate is 1..1e6; 0 <= IRMReading <= full scale; APRMPower is 0 below 1 percent.
#include "physics/instruments.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "core/plant_parameters.h"
#include "physics/sensors.h"

namespace oxa {

namespace {

constexpr const PlantParameters::Instruments& kSet = kPlant.instruments;
constexpr double kSRMLimit = kSet.srmTopOfScale;  // counts per second, top of the logarithmic scale
constexpr double kAPRMFullScale = kSet.aprmFullScale;

// The controls of the three monitors and the period meter.
const ControlId kSRM = ControlHandle("frmPanel.lblSRM");
const ControlId kSRMPos = ControlHandle("frmPanel.lblSRMPos");
const ControlId kSRMFrame = ControlHandle("frmPanel.fraSRM");
const ControlId kSRMLeft = ControlHandle("frmPanel.shaSRMLeft");
const ControlId kSRMRight = ControlHandle("frmPanel.shaSRMRight");
const ControlId kIRM = ControlHandle("frmPanel.lblIRM");
const ControlId kIRMRange = ControlHandle("frmPanel.lblRange");
const ControlId kIRMFrame = ControlHandle("frmPanel.fraIRM");
const ControlId kIRMLeft = ControlHandle("frmPanel.shaIRMLeft");
const ControlId kIRMRight = ControlHandle("frmPanel.shaIRMRight");
const ControlId kAPRM = ControlHandle("frmPanel.lblAPRM");
const ControlId kAPRMFrame = ControlHandle("frmPanel.fraAPRM");
const ControlId kAPRMLeft = ControlHandle("frmPanel.shaAPRMLeft");
const ControlId kAPRMRight = ControlHandle("frmPanel.shaAPRMRight");
const ControlId kPeriod = ControlHandle("frmPanel.lblPeriod");

double BarFrameWidth(const Sim& sim, ControlId frame) {
  return sim.view.Get(frame).width;
}

}  // namespace

void DrawBar(Sim& sim, ControlId leftShape, ControlId rightShape, double frameWidth, double value,
             double fullScale, double fraction) {
  ViewState& view = sim.view;
  const double scaleLeft = 0.032 * frameWidth;
  const double scaleWidth = 0.934 * frameWidth;
  if (value <= 0) {
    // Empty: the rest of the scale only.
    view.SetVisible(leftShape, false);
    view.SetVisible(rightShape, true);
    view.SetLeft(rightShape, scaleLeft);
    view.SetWidth(rightShape, scaleWidth);
  } else if (value >= fullScale) {
    // Full: the reading only.
    view.SetVisible(rightShape, false);
    view.SetVisible(leftShape, true);
    view.SetLeft(leftShape, scaleLeft);
    view.SetWidth(leftShape, scaleWidth);
  } else {
    // Part way: the reading, then the rest of the scale where it ends.
    const double readingWidth = scaleWidth * fraction;
    view.SetVisible(leftShape, true);
    view.SetVisible(rightShape, true);
    view.SetLeft(leftShape, scaleLeft);
    view.SetWidth(leftShape, readingWidth);
    view.SetLeft(rightShape, scaleLeft + readingWidth);
    view.SetWidth(rightShape, scaleWidth - readingWidth);
  }
}

void UpdateSRM(Sim& sim) {
  PlantState& s = sim.state;

  // 1. Count rate; a withdrawn detector sees 1501 times fewer counts.
  double rate =
      kSet.srmCountsPerPercent * s.ReactorPower / (kSet.srmWithdrawalAttenuation * s.SRMDetectorPosition + 1);

  // 2. Top of the scale.
  if (rate > kSRMLimit) rate = kSRMLimit;
  s.SRMCountRate = rate;

  // 3. The reading of the SRM channel; below one count per second the indication is not refreshed.
  SenseInstruments(s);
  rate = std::min(s.SensedSRMCountRate, kSRMLimit);
  if (rate < 1) return;

  // 4. Label: scientific above 1000 counts per second, else whole counts.
  sim.view.SetNumberCaption(
      kSRM, rate > kSet.srmScientificAbove ? NumberFormat::Scientific : NumberFormat::Int, rate);

  // 5. Logarithmic bar from 1 to 1e6 counts per second.
  DrawBar(sim, kSRMLeft, kSRMRight, BarFrameWidth(sim, kSRMFrame), rate, kSRMLimit, std::log10(rate) / 6);
}

void SRMDetectorWithdraw(Sim& sim) {
  PlantState& s = sim.state;
  if (s.SRMDetectorPosition >= 100) return;
  s.SRMDetectorPosition = s.SRMDetectorPosition + 4;
  sim.view.SetNumberCaption(kSRMPos, NumberFormat::Int, s.SRMDetectorPosition);
  UpdateSRM(sim);
}

void SRMDetectorInsert(Sim& sim) {
  PlantState& s = sim.state;
  if (s.SRMDetectorPosition <= 0) return;
  s.SRMDetectorPosition = s.SRMDetectorPosition - 4;
  sim.view.SetNumberCaption(kSRMPos, NumberFormat::Int, s.SRMDetectorPosition);
  UpdateSRM(sim);
}

void UpdateIRM(Sim& sim) {
  PlantState& s = sim.state;

  // 1. Multiplier and full scale of the range: a decade per pair of ranges, 0..40 on odd ranges and
  // 0..125 on even ones. A range outside 1..10 (only from a damaged snapshot) reads as the nearest end.
  static constexpr double kMultiplier[10] = {1e5, 1e5, 1e4, 1e4, 1e3, 1e3, 100, 100, 10, 10};
  const int range = std::clamp(static_cast<int>(s.IRMRange), 1, 10);
  const double fullScale = range % 2 == 1 ? kSet.irmOddRangeFullScale : kSet.irmEvenRangeFullScale;

  // 2. Reading limited to the scale.
  double reading = kMultiplier[range - 1] * s.ReactorPower;
  if (reading < 0) reading = 0;
  if (reading > fullScale) reading = fullScale;
  s.IRMReading = reading;

  // 3. Label and 4. bar, both from the whole part of the reading as the IRM channel gives it.
  SenseInstruments(s);
  const double shown = std::floor(s.SensedIRMReading);
  sim.view.SetNumberCaption(kIRM, NumberFormat::Int, shown);
  DrawBar(sim, kIRMLeft, kIRMRight, BarFrameWidth(sim, kIRMFrame), shown, fullScale, shown / fullScale);
}

void IRMRangeUp(Sim& sim) {
  PlantState& s = sim.state;
  if (s.IRMRange >= 10) return;
  s.IRMRange = s.IRMRange + 1;
  sim.view.SetNumberCaption(kIRMRange, NumberFormat::Int, s.IRMRange);
  UpdateIRM(sim);
}

void IRMRangeDown(Sim& sim) {
  PlantState& s = sim.state;
  if (s.IRMRange <= 1) return;
  s.IRMRange = s.IRMRange - 1;
  sim.view.SetNumberCaption(kIRMRange, NumberFormat::Int, s.IRMRange);
  UpdateIRM(sim);
}

void UpdateAPRM(Sim& sim) {
  PlantState& s = sim.state;

  // 1. Reading: the power, but 0 below 1 percent.
  if (s.ReactorPower < kSet.aprmMinReading) {
    s.APRMPower = 0;
  } else {
    s.APRMPower = s.ReactorPower;
  }

  // 2. Label: whole percent of the reading of the APRM channels, 0 below 1 percent.
  SenseInstruments(s);
  const double aprm = s.SensedAPRMPower < kSet.aprmMinReading ? 0.0 : s.SensedAPRMPower;
  sim.view.SetNumberCaption(kAPRM, NumberFormat::Int, aprm);

  // 3. Bar of whole percent against 125 (the power is limited to 124, so never full).
  DrawBar(sim, kAPRMLeft, kAPRMRight, BarFrameWidth(sim, kAPRMFrame), aprm, kAPRMFullScale,
          std::floor(aprm) / kAPRMFullScale);
}

void ShowPeriod(Sim& sim) {
  const PlantState& s = sim.state;
  const double period = s.ReactorPeriod;
  const double power = s.ReactorPower;

  // 1. Whole seconds while readable: some power and a period shorter than 1000 s.
  bool readable = power > kPlant.reactivity.minPower && std::fabs(period) < kSet.periodReadableLimit;

  // 2. Too few neutrons for a period at or below 2e-7 percent.
  if (power <= kSet.periodMinPower) readable = false;
  if (readable) {
    sim.view.SetNumberCaption(kPeriod, NumberFormat::Hashes, period);
  } else {
    sim.view.SetCaption(kPeriod, "*****");
  }
}

}  // namespace oxa
