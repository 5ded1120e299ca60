// The score screen: the points of a run, the second try, the termination, the point at which 400 can no
// longer be reached, and the result of the examination, each against the numbers and texts given for
// it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "training/scoring.h"

namespace oxa {
namespace {

using testing::TestSim;

// A plant that meets the goal of objective `n` (no scram, no block, a slow period).
void MeetGoal(PlantState& s, int n) {
  s.ReactorPeriod = 120;
  s.IRMRange = 3;
  s.RPVTemperature = 230;
  s.GeneratorLoad = 180;
  s.BypassDemand = 0;
  // Objective 4 gets 50.4 APRM power and every other objective 100.3. The other values are the
  // same for all objectives.
  s.APRMPower = n == 4 ? 50.4 : 100.3;
  s.CoreFlow = 100;
}

// One call of LoadScoreScreen. The fields up to failedOnce are written into PlantState before the
// call; the rest are checked after it.
struct ScoreCase {
  const char* name;
  int objective;
  double carried;      // CarriedScore handed to the score screen
  int ticks;           // the run's TickCount
  double totalBefore;  // ExamTotalPoints before the run
  // When true, MeetGoal overwrites the failing plant the test sets up first.
  bool met;
  // Written to FailedOnce. The SecondFailureTerminates row uses 1 here, and its failure ends
  // certification.
  double failedOnce;
  // Expected.
  double total;
  double carriedAfter;
  int objectiveAfter;
  const char* results2;
  const char* results3;
  bool exitShown;
};

class ScoreScreen : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreScreen, PointsTextsAndWhatFollows) {
  const ScoreCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.ObjectiveNumber = c.objective;
  s.CarriedScore = c.carried;
  s.TickCount = c.ticks;
  s.ExamTotalPoints = c.totalBefore;
  s.FailedOnce = c.failedOnce;
  // A plant that misses the goal: range 1 gives the "IRM NOT RANGE 3 OR ABOVE" reason seen in the
  // objective-1 failure rows.
  s.IRMRange = 1;
  s.ReactorPeriod = 1e6;
  s.RPVTemperature = 180;
  if (c.met) MeetGoal(s, c.objective);
  LoadScoreScreen(t.sim);
  EXPECT_EQ(s.ExamTotalPoints, c.total);
  EXPECT_EQ(s.CarriedScore, c.carriedAfter);
  EXPECT_EQ(s.ObjectiveNumber, c.objectiveAfter);
  EXPECT_EQ(t.view("frmScore.txtResults2").caption, c.results2);
  EXPECT_EQ(t.view("frmScore.txtResults3").caption, c.results3);
  EXPECT_EQ(t.view("frmScore.cmdExit").visible, c.exitShown);
  // Whatever the outcome, LoadScoreScreen leaves the tick count at 0.
  EXPECT_EQ(s.TickCount, 0);
}

// Worked rows. At 200 ticks, 95 plus a 5 bonus earns 100. At 421 ticks, 90 is earned with no
// bonus, and the total is 100 + 90 = 190. A first failure adds 80 to the total and leaves carried
// at 30 with 70 shown deducted. With failedOnce set, the total drops to 0. A carried score of 0,
// or a negative one, terminates even when the goal is met. After objective 2, a total of 5 + 79 =
// 84 stops the run, while 85 goes on. Objective 5 scores 150 + 50 + 5 = 205 and hides Exit.
INSTANTIATE_TEST_SUITE_P(
    Scoring, ScoreScreen,
    ::testing::Values(
        ScoreCase{"MetAt95InTime", 1, 95, 200, 0, true, 0, 100, 100, 2,
                  "CONGRATULATIONS\r\nOBJECTIVE MET\r\n\r\n5 BONUS POINTS ADDED\r\n",
                  "Points Deducted:  5\r\nPoints Earned This Objective:  100\r\nTotal Score:  100", true},
        ScoreCase{"MetLateWithoutBonus", 2, 90, 421, 100, true, 0, 190, 100, 3,
                  "CONGRATULATIONS\r\nOBJECTIVE MET\r\n\r\n",
                  "Points Deducted:  10\r\nPoints Earned This Objective:  90\r\nTotal Score:  190", true},
        ScoreCase{"FirstFailureAt80After300s", 1, 80, 300, 0, false, 0, 80, 30, 1,
                  "IRM NOT RANGE 3 OR ABOVE\r\n\r\n",
                  "OBJECTIVE NOT MET\r\nONE MORE CHANCE\r\nTRY AGAIN\r\n\r\nPOINTS DEDUCTED: 70", true},
        ScoreCase{"SecondFailureTerminates", 1, 30, 100, 80, false, 1, 0, 0, 1,
                  "IRM NOT RANGE 3 OR ABOVE\r\n\r\n",
                  "ALL OBJECTIVE\r\nPOINTS LOST\r\nCERTIFICATION TERMINATED", false},
        ScoreCase{"AllPointsLostTerminatesAMetGoal", 1, 0, 100, 0, true, 0, 0, 0, 2, "\r\n",
                  "ALL OBJECTIVE\r\nPOINTS LOST\r\nCERTIFICATION TERMINATED", false},
        ScoreCase{"NegativeScoreCountsAsAllLost", 4, -3, 100, 300, true, 0, 0, 0, 5, "\r\n",
                  "ALL OBJECTIVE\r\nPOINTS LOST\r\nCERTIFICATION TERMINATED", false},
        ScoreCase{"Below85AfterObjective2CannotPass", 2, 79, 500, 5, true, 0, 84, 79, 2,
                  "Objective Points Deducted:  21\r\nPoints Earned This Objctive:  79\r\nTotal Points All "
                  "Objectives:  84",
                  "CAN NO LONGER ACHIEVE PASSING SCORE OF 400 POINTS\r\nCERTIFICATION TERMINATED", true},
        ScoreCase{"Exactly85AfterObjective2GoesOn", 2, 80, 500, 5, true, 0, 85, 100, 3,
                  "CONGRATULATIONS\r\nOBJECTIVE MET\r\n\r\n",
                  "Points Deducted:  20\r\nPoints Earned This Objective:  80\r\nTotal Score:  85", true},
        ScoreCase{"Objective5IsAlwaysScored", 5, 50, 100, 150, true, 0, 205, 100, 6,
                  "CONGRATULATIONS\r\nOBJECTIVE MET\r\n\r\n5 BONUS POINTS ADDED\r\n",
                  "Points Deducted:  50\r\nPoints Earned This Objective:  55\r\nTotal Score:  205", false}),
    testing::CaseName());

struct ResultCase {
  const char* name;
  // This equals the value ExamTotalPoints holds before LoadScoreScreen.
  double totalBefore;  // before objective 5, met at 100 points in time
  const char* finalScore;
  int simScore;
  bool passed;
};

class ExaminationResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ExaminationResult, FinalScoreAndSimScore) {
  const ResultCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.ObjectiveNumber = 5;
  s.CarriedScore = 100;
  s.TickCount = 120;
  s.ExamTotalPoints = c.totalBefore;
  MeetGoal(s, 5);
  LoadScoreScreen(t.sim);
  // The form is shown by hand, and the checks below then expect continuing to have hidden it.
  t.view("frmScore").visible = true;
  t.Click("frmScore.cmdContinue");
  EXPECT_TRUE(t.view("frmCongratsSim").visible);
  EXPECT_FALSE(t.view("frmScore").visible);
  EXPECT_EQ(t.view("frmCongratsSim.lblLabel3").caption, "Final Score: ");
  EXPECT_EQ(t.view("frmCongratsSim.lblLabelC").caption, c.finalScore);
  EXPECT_EQ(s.SimScore, c.simScore);
  EXPECT_EQ(t.view("frmCongratsSim.cmdSaveScore").visible, c.passed);
  EXPECT_EQ(t.view("frmCongratsSim.cmdDontSave").visible, c.passed);
  EXPECT_EQ(t.view("frmCongratsSim.cmdContinue").visible, !c.passed);
  EXPECT_EQ(t.view("frmCongratsSim.lblLabel2").caption,
            c.passed ? "Total Points Earned: " : "Minimum Points Required: ");
}

// Objective 5 adds 105: 100 carried plus the 5 bonus, since 295 + 105 = 400. The percentage is of
// 500. 453 shows 90.6% with SimScore 90. 525 is shown as 100%, like 500. At 399 the score shows
// 79.8%, but SimScore is 0 and the pass buttons stay hidden.
INSTANTIATE_TEST_SUITE_P(Scoring, ExaminationResult,
                         ::testing::Values(ResultCase{"Exactly400", 295, "80%", 80, true},
                                           ResultCase{"Total453", 348, "90.6%", 90, true},
                                           ResultCase{"Total525", 420, "100%", 100, true},
                                           ResultCase{"Total500", 395, "100%", 100, true},
                                           ResultCase{"Total399Fails", 294, "79.8%", 0, false}),
                         testing::CaseName());

// Objective 3 ends with 180, and at most 390 is still possible, below 400. Continuing shows that
// best total and then clears PassNotPossible and CertificationTerminated, so it is shown once.
TEST(Scoring, NotPossibleFailShowsTheBestTotalStillPossibleOnce) {
  TestSim t;
  PlantState& s = t.s();
  s.ObjectiveNumber = 3;
  s.CarriedScore = 60;
  s.TickCount = 700;
  s.ExamTotalPoints = 120;  // 180 after this run: 180 + 525 - 315 = 390
  LoadScoreScreen(t.sim);
  EXPECT_EQ(s.BestPossibleTotal, 390);
  EXPECT_EQ(s.CertificationTerminated, 1);
  t.view("frmScore").visible = true;
  t.Click("frmScore.cmdContinue");
  EXPECT_EQ(t.view("frmCongratsSim.lblLabel1").caption, "Total Points Earned: ");
  EXPECT_EQ(t.view("frmCongratsSim.lblLabelA").caption, "180");
  EXPECT_EQ(t.view("frmCongratsSim.lblLabelB").caption, "400");
  EXPECT_EQ(t.view("frmCongratsSim.lblLabel3").caption, "Max Points Still Possible: ");
  EXPECT_EQ(t.view("frmCongratsSim.lblLabelC").caption, "390");
  EXPECT_EQ(s.PassNotPossible, 0);
  EXPECT_EQ(s.CertificationTerminated, 0);
}

// `plant` runs after the common setup, with 100 carried and 360 ticks. `lines` is checked against
// txtResults and `reasons` against FailureText.
struct ExitParametersCase {
  const char* name;
  int objective;
  std::function<void(PlantState&)> plant;
  const char* lines;
  const char* reasons;
};

class ExitParameters : public ::testing::TestWithParam<ExitParametersCase> {};

// The 360 ticks set here are the time base of the heatup rate in the objective-2 row.
TEST_P(ExitParameters, LinesAndReasons) {
  const ExitParametersCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  s.ObjectiveNumber = c.objective;
  s.CarriedScore = 100;
  s.TickCount = 360;
  c.plant(s);
  LoadScoreScreen(t.sim);
  EXPECT_EQ(t.view("frmScore.txtResults").caption, c.lines);
  EXPECT_EQ(s.FailureText, c.reasons);
}

INSTANTIATE_TEST_SUITE_P(
    Scoring, ExitParameters,
    ::testing::Values(
        ExitParametersCase{
            "SourceRange", 1,
            [](PlantState& s) {
              // A period of 24.6 is shown rounded as 25 sec. SRM 1234.5 is shown as 1.23E+03 cps,
              // and IRM 37.9 is truncated to 37 %. The block adds the third reason.
              s.ReactorPeriod = 24.6;
              s.SRMCountRate = 1234.5;
              s.IRMRange = 2;
              s.IRMReading = 37.9;
              s.RodWithdrawalBlock = 1;
            },
            "PERIOD:  25 sec\r\nSRM:  1.23E+03 cps\r\nIRM RANGE:  2\r\nIRM:  37 %",
            "IRM NOT RANGE 3 OR ABOVE\r\nPERIOD LESS THAN 30 SECONDS\r\nROD WITHDRAWAL BLOCK\r\n"},
        ExitParametersCase{
            "HeatupTooFastAndScram", 2,
            [](PlantState& s) {
              // A period of -2000 shows INFINITE, as 1000 does in ExitParameterFormats, while
              // -999.4 shows -999 sec. A power of 4.7 shows 4%.
              s.ReactorPeriod = -2000;
              s.APRMPower = 4.7;
              s.RPVTemperature = 240.9;  // (240 - 180) / 360 x 3600 = 600 deg F per hour
              // Adds "REACTOR SCRAM" after the heatup reason.
              s.ScramActive = 1;
            },
            "PERIOD:  INFINITE\r\nREACTOR POWER:  4%\r\nTEMPERATURE:  240 deg F\r\nHEATUP RATE:  600 "
            "deg F/hr",
            "HEATUP RATE > 500 DEG F/HR\r\nREACTOR SCRAM"},
        ExitParametersCase{"TurbineTripped", 3,
                           [](PlantState& s) {
                             s.ReactorPeriod = 500;
                             s.APRMPower = 12.2;
                             s.GeneratorLoad = 0;
                             s.BypassDemand = 3;
                             // A load of 0 and a bypass of 3 each give a reason, and the trip adds
                             // the third.
                             s.TurbineTripped = 1;
                           },
                           "REACTOR POWER:  12%\r\nGEN LOAD:  0 MWe\r\nBYPASS POSITION:  3 %",
                           "GENERATOR LOAD < 150 MWe\r\nBYPASS VALVE OPEN\r\nTURBINE GENERATOR TRIPPED"},
        ExitParametersCase{"FlowShort", 4,
                           [](PlantState& s) {
                             s.ReactorPeriod = 800;
                             s.APRMPower = 52.9;
                             // A flow of 99 fails objective 4 by itself; the power of 52.9 is
                             // shown as 52% without a reason.
                             s.CoreFlow = 99;
                           },
                           "REACTOR POWER:  52%\r\nCORE FLOW:  99 %", "CORE FLOW NOT 100%\r\n"},
        ExitParametersCase{"PowerShortAndPeriodExactly30", 5,
                           [](PlantState& s) {
                             // A period of exactly 30 gives no "PERIOD LESS THAN 30 SECONDS"
                             // reason. Only 99.9 power, shown as 99%, is listed.
                             s.ReactorPeriod = 30;
                             s.APRMPower = 99.9;
                             s.CoreFlow = 100;
                             s.GeneratorLoad = 1150;
                           },
                           "REACTOR POWER:  99%\r\nGEN LOAD:  1150 MWe\r\nCORE FLOW:  100 %",
                           "REACTOR POWER NOT 100%\r\n"}),
    testing::CaseName());

// With every other goal value met, a period of 30 still leaves the objective unmet and counts as
// the first failure. The reason text stays empty, because none of the listed reasons covers it.
TEST(Scoring, PeriodOfExactly30FailsWithoutAReasonForIt) {
  TestSim t;
  PlantState& s = t.s();
  s.ObjectiveNumber = 4;
  s.CarriedScore = 100;
  s.TickCount = 100;
  MeetGoal(s, 4);
  s.ReactorPeriod = 30;
  LoadScoreScreen(t.sim);
  EXPECT_EQ(s.ObjectiveMet, 0);
  EXPECT_EQ(s.FailureText, "");
  EXPECT_EQ(s.FailedOnce, 1);
}

// A run of 4500 ticks shows only 15 minutes. The whole hour is kept separately in DurationHours.
TEST(Scoring, SeventyFiveMinutesShowFifteenMinutes) {
  TestSim t;
  t.s().ObjectiveNumber = 1;
  t.s().CarriedScore = 100;
  t.s().TickCount = 75 * 60;
  LoadScoreScreen(t.sim);
  EXPECT_EQ(t.view("frmScore.txtDuration").caption, "15 Min 0 Sec ");
  EXPECT_EQ(t.s().DurationHours, 1);
}

// A period of 0.4 rounds to nothing and shows only " sec". Below 1000 the SRM is truncated with no
// unit: 999.9 shows 999. At 1000 it shows as a plain integer, and at 1e6 in scientific form with
// "cps".
TEST(Scoring, ExitParameterFormats) {
  EXPECT_EQ(PeriodExitText(0.4), " sec");
  EXPECT_EQ(PeriodExitText(-999.4), "-999 sec");
  EXPECT_EQ(PeriodExitText(1000), "INFINITE");
  EXPECT_EQ(SRMExitText(1000), "1000");
  EXPECT_EQ(SRMExitText(999.9), "999");
  EXPECT_EQ(SRMExitText(1000000), "1.00E+06 cps");
}

}  // namespace
}  // namespace oxa
