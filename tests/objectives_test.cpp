// The objective clock: hours, minutes and seconds of the time in an objective and their texts, " 0d" for
// 0..9, a blank before larger values (two before hours of ten or more).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "training/objectives.h"

namespace oxa {
namespace {

// A time in seconds and the three texts expected for it.
struct ClockCase {
  const char* name;
  double seconds;
  const char* hours;
  const char* minutes;
  const char* secondsText;
};

class ObjectiveClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ObjectiveClock, FieldsAndTexts) {
  const ClockCase& c = GetParam();
  PlantState s;
  // FormatClockFrom fills both the numeric clock fields and their texts in s.
  FormatClockFrom(s, c.seconds);
  EXPECT_EQ(s.ClockHoursText, c.hours);
  EXPECT_EQ(s.ClockMinutesText, c.minutes);
  EXPECT_EQ(s.ClockSecondsText, c.secondsText);
}

// 9.99 drops its fraction and shows " 09". 3725 is 1 h 2 min 5 s. 36061 is 10 h 1 min 1 s, so the
// hours text takes two blanks. -5 splits into minutes -1 and seconds 55 with hours 0, and the
// negative minute takes a single blank.
INSTANTIATE_TEST_SUITE_P(Objectives, ObjectiveClock,
                         ::testing::Values(ClockCase{"Start", 0, " 00", " 00", " 00"},
                                           ClockCase{"FractionIgnored", 9.99, " 00", " 00", " 09"},
                                           ClockCase{"TenSeconds", 10, " 00", " 00", " 10"},
                                           ClockCase{"OneHourTwoMinutesFive", 3725, " 01", " 02", " 05"},
                                           ClockCase{"TenHours", 36061, "  10", " 01", " 01"},
                                           ClockCase{"BeforeTheStart", -5, " 00", " -1", " 55"}),
                         oxa::testing::CaseName());

// The texts are those of the printf conversions " 0%ld", " %ld" and "  %ld", second by second.
TEST(ObjectiveClock, TextsMatchPrintfOverTenHours) {
  // Rebuilds the expected text: values 0..9 get " 0", hours of 10 or more get two blanks, and
  // every other value, negatives included, gets one.
  const auto text = [](long value, bool hours) {
    char buffer[32];
    if (value >= 0 && value <= 9) {
      std::snprintf(buffer, sizeof buffer, " 0%ld", value);
    } else {
      std::snprintf(buffer, sizeof buffer, hours && value >= 10 ? "  %ld" : " %ld", value);
    }
    return std::string(buffer);
  };
  // A step of 7 shares no factor with 60, so the seconds field takes every value 0..59 across the
  // range. ASSERT stops at the first mismatch and reports t.
  for (int t = -120; t <= 11 * 3600; t += 7) {
    PlantState s;
    FormatClockFrom(s, t);
    ASSERT_EQ(s.ClockHoursText, text(static_cast<long>(s.ClockHours), true)) << t;
    ASSERT_EQ(s.ClockMinutesText, text(static_cast<long>(s.ClockMinutes), false)) << t;
    ASSERT_EQ(s.ClockSecondsText, text(static_cast<long>(s.ClockSeconds), false)) << t;
  }
}

// ---- The objective window and the panel's pop-up ----

struct TextCase {
  const char* name;
  int objective;
  const char* heading;  // the first words of the objective's page
};

class ObjectiveText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ObjectiveText, WindowShowsTheNumberAndThePage) {
  testing::TestSim t;
  // Points at the source tree's Data folder, so the real objective pages are loaded. The heading
  // may appear anywhere in the page text.
  t.sim.dataDir = std::string(OXA_SOURCE_DIR) + "/Data";
  t.s().ObjectiveNumber = GetParam().objective;
  ShowObjectiveWindow(t.sim);
  EXPECT_TRUE(t.view("frmObjective").visible);
  EXPECT_TRUE(t.view("frmBlank").visible);
  EXPECT_EQ(t.view("frmObjective.lblObjectiveNum").caption, std::to_string(GetParam().objective));
  EXPECT_NE(t.view("frmObjective.rtbObjective").caption.find(GetParam().heading), std::string::npos)
      << t.view("frmObjective.rtbObjective").caption;
}

INSTANTIATE_TEST_SUITE_P(Objectives, ObjectiveText,
                         ::testing::Values(TextCase{"SourceRange", 1, "GO CRITICAL"},
                                           TextCase{"Heatup", 2, "HEAT UP THE REACTOR"},
                                           TextCase{"TurbineStartup", 3, "START THE TURBINE"},
                                           TextCase{"CoreFlow", 4, "RAISE POWER WITH CORE FLOW"},
                                           TextCase{"FullPower", 5, "TAKE THE PLANT TO 100 PERCENT POWER"}),
                         oxa::testing::CaseName());

TEST(ObjectiveWindow, MissingPageNamesItsFileAndAllDoneLoadsNothing) {
  // The page text must name the missing file obj2.rtf. Objective 6 leaves both the number and the
  // page captions empty.
  testing::TestSim t;  // a data folder that does not exist
  t.s().ObjectiveNumber = 2;
  ShowObjectiveWindow(t.sim);
  EXPECT_NE(t.view("frmObjective.rtbObjective").caption.find("obj2.rtf"), std::string::npos);
  testing::TestSim done;
  done.s().ObjectiveNumber = 6;
  ShowObjectiveWindow(done.sim);
  EXPECT_EQ(done.view("frmObjective.lblObjectiveNum").caption, "");
  EXPECT_EQ(done.view("frmObjective.rtbObjective").caption, "");
}

TEST(ObjectiveWindow, ContinueStartsTheObjectivesRunAsAFreeRun) {
  testing::TestSim t;
  t.view("frmPanel").visible = false;
  // ObjectiveNumber 4 starts initial condition 4. The lesson number and tutorial step left by a
  // lesson must be cleared, and CarriedScore becomes Score after one tick.
  t.s().ObjectiveNumber = 4;
  t.s().CarriedScore = 70;
  t.s().LessonNumber = 3;  // left by a lesson
  t.s().TutorialStep = 305;
  ShowObjectiveWindow(t.sim);
  t.Click("frmObjective.cmdContinue");
  EXPECT_FALSE(t.view("frmObjective").visible);
  EXPECT_TRUE(t.view("frmPanel").visible);
  EXPECT_EQ(t.s().ICNumber, 4);
  EXPECT_EQ(t.s().ICName, "20 PERCENT POWER");
  EXPECT_EQ(t.s().LessonNumber.Value(), 0);
  EXPECT_EQ(t.s().TutorialStep, 0);
  EXPECT_EQ(t.view("frmPanel.cmdExitSim").caption, "EXIT OBJECTIVE");
  t.RunTicks(1);
  EXPECT_EQ(t.s().Score.Value(), 70);
  // SHOW OBJECTIVE: the pop-up with the objective's text; again: hidden.
  t.Click("frmPanel.cmdObjective");
  EXPECT_TRUE(t.view("frmPopObjective").visible);
  EXPECT_EQ(t.view("frmPopObjective.lblObjectiveNum").caption, "4");
  // This sim has no data folder, so the pop-up's text names the missing obj4.rtf.
  EXPECT_NE(t.view("frmPopObjective.rtbPopObjective").caption.find("obj4.rtf"), std::string::npos);
  EXPECT_EQ(t.view("frmPanel.cmdObjective").caption, "HIDE OBJECTIVE");
  t.Click("frmPanel.cmdObjective");
  EXPECT_FALSE(t.view("frmPopObjective").visible);
}

// The pop-up is left shown when the first objective ends. Starting the next objective must hide it
// again and reset the button caption.
TEST(ObjectiveWindow, EachObjectiveStartsWithItsPopUpHidden) {
  testing::TestSim t;
  t.view("frmPanel").visible = false;
  t.s().ObjectiveNumber = 1;
  t.s().CarriedScore = 100;
  ShowObjectiveWindow(t.sim);
  t.Click("frmObjective.cmdContinue");
  t.RunTicks(1);
  t.Click("frmPanel.cmdObjective");
  ASSERT_TRUE(t.view("frmPopObjective").visible);
  // Left with the pop-up shown.
  t.Click("frmPanel.cmdExitSim");
  // Two ticks are needed for the exit to reach the score screen.
  t.RunTicks(2);
  ASSERT_TRUE(t.view("frmScore").visible);

  // The next objective (as the score screen's CONTINUE leads to it).
  t.s().ObjectiveNumber = 2;
  ShowObjectiveWindow(t.sim);
  t.Click("frmObjective.cmdContinue");
  t.RunTicks(1);
  EXPECT_FALSE(t.view("frmPopObjective").visible);
  EXPECT_EQ(t.view("frmPanel.cmdObjective").caption, "SHOW OBJECTIVE");
  // The first press shows it.
  t.Click("frmPanel.cmdObjective");
  EXPECT_TRUE(t.view("frmPopObjective").visible);
  EXPECT_EQ(t.view("frmPopObjective.lblObjectiveNum").caption, "2");
  EXPECT_EQ(t.view("frmPanel.cmdObjective").caption, "HIDE OBJECTIVE");
}

TEST(ObjectiveWindow, ExitCertificationAsksAndNoKeepsTheExamination) {
  testing::TestSim t;
  t.s().ObjectiveNumber = 2;
  ShowObjectiveWindow(t.sim);
  const int beeps = t.sim.beepCount;
  // EXIT beeps exactly once and asks for confirmation. NO closes the question and returns to an
  // enabled objective window with the objective number unchanged.
  t.Click("frmObjective.cmdExit");
  EXPECT_EQ(t.sim.beepCount, beeps + 1);
  EXPECT_TRUE(t.view("frmExitMessageObjective").visible);
  EXPECT_EQ(t.view("frmExitMessageObjective.Label1").caption, "ALL POINTS WILL BE LOST.");
  EXPECT_EQ(t.view("frmExitMessageObjective.Label2").caption, "ARE YOU SURE YOU WANT TO EXIT THE EXAM?");
  t.Click("frmExitMessageObjective.cmdN");
  EXPECT_FALSE(t.view("frmExitMessageObjective").visible);
  EXPECT_TRUE(t.view("frmObjective").visible);
  EXPECT_TRUE(t.view("frmObjective").enabled);
  EXPECT_EQ(t.s().ObjectiveNumber, 2);
}

}  // namespace
}  // namespace oxa
