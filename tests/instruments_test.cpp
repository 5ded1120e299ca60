// Nuclear instruments: SRM, IRM, APRM, the detector drive, the range switch and the period meter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixtures/sim_fixture.h"
#include "physics/instruments.h"
#include "physics/reactivity.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Bar geometry relative to the frame width W: 0.934 x W of scale from 0.032 x W.
struct Bar {
  // Held by reference into the test sim's view, so a Bar is valid only while that TestSim lives,
  // and it reads the controls as they stand when checked.
  const Control& left;
  const Control& right;
  double width;  // W
};

// Looks up the left and right shapes frmPanel.sha<name>Left and frmPanel.sha<name>Right, and takes
// W from the frame frmPanel.fra<name>. For example, "SRM" gives shaSRMLeft, shaSRMRight and
// fraSRM.
Bar BarOf(TestSim& t, const std::string& name) {
  return Bar{t.view("frmPanel.sha" + name + "Left"), t.view("frmPanel.sha" + name + "Right"),
             t.view("frmPanel.fra" + name).width};
}

// Fraction of the scale that the reading shape covers, checking that both shapes tile the scale.
double Fraction(const Bar& bar) {
  // A partly filled bar needs both shapes shown. The left shape starts at 0.032 W and the right
  // one starts where the left ends, so together they span exactly 0.934 W.
  EXPECT_TRUE(bar.left.visible);
  EXPECT_TRUE(bar.right.visible);
  EXPECT_NEAR(bar.left.left, 0.032 * bar.width, 1e-9);
  EXPECT_NEAR(bar.right.left, bar.left.left + bar.left.width, 1e-9);
  EXPECT_NEAR(bar.left.width + bar.right.width, 0.934 * bar.width, 1e-9);
  return bar.left.width / (0.934 * bar.width);
}

// A full reading hides the right shape and stretches the left one across the whole 0.934 W scale.
void ExpectFull(const Bar& bar) {
  EXPECT_TRUE(bar.left.visible);
  EXPECT_FALSE(bar.right.visible);
  EXPECT_NEAR(bar.left.width, 0.934 * bar.width, 1e-9);
}

// An empty reading is the mirror case: the left shape is hidden and the right one covers the scale
// from 0.032 W.
void ExpectEmpty(const Bar& bar) {
  EXPECT_FALSE(bar.left.visible);
  EXPECT_TRUE(bar.right.visible);
  EXPECT_NEAR(bar.right.left, 0.032 * bar.width, 1e-9);
  EXPECT_NEAR(bar.right.width, 0.934 * bar.width, 1e-9);
}

// Every fraction check divides by 0.934 W, so a zero-width frame would make those checks
// meaningless.
TEST(Instruments, BarFramesHaveAWidth) {
  TestSim t;
  for (const char* frame : {"frmPanel.fraSRM", "frmPanel.fraIRM", "frmPanel.fraAPRM"}) {
    EXPECT_GT(t.view(frame).width, 0) << frame;
  }
}

// ---- SRM ----

TEST(UpdateSRM, DetectorInAtThePowerFloor) {
  TestSim t;
  // With the detector in, the count rate is 9e8 times the power: 9e8 × 2.12e-8 = 19.08. The label
  // shows the whole count 19, and the bar covers log10(19.08)/6 ≈ 0.2134 of the scale.
  t.s().ReactorPower = 2.12e-8;
  t.s().SRMDetectorPosition = 0;
  UpdateSRM(t.sim);
  EXPECT_NEAR(t.s().SRMCountRate, 19.08, 1e-9);
  EXPECT_EQ(t.view("frmPanel.lblSRM").caption, "19");
  EXPECT_NEAR(Fraction(BarOf(t, "SRM")), 0.2134, 1e-4);
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

TEST(UpdateSRM, WithdrawnDetectorBelowOneCountLeavesTheIndication) {
  TestSim t;
  // With the default detector position the rate is 9e8 × 1e-6 = 900. This reading is kept as the
  // indication to compare against later.
  t.s().ReactorPower = 1e-6;
  UpdateSRM(t.sim);  // 900 counts per second
  // A copy, not a reference, so the later width can be compared with the width before the second
  // update.
  const Control before = t.view("frmPanel.shaSRMLeft");
  ASSERT_EQ(t.view("frmPanel.lblSRM").caption, "900");

  t.s().ReactorPower = 2.12e-8;
  // Fully withdrawn, the rate is divided by 1501: 19.08 / 1501 ≈ 0.0127, which is below one count.
  // The rate is stored, but the label and bar keep the 900 reading.
  t.s().SRMDetectorPosition = 100;
  UpdateSRM(t.sim);
  EXPECT_NEAR(t.s().SRMCountRate, 9e8 * 2.12e-8 / 1501, 1e-12);  // the low value is stored
  EXPECT_EQ(t.view("frmPanel.lblSRM").caption, "900");
  EXPECT_EQ(t.view("frmPanel.shaSRMLeft").width, before.width);
}

TEST(UpdateSRM, LimitedToAMillionCounts) {
  TestSim t;
  // At full withdrawal, 9e8 × 20 / 1501 is far above 1e6, so the rate is capped at 1e6. The label
  // is written in scientific form and the bar is full, since log10(1e6)/6 = 1.
  t.s().ReactorPower = 20;
  t.s().SRMDetectorPosition = 100;
  UpdateSRM(t.sim);
  EXPECT_EQ(t.s().SRMCountRate, 1e6);
  EXPECT_EQ(t.view("frmPanel.lblSRM").caption, "1.00E+06");
  ExpectFull(BarOf(t, "SRM"));
}

TEST(UpdateSRM, WholeCountsUpTo1000ScientificAbove) {
  TestSim t;
  t.s().ReactorPower = 5e-7;  // 450 counts: plain whole counts
  UpdateSRM(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblSRM").caption, "450");
  // 1800 is above 1000, so the label switches to scientific form. The bar still follows log10 of
  // the count over six decades.
  t.s().ReactorPower = 2e-6;  // 1800 counts
  UpdateSRM(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblSRM").caption, "1.80E+03");
  EXPECT_NEAR(Fraction(BarOf(t, "SRM")), std::log10(1800.0) / 6, 1e-12);
}

TEST(SRMDetectorDrive, StepsOfFourBetweenTheEnds) {
  TestSim t;
  t.s().ReactorPower = 1e-4;
  // 96 is one step of four below the withdrawn end, so a single withdraw reaches 100. The count
  // rate is recomputed right away with the 1501 divisor.
  t.s().SRMDetectorPosition = 96;
  SRMDetectorWithdraw(t.sim);
  EXPECT_EQ(t.s().SRMDetectorPosition, 100);
  EXPECT_EQ(t.view("frmPanel.lblSRMPos").caption, "100");
  EXPECT_NEAR(t.s().SRMCountRate, 9e8 * 1e-4 / 1501, 1e-9);  // refreshed at once

  // A marker value: if the call at the end stop refreshed the rate, this 5 would be overwritten.
  t.s().SRMCountRate = 5;
  SRMDetectorWithdraw(t.sim);  // at the end: nothing, not even a refresh
  EXPECT_EQ(t.s().SRMDetectorPosition, 100);
  EXPECT_EQ(t.s().SRMCountRate, 5.0);

  // One insert step from 4 reaches 0. The rate returns to the undivided 9e8 × 1e-4 = 9e4.
  t.s().SRMDetectorPosition = 4;
  SRMDetectorInsert(t.sim);
  EXPECT_EQ(t.s().SRMDetectorPosition, 0);
  EXPECT_EQ(t.view("frmPanel.lblSRMPos").caption, "0");
  EXPECT_NEAR(t.s().SRMCountRate, 9e4, 1e-6);

  t.s().SRMCountRate = 5;
  SRMDetectorInsert(t.sim);
  EXPECT_EQ(t.s().SRMDetectorPosition, 0);
  EXPECT_EQ(t.s().SRMCountRate, 5.0);
}

// ---- IRM ----

struct IRMCase {
  // Each row gives the range switch position and the power. It also gives the expected label, the
  // scale's full value and the stored reading.
  const char* name;
  int range;
  double power;
  const char* label;
  double fullScale;
  double reading;
};

class UpdateIRMTable : public ::testing::TestWithParam<IRMCase> {};

TEST_P(UpdateIRMTable, ReadingLabelAndBar) {
  const IRMCase& c = GetParam();
  TestSim t;
  t.s().IRMRange = c.range;
  t.s().ReactorPower = c.power;
  UpdateIRM(t.sim);
  EXPECT_NEAR(t.s().IRMReading, c.reading, 1e-9);
  EXPECT_EQ(t.view("frmPanel.lblIRM").caption, c.label);
  const Bar bar = BarOf(t, "IRM");
  // The label and bar use the floored reading, while the stored reading keeps its fraction. For
  // example, 9.8 on range 9 shows "9" and fills 9/40 of the bar.
  const double shown = std::floor(c.reading);
  if (shown >= c.fullScale) {
    ExpectFull(bar);
  } else if (shown <= 0) {
    ExpectEmpty(bar);
  } else {
    EXPECT_NEAR(Fraction(bar), shown / c.fullScale, 1e-12);
  }
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// Odd ranges have a full scale of 40 and even ranges 125. The readings are capped at the full
// scale, as in Range2Over (125) and Range7Over (40). Each step down in range multiplies the power
// by a larger factor: range 9 turns 0.98 into 9.8, and range 1 turns 2e-6 into 0.2.
INSTANTIATE_TEST_SUITE_P(Table, UpdateIRMTable,
                         ::testing::Values(IRMCase{"Range8At0p2", 8, 0.2, "20", 125, 20},
                                           IRMCase{"Range9At0p98", 9, 0.98, "9", 40, 9.8},
                                           IRMCase{"Range10At20Full", 10, 20, "125", 125, 125},
                                           IRMCase{"Range1At2e6", 1, 2e-6, "0", 40, 0.2},
                                           IRMCase{"Range2Over", 2, 0.01, "125", 125, 125},
                                           IRMCase{"Range3", 3, 2e-3, "20", 40, 20},
                                           IRMCase{"Range6", 6, 0.1, "100", 125, 100},
                                           IRMCase{"Range7Over", 7, 1, "40", 40, 40}),
                         [](const ::testing::TestParamInfo<IRMCase>& info) { return info.param.name; });

TEST(IRMRangeSwitch, MovesOneRangeAndRefreshes) {
  TestSim t;
  // Power 0.2 reads 20 on range 8 and 2 on range 9. Each step of the switch also updates the
  // lblRange caption and refreshes the reading.
  t.s().ReactorPower = 0.2;
  t.s().IRMRange = 8;
  IRMRangeUp(t.sim);
  EXPECT_EQ(t.s().IRMRange, 9);
  EXPECT_EQ(t.view("frmPanel.lblRange").caption, "9");
  EXPECT_NEAR(t.s().IRMReading, 2.0, 1e-12);
  IRMRangeDown(t.sim);
  EXPECT_EQ(t.s().IRMRange, 8);
  EXPECT_EQ(t.view("frmPanel.lblRange").caption, "8");
  EXPECT_NEAR(t.s().IRMReading, 20.0, 1e-12);
}

TEST(IRMRangeSwitch, EndsChangeNothingAndDoNotRefresh) {
  TestSim t;
  t.s().ReactorPower = 0.2;
  t.s().IRMRange = 10;
  // Preset reading and caption act as markers: at range 10 going up, and range 1 going down,
  // neither is rewritten.
  t.s().IRMReading = 3;
  t.view("frmPanel.lblRange").caption = "10";
  IRMRangeUp(t.sim);
  EXPECT_EQ(t.s().IRMRange, 10);
  EXPECT_EQ(t.s().IRMReading, 3.0);

  t.s().IRMRange = 1;
  t.view("frmPanel.lblRange").caption = "1";
  IRMRangeDown(t.sim);
  EXPECT_EQ(t.s().IRMRange, 1);
  EXPECT_EQ(t.s().IRMReading, 3.0);
  EXPECT_EQ(t.view("frmPanel.lblRange").caption, "1");
}

// ---- APRM ----

TEST(UpdateAPRM, ZeroBelowOnePercent) {
  TestSim t;
  // The APRM stores 0 for any power under 1 percent and shows an empty bar.
  t.s().ReactorPower = 0.99;
  UpdateAPRM(t.sim);
  EXPECT_EQ(t.s().APRMPower, 0.0);
  EXPECT_EQ(t.view("frmPanel.lblAPRM").caption, "0");
  ExpectEmpty(BarOf(t, "APRM"));
}

TEST(UpdateAPRM, WholePercentShownAndBarred) {
  TestSim t;
  // The stored value keeps the full 99.96, the label truncates to 99, and the bar fills 99/125 of
  // the scale.
  t.s().ReactorPower = 99.96;
  UpdateAPRM(t.sim);
  EXPECT_EQ(t.s().APRMPower, 99.96);
  EXPECT_EQ(t.view("frmPanel.lblAPRM").caption, "99");
  EXPECT_NEAR(Fraction(BarOf(t, "APRM")), 99.0 / 125, 1e-12);
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// ---- Period meter ----

struct PeriodCase {
  const char* name;
  double period;
  double power;
  const char* shown;
};

class ShowPeriodTable : public ::testing::TestWithParam<PeriodCase> {};

// Only the caption is checked. It is rounded to whole seconds, so 74.75 gives "75" and 999.4 gives
// "999".
TEST_P(ShowPeriodTable, Caption) {
  const PeriodCase& c = GetParam();
  TestSim t;
  t.s().ReactorPeriod = c.period;
  t.s().ReactorPower = c.power;
  ShowPeriod(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, c.shown);
  EXPECT_TRUE(t.sim.view.Undeclared().empty());
}

// The cases show the rules. Stars appear at power 2e-7 or below, and at a magnitude of 1000 or
// more, for either sign. A period that rounds to zero leaves the caption blank.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowPeriodTable,
    ::testing::Values(PeriodCase{"Readable", 74.75, 1e-5, "75"},
                      PeriodCase{"TooFewNeutrons", 74.75, 1e-7, "*****"},
                      PeriodCase{"At2e7", 74.75, 2e-7, "*****"}, PeriodCase{"Above2e7", 74.75, 2.1e-7, "75"},
                      PeriodCase{"Negative", -80, 5, "-80"}, PeriodCase{"LongNegative", -1200, 5, "*****"},
                      PeriodCase{"At1000", 1000, 5, "*****"}, PeriodCase{"Below1000", 999.4, 5, "999"},
                      PeriodCase{"RoundsToZero", 0.4, 5, ""}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) { return info.param.name; });

// The period meter shows digits again after stars, whoever wrote the stars: this model for too few
// neutrons, or the power model holding the reactor after a scram.
TEST(ShowPeriod, DigitsReturnAfterStars) {
  TestSim t;
  t.s().ReactorPeriod = 74.75;
  t.s().ReactorPower = 5;
  ShowPeriod(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "75");
  // Power 1e-8 is below the 2e-7 floor, so stars replace the digits. Raising the power again
  // brings the digits back.
  t.s().ReactorPower = 1e-8;
  ShowPeriod(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "*****");
  t.s().ReactorPower = 5;
  ShowPeriod(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "75");
  // With a scram active, the power model writes the stars itself. The following ShowPeriod still
  // restores the digits, because power 5 is readable.
  t.s().ScramActive = 1;
  t.s().SRMCountRate = 100;
  UpdateReactorPower(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "*****");
  ShowPeriod(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblPeriod").caption, "75");
}

}  // namespace
}  // namespace oxa
