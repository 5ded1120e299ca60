// Program flow from start-up, played by the scripts of tests/flows through the headless runner as
// `oxa-sim --start` plays them: the screen-size note, the title screen and welcome preference, the main
// menu's runs, the lesson and demonstration menus, and the custom IC windows across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/menus.h"
#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"
#include "training/students.h"

namespace oxa {
namespace {

using testing::CopyDataFolder;
using testing::ScratchDir;

class Flows : public ::testing::Test {
 protected:
  Flows() : data(CopyDataFolder(scratch)) { std::filesystem::remove(data / "First.dat"); }

  // Plays tests/flows/<name>.txt from program start; the runner stays for the checks.
  HeadlessRunner& Play(const std::string& name, long ticks = 100, int width = 1280, int height = 1024) {
    RunOptions options;
    options.start = true;
    options.screenWidth = width;
    options.screenHeight = height;
    options.ticks = ticks;
    options.dataDir = data;
    options.today = "2/14/2026";
    const Status parsed =
        ParseScriptFile(std::string(OXA_SOURCE_DIR) + "/tests/flows/" + name + ".txt", options.script);
    EXPECT_TRUE(parsed.ok) << parsed.message;
    runner = std::make_unique<HeadlessRunner>(std::move(options));
    const Status ran = runner->Run();
    EXPECT_TRUE(ran.ok) << ran.message;
    return *runner;
  }
  bool Shown(const char* window) { return runner->sim().view[window].visible; }
  const std::string& Caption(const char* control) { return runner->sim().view[control].caption; }
  long Count(const std::string& effect) {
    const auto& log = runner->host().log;
    return std::count(log.begin(), log.end(), effect);
  }

  ScratchDir scratch;
  std::filesystem::path data;
  std::unique_ptr<HeadlessRunner> runner;
};

TEST_F(Flows, FirstStartShowsTheWelcomeOnceItsBoxIsCleared) {
  Play("first_start");
  EXPECT_EQ(Count("show frmWelcomeOXA"), 1);
  EXPECT_EQ(Count("show frmInit"), 2);
  EXPECT_EQ(Count("show frmAbout"), 1);
  EXPECT_EQ(ReadWelcomePreference(data), "Kill Welcome");
  EXPECT_TRUE(runner->host().programEnded);
  EXPECT_EQ(runner->sim().endReason, "program ended");
  EXPECT_EQ(runner->sim().ticksCompleted, 0);
}

TEST_F(Flows, NarrowScreenNoteContinuesToTheTitleScreen) {
  Play("narrow_continue", 100, 800, 600);
  EXPECT_EQ(Count("show frmResolutionLowTerminateMessage"), 1);
  EXPECT_TRUE(Shown("frmSplashReg"));
  EXPECT_TRUE(Shown("frmBlank"));
  EXPECT_FALSE(runner->host().programEnded);
  EXPECT_EQ(runner->sim().endReason, "the script has ended");
}

TEST_F(Flows, NarrowScreenNoteExitEndsTheProgramAtOnce) {
  Play("narrow_exit", 100, 1023, 768);
  EXPECT_TRUE(runner->host().programEnded);
  // The ENTER after it never ran: the program had ended.
  EXPECT_EQ(Count("show frmSplashReg"), 0);
  EXPECT_EQ(Count("show frmWelcomeOXA"), 0);
}

TEST_F(Flows, EachInitialConditionButtonStartsItsRunAndComesBack) {
  Play("ic_buttons");
  // The menu once, then again after each of the six runs.
  EXPECT_EQ(Count("show frmInit"), 7);
  EXPECT_EQ(runner->sim().state.ICNumber, 6);
  EXPECT_EQ(runner->sim().state.ICName, "100 PERCENT POWER");
  EXPECT_TRUE(Shown("frmInit"));
  EXPECT_FALSE(Shown("frmPanel"));
  // Ticks count from program start, across the six runs.
  EXPECT_GE(runner->sim().ticksCompleted, 18);
}

TEST_F(Flows, DemonstrationsStartFromTheirWindowAndReturnToIt) {
  Play("demonstration", 20);
  const PlantState& s = runner->sim().state;
  EXPECT_EQ(Count("show frmAccidents"), 2);  // opened, then again after the manual scram
  EXPECT_EQ(s.LessonNumber, 7);
  // The design-basis accident: its window with only its own button.
  EXPECT_TRUE(Shown("frmECCS"));
  EXPECT_TRUE(runner->sim().view["frmECCS.cmdDBA"].enabled);
  EXPECT_FALSE(runner->sim().view["frmECCS.cmdSmallBreak"].enabled);
  EXPECT_FALSE(runner->sim().view["frmECCS.cmdSORV"].enabled);
  EXPECT_EQ(runner->sim().endReason, "tick limit");
}

TEST_F(Flows, LessonStartsFromTheTutorialMenuAndReturnsToIt) {
  Play("lesson");
  EXPECT_EQ(Count("show frmTutorial"), 2);
  EXPECT_GE(runner->sim().ticksCompleted, 3);
  EXPECT_TRUE(Shown("frmTutorial"));
  EXPECT_FALSE(Shown("frmPanel"));
  EXPECT_EQ(runner->sim().state.TutorialActive, 0);
}

TEST_F(Flows, SavedSnapshotSurvivesARestartAndStartsFromCustomIC) {
  Play("save_snapshot");
  EXPECT_TRUE(runner->host().programEnded);
  const std::string description = ReadSlotDescription(data, 1);
  EXPECT_EQ(description.rfind("POWER ASCENSION HOLD POINT  (", 0), 0u) << description;
  const double savedPower = runner->sim().state.ReactorPower;

  // A new program on the same folder.
  Play("load_snapshot", 3);
  const PlantState& s = runner->sim().state;
  EXPECT_EQ(runner->sim().view["frmCustomIC.lblCustomICName(1)"].caption, description);
  EXPECT_EQ(s.ICNumber, 7);
  EXPECT_EQ(s.ICDescription, description);
  EXPECT_TRUE(Shown("frmPanel"));
  EXPECT_NEAR(s.ReactorPower, savedPower, 0.05 * savedPower + 0.5);
}

TEST_F(Flows, DeleteAsksAndYesEmptiesTheSlot) {
  ASSERT_TRUE(WriteSlotDescription(data, 2, "KEEP ME  (1/2/2026)").ok);
  Play("delete_slot");
  EXPECT_EQ(Count("show frmDeleteICMessage"), 2);
  EXPECT_EQ(ReadSlotDescription(data, 2), "EMPTY");
  EXPECT_TRUE(Shown("frmInit"));
}

TEST_F(Flows, FullSlotsGiveTheirMessageUntilItIsAnswered) {
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    ASSERT_TRUE(WriteSlotDescription(data, slot, "USED " + std::to_string(slot)).ok);
  }
  Play("full_slots", 10);
  EXPECT_EQ(Count("message All ten Custom IC's have been created.  Delete one or more to save a new IC."), 1);
  EXPECT_EQ(Count("answer All ten Custom IC's have been created.  Delete one or more to save a new IC."), 1);
  EXPECT_TRUE(runner->host().openMessages.empty());
  EXPECT_FALSE(Shown("frmPopSnapIC"));
  for (int slot = 1; slot <= kSlotCount; ++slot)
    EXPECT_EQ(ReadSlotDescription(data, slot), "USED " + std::to_string(slot));
  EXPECT_EQ(runner->sim().endReason, "tick limit");
}

// ---- Certification ----

TEST_F(Flows, StudentPassesBothExaminationsAndIsCertified) {
  Play("certification_pass", 5000);
  const PlantState& s = runner->sim().state;
  // Five objectives, each met within its bonus time: 5 x 105 points.
  EXPECT_EQ(Count("show frmScore"), 5);
  EXPECT_EQ(s.ExamTotalPoints.Value(), 525);
  EXPECT_EQ(Count("show frmScramMessageCert") + Count("show frmOutofPhaseMessageCert") +
                Count("show frmPointsZeroMessage"),
            0);
  EXPECT_EQ(runner->sim().certification.exam.ExamBank, 1);  // the answers of the script are bank 1's
  ASSERT_TRUE(Shown("frmCertification"));
  EXPECT_EQ(Caption("frmCertification.lblWelcome"), "Jane Operator");
  EXPECT_EQ(Caption("frmCertification.lblSimScore"), "100 %");
  EXPECT_EQ(Caption("frmCertification.lblSimDate"), "2/14/2026");
  EXPECT_EQ(Caption("frmCertification.lblWrittenScore"), "85 %");
  EXPECT_EQ(Caption("frmCertification.lblWrittenDate"), "2/14/2026");
  EXPECT_EQ(Caption("frmCertification.lblOverallScore"), "92.5%");
  EXPECT_EQ(Caption("frmCertification.lblCertification"), "CERTIFIED SENIOR REACTOR OPERATOR");
  EXPECT_FALSE(runner->sim().view["frmCertification.cmdSimExam"].enabled);
  EXPECT_FALSE(runner->sim().view["frmCertification.cmdWritten"].enabled);
  EXPECT_EQ(s.ObjectiveNumber, 0);
  // The record on disk.
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(data / "Students.dat", file).ok);
  ASSERT_EQ(file.RecordCount(), 2);
  EXPECT_EQ(TrimmedName(file.records[1].StudentName), "Jane Operator");
  EXPECT_EQ(file.records[1].SimScore, 100);
  EXPECT_EQ(file.records[1].WrittenScore, 85);
  EXPECT_EQ(file.records[1].SimExamDate, "2/14/2026");
  EXPECT_TRUE(VerifyPassword(file.records[1].password, "correct-horse"));
}

TEST_F(Flows, FailedFirstRunGivesOneMoreTryFromFiftyPointsLess) {
  // Stopped in the first tick of the second run.
  Play("certification_second_try", 4);
  EXPECT_TRUE(Shown("frmPanel"));
  EXPECT_EQ(runner->sim().state.ObjectiveNumber, 1);
  EXPECT_EQ(runner->sim().state.Score.Value(), 50);
  EXPECT_EQ(Caption("frmPanel.lblScore"), "50");
  EXPECT_EQ(runner->sim().state.ExamTotalPoints.Value(), 105);
  // The whole script, from a fresh student file: the second failure ends the examination.
  std::filesystem::remove(data / "Students.dat");
  Play("certification_second_try");
  EXPECT_TRUE(Shown("frmScore"));
  EXPECT_EQ(Caption("frmScore.txtResults3"), "ALL OBJECTIVE\r\nPOINTS LOST\r\nCERTIFICATION TERMINATED");
  EXPECT_FALSE(runner->sim().view["frmScore.cmdExit"].visible);
  EXPECT_EQ(runner->sim().state.ExamTotalPoints.Value(), 0);
  EXPECT_EQ(runner->sim().state.CertificationTerminated.Value(), 1);
}

TEST_F(Flows, ScramEndsTheObjectiveAfterItsMessage) {
  Play("certification_scram");
  EXPECT_EQ(Count("show frmScramMessageCert"), 1);
  EXPECT_EQ(Count("hide frmScramMessageCert"), 1);
  EXPECT_EQ(runner->sim().endReason, "the script has ended");
  EXPECT_TRUE(Shown("frmScore"));
  EXPECT_FALSE(Shown("frmPanel"));
  EXPECT_NE(Caption("frmScore.txtResults2").find("REACTOR SCRAM"), std::string::npos);
  EXPECT_EQ(Caption("frmScore.txtResults3"),
            "OBJECTIVE NOT MET\r\nONE MORE CHANCE\r\nTRY AGAIN\r\n\r\nPOINTS DEDUCTED: 50");
  // The message stood 5 s: the score screen came after the tick of the scram and no other.
  EXPECT_EQ(runner->sim().ticksCompleted, 10);
}

TEST_F(Flows, AllPointsLostEndsTheExamination) {
  Play("certification_points_zero");
  EXPECT_EQ(Count("show frmPointsZeroMessage"), 1);
  EXPECT_TRUE(Shown("frmScore"));
  EXPECT_EQ(Caption("frmScore.txtResults3"), "ALL OBJECTIVE\r\nPOINTS LOST\r\nCERTIFICATION TERMINATED");
  EXPECT_EQ(runner->sim().state.CarriedScore.Value(), 0);
  EXPECT_EQ(runner->sim().state.Score.Value(), 0);
}

TEST_F(Flows, PassOutOfReachAfterObjectiveTwoEndsTheExamination) {
  Play("certification_not_possible", 1000);
  EXPECT_TRUE(Shown("frmScore"));
  EXPECT_EQ(Caption("frmScore.lblObjectiveNum"), "OBJECTIVE NO. 2 RESULTS");
  EXPECT_EQ(Caption("frmScore.txtResults3"),
            "CAN NO LONGER ACHIEVE PASSING SCORE OF 400 POINTS\r\nCERTIFICATION TERMINATED");
  EXPECT_EQ(Caption("frmScore.txtResults2"),
            "Objective Points Deducted:  70\r\nPoints Earned This Objctive:  35\r\nTotal Points All "
            "Objectives:  80");
  EXPECT_EQ(runner->sim().state.BestPossibleTotal.Value(), 395);
  EXPECT_TRUE(runner->sim().view["frmScore.cmdExit"].visible);
}

// An action at the same tick as the answer to a modal window runs after that answer's continuation,
// in file order: it finds the window the answer returned to working again.
TEST_F(Flows, ActionAfterTheLockInMessagesOkMovesToTheNextQuestion) {
  Play("answer_then_next");
  EXPECT_TRUE(Shown("frmExam"));
  EXPECT_FALSE(Shown("frmExitMessageLockin"));
  EXPECT_EQ(Caption("frmExam.lblQuestionNum"), "QUESTION  2  OF 20");
}

TEST_F(Flows, ActionAfterExitCertificationsYesUsesTheCertificationScreen) {
  Play("answer_then_take_exam");
  EXPECT_FALSE(Shown("frmObjective"));
  EXPECT_FALSE(Shown("frmCertification"));
  EXPECT_TRUE(Shown("frmExam"));
  EXPECT_EQ(Count("show frmExam"), 1);
}

// A run held where no tick can come (the turbine synchronising, the breaker never closed) ends with the
// same message as a run started with --ic, instead of running on for ever.
TEST_F(Flows, RunLeftSynchronisingEndsWithTheNoTickMessage) {
  RunOptions options;
  options.start = true;
  options.ticks = 5000;
  options.dataDir = data;
  ASSERT_TRUE(
      ParseScriptFile(std::string(OXA_SOURCE_DIR) + "/tests/flows/left_synchronising.txt", options.script)
          .ok);
  bool synchronising = false;
  options.observer = [&synchronising](const Sim& sim) {
    if (sim.state.TurbineTargetSpeed == 1800 && sim.state.TurbineSpeed >= 1800) synchronising = true;
    // Far past the limit: the runner would never end by itself.
    if (sim.scheduler.Now() > 10 * kNoTickLimitSeconds) throw std::runtime_error("the run goes on");
  };
  HeadlessRunner runner(std::move(options));
  const Status ran = runner.Run();
  EXPECT_TRUE(synchronising);
  EXPECT_FALSE(ran.ok);
  EXPECT_EQ(ran.message, NoTickMessage(kNoTickLimitSeconds));
  EXPECT_EQ(NoTickMessage(kNoTickLimitSeconds), "no tick completed in 36000 simulated seconds");
  EXPECT_EQ(runner.sim().ticksCompleted, 432);
}

// The tick limit reached while the turbine rolls (no tick runs there) still says why the program ended.
TEST_F(Flows, TickLimitInsideTheTurbineRunUpNamesItsEnd) {
  Play("left_synchronising", 432);
  EXPECT_EQ(runner->sim().ticksCompleted, 432);
  EXPECT_EQ(runner->sim().endReason, "tick limit");
}

}  // namespace
}  // namespace oxa
