/*
 * Judges each objective run of the simulator examination and drives the score screen frmScore and
 * the result window frmCongratsSim. LoadScoreScreen works in a fixed order. It takes the run time
 * from TickCount, then the exit parameters and failure reasons, then clears TickCount. It then
 * tests the goal, adds the run's points to ExamTotalPoints and checks whether 400 is still within
 * reach. The flags it leaves in the plant record (ObjectiveMet, FailedOnce,
 * CertificationTerminated, PassNotPossible) are what ScoreContinue reads on CONTINUE to choose the
 * fail page, the pass page or the next objective window.
 */
#include "training/scoring.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/actions.h"
#include "core/format.h"
#include "core/rich_text.h"
#include "training/certification.h"
#include "training/objectives.h"

namespace oxa {

namespace {

// Line end placed between the lines of the multi-line result boxes.
constexpr const char* kCrLf = "\r\n";

std::string Text(double value) {
  return NumberText(value);
}

// Rounds down, not toward zero: 52.9 becomes 52 and -0.5 becomes -1, so goal and reason checks
// compare whole percent and degrees.
int Whole(double value) {
  return static_cast<int>(std::floor(value));
}

// Points earned in the run: the run's score and the bonus when the run ended in time.
double EarnedPoints(const PlantState& s) {
  // Example: a run handing on 50 points that ended within its time limit earns 55.
  return s.CarriedScore + (s.TimeBonus != 0 ? 5 : 0);
}

// Only ever turns the text red; nothing here sets it back, so a red box stays red until
// LoadScoreScreen resets the window.
void SetResultText(Sim& sim, const char* box, std::string text, bool red) {
  Control& c = Ctl(sim, std::string("frmScore.") + box);
  c.caption = std::move(text);
  if (red) c.foreColor = kRed;
}

// DurationCalc: the run time split as the objective clock splits it.
void DurationCalc(Sim& sim) {
  PlantState& s = sim.state;
  // A scratch record receives the split, so the live ClockHours, ClockMinutes and ClockSeconds of
  // sim.state shown by the objective clock are not overwritten.
  PlantState clock;
  FormatClockFrom(clock, s.TickCount);
  s.DurationHours = clock.ClockHours;
  s.DurationMinutes = clock.ClockMinutes;
  s.DurationSeconds = clock.ClockSeconds;
}

// The objective's goal, beyond no scram, no rod withdrawal block and a period longer than 30 s.
bool GoalMet(const PlantState& s, int n) {
  // The period test is written as "not above 30", so a period of exactly 30 s also misses the
  // goal.
  if (s.ScramActive != 0 || s.RodWithdrawalBlock != 0 || !(std::fabs(s.ReactorPeriod) > 30)) return false;
  // Power and flow are floored before the range checks: APRM power 52.9 counts as 52 and meets
  // objective 4, while 53.0 does not.
  const int power = Whole(s.APRMPower);
  const int flow = Whole(s.CoreFlow);
  switch (n) {
    case 1:
      return s.IRMRange >= 3;
    case 2:
      return s.RPVTemperature >= 225 && s.HeatupRateResult < 500;
    case 3:
      return s.BypassDemand == 0 && s.GeneratorLoad >= 150;
    case 4:
      return power >= 48 && power <= 52 && flow == 100;
    case 5:
      return s.BypassDemand == 0 && power == 100 && flow == 100;
    default:
      return false;
  }
}

// Parameters: the run time, the exit parameters, the bonus and the reasons the goal was missed.
void Parameters(Sim& sim) {
  PlantState& s = sim.state;
  const int n = s.ObjectiveNumber;
  // Read here because LoadScoreScreen clears TickCount right after this function; both the bonus
  // and the heat-up rate rest on it.
  const int ticks = s.TickCount;
  // Run time (the hours are not shown) and the bonus.
  SetCaption(sim, "frmScore.txtDuration",
             Text(s.DurationMinutes) + " Min " + Text(s.DurationSeconds) + " Sec ");
  // -1 marks the bonus as earned. Example: objective 1 ending at 250 ticks is within its 270
  // limit, so TimeBonus is -1 and 5 points are added later; at 271 ticks it is 0.
  s.TimeBonus = n >= 1 && n <= kObjectiveCount && ticks <= kBonusTimeLimit[n] ? -1 : 0;
  // Formats.
  s.PeriodText = PeriodExitText(s.ReactorPeriod);
  s.SRMText = SRMExitText(s.SRMCountRate);
  // Objective 2's heat-up rate from 180 deg F; a run left before its first tick measured none.
  if (n == 2) {
    // Example: RPV temperature 230.7 floors to 230, which is 50 degrees above 180; over 300 ticks
    // that gives 50 / 300 × 3600 = 600 deg F/hr. A falling temperature gives a negative rate,
    // which is stored as 0.
    const double rate =
        ticks > 0 ? std::floor((Whole(s.RPVTemperature) - 180) / static_cast<double>(ticks) * 3600) : 0;
    s.HeatupRateResult = rate < 0 ? 0 : rate;
  }
  // Exit parameters.
  const std::string power = "REACTOR POWER:  " + IntText(s.APRMPower) + "%";
  const std::string period = "PERIOD:  " + s.PeriodText;
  std::string lines;
  // Each objective lists only the values its goal judges, joined by CR LF; any other
  // ObjectiveNumber leaves txtResults empty.
  switch (n) {
    case 1:
      lines = period + kCrLf + "SRM:  " + s.SRMText + kCrLf + "IRM RANGE:  " + Text(s.IRMRange) + kCrLf +
              "IRM:  " + IntText(s.IRMReading) + " %";
      break;
    case 2:
      lines = period + kCrLf + power + kCrLf + "TEMPERATURE:  " + IntText(s.RPVTemperature) + " deg F" +
              kCrLf + "HEATUP RATE:  " + Text(s.HeatupRateResult) + " deg F/hr";
      break;
    case 3:
      lines = power + kCrLf + "GEN LOAD:  " + Text(s.GeneratorLoad) + " MWe" + kCrLf +
              "BYPASS POSITION:  " + Text(s.BypassDemand) + " %";
      break;
    case 4:
      lines = power + kCrLf + "CORE FLOW:  " + IntText(s.CoreFlow) + " %";
      break;
    case 5:
      lines = power + kCrLf + "GEN LOAD:  " + Text(s.GeneratorLoad) + " MWe" + kCrLf +
              "CORE FLOW:  " + IntText(s.CoreFlow) + " %";
      break;
    default:
      break;
  }
  SetCaption(sim, "frmScore.txtResults", lines);
  // Reasons, one a line; the last of each objective without a line end. The text starts empty, so that
  // nothing of an earlier run can stand before this run's reasons.
  std::string& reasons = s.FailureText;
  reasons.clear();
  // A reason whose condition is false adds nothing; LoadScoreScreen appends one CR LF after the
  // whole text when it shows it.
  const auto reason = [&reasons](bool applies, const char* text, bool lineEnd = true) {
    if (!applies) return;
    reasons += text;
    if (lineEnd) reasons += kCrLf;
  };
  // The same conditions GoalMet weighs, listed one by one so the student sees every cause at once;
  // power and flow are floored the same way.
  const bool shortPeriod = std::fabs(s.ReactorPeriod) < 30;
  const bool blocked = s.RodWithdrawalBlock == 1;
  const bool scram = s.ScramActive != 0;
  const int aprm = Whole(s.APRMPower);
  const int flow = Whole(s.CoreFlow);
  switch (n) {
    case 1:
      reason(s.IRMRange < 3, "IRM NOT RANGE 3 OR ABOVE");
      reason(shortPeriod, "PERIOD LESS THAN 30 SECONDS");
      reason(blocked, "ROD WITHDRAWAL BLOCK");
      reason(scram, "REACTOR SCRAM", false);
      break;
    case 2:
      reason(Whole(s.RPVTemperature) < 225, "TEMPERATURE < 225 DEG F");
      reason(s.HeatupRateResult > 500, "HEATUP RATE > 500 DEG F/HR");
      reason(shortPeriod, "PERIOD LESS THAN 30 SECONDS");
      reason(blocked, "ROD WITHDRAWAL BLOCKED");
      reason(scram, "REACTOR SCRAM", false);
      break;
    case 3:
      reason(s.GeneratorLoad < 150, "GENERATOR LOAD < 150 MWe");
      reason(s.BypassDemand > 0, "BYPASS VALVE OPEN");
      reason(shortPeriod, "PERIOD LESS THAN 30 SECONDS");
      reason(blocked, "ROD WITHDRAWAL BLOCKED");
      reason(scram, "REACTOR SCRAM");
      reason(s.OutOfPhaseSynch == 1, "SYNCHRONIZED OUT OF PHASE");
      reason(s.TurbineTripped == 1, "TURBINE GENERATOR TRIPPED", false);
      break;
    case 4:
      reason(aprm < 48 || aprm > 52, "REACTOR POWER NOT 48% TO 52%");
      reason(flow != 100, "CORE FLOW NOT 100%");
      reason(shortPeriod, "PERIOD LESS THAN 30 SECONDS");
      reason(blocked, "ROD WITHDRAWAL BLOCKED");
      reason(scram, "REACTOR SCRAM", false);
      break;
    case 5:
      reason(aprm != 100, "REACTOR POWER NOT 100%");
      reason(flow != 100, "CORE FLOW NOT 100%");
      reason(s.BypassDemand > 0, "BYPASS VALVE OPEN");
      reason(shortPeriod, "PERIOD LESS THAN 30 SECONDS");
      reason(blocked, "ROD WITHDRAWAL BLOCKED");
      reason(scram, "REACTOR SCRAM", false);
      break;
    default:
      break;
  }
}

// Test: the goal, and the termination of the examination.
void Test(Sim& sim) {
  PlantState& s = sim.state;
  const bool met = GoalMet(s, s.ObjectiveNumber);
  // A met goal clears FailedOnce before the termination check, so a met run ends the examination
  // only when it hands on zero points.
  if (met) {
    s.ObjectiveMet = 1;
    s.FailedOnce = 0;
  }
  // Ends the examination when the run hands on zero points, or when a second run of the same
  // objective misses with FailedOnce still set from the first miss.
  if (s.CarriedScore == 0 || (s.FailedOnce == 1 && !met)) s.CertificationTerminated = 1;
  // The first miss sets FailedOnce; LoadScoreScreen then deducts 50 points and allows one more
  // try.
  if (!met) {
    s.FailedOnce = 1;
    s.ObjectiveMet = 0;
  }
}

// NotPossible: 400 points are out of reach.
void NotPossible(Sim& sim) {
  const PlantState& s = sim.state;
  // Example: CarriedScore 50 with the bonus shows 50 deducted and 55 earned, and the examination
  // total already includes those 55.
  SetResultText(sim, "txtResults2",
                "Objective Points Deducted:  " + Text(100 - Whole(s.CarriedScore)) + kCrLf +
                    "Points Earned This Objctive:  " + Text(EarnedPoints(s)) + kCrLf +
                    "Total Points All Objectives:  " + Text(s.ExamTotalPoints),
                false);
  SetResultText(
      sim, "txtResults3",
      std::string("CAN NO LONGER ACHIEVE PASSING SCORE OF 400 POINTS") + kCrLf + "CERTIFICATION TERMINATED",
      true);
}

// The result window of the simulator examination, loaded afresh with `page` and its three label pairs.
void LoadResultWindow(Sim& sim, const char* page) {
  // The window is reset before each use, so labels from an earlier pass or fail page do not
  // remain.
  sim.view.ResetWindow("frmCongratsSim");
  SetCaption(sim, "frmCongratsSim.rtbCongrats", LoadRichTextPage(sim.dataDir / page));
}

void ScoreContinue(Sim& sim) {
  PlantState& s = sim.state;
  // 1. The texts of this run go.
  for (const char* box : {"txtResults", "txtResults2", "txtResults3"}) SetResultText(sim, box, "", false);
  s.FailureText.clear();
  const double total = s.ExamTotalPoints;
  // The score as a percentage of 500: 450 points give 90%.
  const std::string percent = Text(total / 500 * 100) + "%";
  // 2. Failed.
  if ((s.ObjectiveNumber == 6 && total < kPassingTotal) || s.CertificationTerminated == 1) {
    // Cleared so that a later examination does not start terminated.
    s.CertificationTerminated = 0;
    LoadResultWindow(sim, "FailSim.rtf");
    SetCaption(sim, "frmCongratsSim.lblLabel1", "Total Points Earned: ");
    SetCaption(sim, "frmCongratsSim.lblLabelA", Text(total));
    SetCaption(sim, "frmCongratsSim.lblLabel2", "Minimum Points Required: ");
    SetCaption(sim, "frmCongratsSim.lblLabelB", "400");
    // Only the unreachable-pass path of LoadScoreScreen sets PassNotPossible; that path keeps
    // ExamTotalPoints, so the page shows the real total beside the maximum still possible.
    if (s.PassNotPossible != 0) {
      SetCaption(sim, "frmCongratsSim.lblLabel3", "Max Points Still Possible: ");
      SetCaption(sim, "frmCongratsSim.lblLabelC", Text(s.BestPossibleTotal));
      s.PassNotPossible = 0;
    } else {
      SetCaption(sim, "frmCongratsSim.lblLabel3", "Final Score: ");
      SetCaption(sim, "frmCongratsSim.lblLabelC", percent);
    }
    SetVisible(sim, "frmCongratsSim.cmdContinue", true);
    SetVisible(sim, "frmCongratsSim.cmdSaveScore", false);
    SetVisible(sim, "frmCongratsSim.cmdDontSave", false);
    // A failed examination leaves no simulator score; only the pass page offers cmdSaveScore.
    s.SimScore = 0;
    ShowWindow(sim, "frmCongratsSim");
    UnloadWindow(sim, "frmScore");
    return;
  }
  // 3. Passed.
  if (s.ObjectiveNumber == 6 && total >= kPassingTotal) {
    UnloadWindow(sim, "frmPanel");
    UnloadWindow(sim, "frmScore");
    LoadResultWindow(sim, "PassSim.rtf");
    SetCaption(sim, "frmCongratsSim.lblLabel1", "");
    SetCaption(sim, "frmCongratsSim.lblLabelA", "");
    SetCaption(sim, "frmCongratsSim.lblLabel2", "Total Points Earned: ");
    SetCaption(sim, "frmCongratsSim.lblLabelB", Text(total));
    SetCaption(sim, "frmCongratsSim.lblLabel3", "Final Score: ");
    // Totals from 500 up to 525 (with bonuses) show as 100%.
    SetCaption(sim, "frmCongratsSim.lblLabelC", total >= 500 ? "100%" : percent);
    SetVisible(sim, "frmCongratsSim.cmdSaveScore", true);
    SetVisible(sim, "frmCongratsSim.cmdDontSave", true);
    SetVisible(sim, "frmCongratsSim.cmdContinue", false);
    // Example: 510 points give 102, which is capped to 100; 450 points give 90.
    s.SimScore = std::min(100, Whole(total / 500 * 100));
    ShowWindow(sim, "frmCongratsSim");
    return;
  }
  // 4. The next objective, or this one again.
  ShowObjectiveWindow(sim);
  UnloadWindow(sim, "frmScore");
}

}  // namespace

std::string PeriodExitText(double periodSeconds) {
  // Periods of 1000 s or more in either direction read as INFINITE.
  if (std::fabs(periodSeconds) < 1000) return FormatHashes(periodSeconds) + " sec";
  return "INFINITE";
}

std::string SRMExitText(double countsPerSecond) {
  // Counts of exactly 1000 cps and below are shown as whole counts.
  if (countsPerSecond > 1000) return FormatScientific(countsPerSecond) + " cps";
  return IntText(countsPerSecond);
}

// Expects TickCount and the plant state of the run that just ended; it clears TickCount itself.
void LoadScoreScreen(Sim& sim) {
  PlantState& s = sim.state;
  const int n = s.ObjectiveNumber;
  sim.view.ResetWindow("frmScore");
  // 1. Heading.
  SetCaption(sim, "frmScore.lblObjectiveNum", "OBJECTIVE NO. " + std::to_string(n) + " RESULTS");
  // Outside 1..5 only the heading is set, and no score state changes.
  if (n < 1 || n > kObjectiveCount) return;
  // A run can hand on a score below zero (a scram in the tick that took the last points): it has lost
  // all its points.
  if (s.CarriedScore < 0) s.CarriedScore = 0;
  // 2.-5. Run time, exit parameters, goal.
  DurationCalc(sim);
  Parameters(sim);
  // Cleared only after DurationCalc and Parameters have used it, so the next run's clock starts
  // from zero.
  s.TickCount = 0;
  Test(sim);
  // 6. The run's points count, met or not.
  s.ExamTotalPoints = Whole(s.ExamTotalPoints) + Whole(s.CarriedScore) + (s.TimeBonus != 0 ? 5 : 0);
  // 7.-8. Whether 400 can still be reached; objective 5 is always scored.
  s.BestPossibleTotal = Whole(s.ExamTotalPoints + kMaximumTotal - kPointsPerObjective * n);
  if (s.BestPossibleTotal < kPassingTotal && n != 5) {
    // PassNotPossible makes ScoreContinue show the maximum still possible, and
    // CertificationTerminated sends it to the fail page; ObjectiveNumber and ExamTotalPoints stay
    // as they are.
    s.PassNotPossible = -1;
    NotPossible(sim);
    s.CertificationTerminated = 1;
    return;
  }
  // 9. Met.
  if (s.ObjectiveMet == 1) {
    std::string verdict = std::string("CONGRATULATIONS") + kCrLf + "OBJECTIVE MET" + kCrLf + kCrLf;
    if (s.TimeBonus != 0) verdict += std::string("5 BONUS POINTS ADDED") + kCrLf;
    SetResultText(sim, "txtResults2", verdict, true);
    SetResultText(sim, "txtResults3",
                  "Points Deducted:  " + Text(100 - Whole(s.CarriedScore)) + kCrLf +
                      "Points Earned This Objective:  " + Text(EarnedPoints(s)) + kCrLf +
                      "Total Score:  " + Text(s.ExamTotalPoints),
                  false);
    // After the last objective only CONTINUE remains, and it leads to the pass or fail page.
    if (n == 5) SetVisible(sim, "frmScore.cmdExit", false);
    s.ObjectiveNumber = n + 1;
    // The next objective starts from a full 100 points.
    s.CarriedScore = 100;
  }
  // 10. The first failed run of this objective: one more try, 50 points down.
  if (s.FailedOnce == 1 && s.CertificationTerminated == 0) {
    // Example: a run handing on 80 points leaves 30 for the retry, and the box shows 70 deducted.
    s.CarriedScore = s.CarriedScore - 50;
    SetResultText(sim, "txtResults2", s.FailureText + kCrLf, true);
    SetResultText(sim, "txtResults3",
                  std::string("OBJECTIVE NOT MET") + kCrLf + "ONE MORE CHANCE" + kCrLf + "TRY AGAIN" + kCrLf +
                      kCrLf + "POINTS DEDUCTED: " + Text(100 - s.CarriedScore),
                  true);
  }
  // 11. Terminated.
  if (s.CertificationTerminated == 1) {
    SetResultText(sim, "txtResults2", s.FailureText + kCrLf, true);
    SetResultText(sim, "txtResults3",
                  std::string("ALL OBJECTIVE") + kCrLf + "POINTS LOST" + kCrLf + "CERTIFICATION TERMINATED",
                  true);
    // With ExamTotalPoints zeroed and EXIT hidden, only CONTINUE is left; it takes ScoreContinue
    // to the fail page showing 0 points and a final score of 0%.
    s.CarriedScore = 0;
    s.ExamTotalPoints = 0;
    SetVisible(sim, "frmScore.cmdExit", false);
    s.FailedOnce = 0;
  }
}

void RegisterScoreActions(ActionRegistry& registry) {
  registry["frmScore.cmdContinue"].click = ScoreContinue;
  // EXIT: after a termination straight back; otherwise after the confirmation, with all points lost.
  registry["frmScore.cmdExit"].click = [](Sim& sim) {
    PlantState& s = sim.state;
    // A terminated examination leaves at once without the confirmation, and the flag is cleared so
    // the next examination does not start terminated.
    if (s.CertificationTerminated == 1) {
      s.CertificationTerminated = 0;
      LeaveExamination(sim);
      ShowCertificationScreen(sim);
      UnloadWindow(sim, "frmScore");
      return;
    }
    Beep(sim);
    // The confirmation runs as a coroutine, so the click handler returns at once. frmScore stays
    // loaded until the answer, and any answer but Yes leaves everything unchanged.
    sim.scheduler.Spawn([](Sim& sim) -> Task<> {
      const int yes = co_await ShowModal(sim, "frmExitMessageScore", "frmScore");
      if (yes != 1) co_return;
      sim.state.ExamTotalPoints = 0;
      UnloadWindow(sim, "frmScore");
      LeaveExamination(sim);
      ShowCertificationScreen(sim);
    }(sim));
  };
  // The answers resume the waiting coroutine through AnswerModal, with 1 for Yes and 0 for No.
  registry["frmExitMessageScore.cmdYes"].click = [](Sim& sim) { AnswerModal(sim, "frmExitMessageScore", 1); };
  registry["frmExitMessageScore.cmdNo"].click = [](Sim& sim) { AnswerModal(sim, "frmExitMessageScore", 0); };
}

}  // namespace oxa
