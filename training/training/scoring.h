// The score screen frmScore: after every objective run it judges the plant state against the objective's
// goal (Test), shows the run time (DurationCalc), the exit parameters and the reasons a goal was missed
// (Parameters), adds the run's points to the examination total, and decides between the next objective,
// one more try, and the end of the examination (NotPossible when 400 points can no longer be reached).
// CONTINUE goes on to the next objective or to the result window frmCongratsSim; EXIT leaves the
// examination after its confirmation frmExitMessageScore.
//
// The pass mark is 400 of 525 points (5 objectives x (100 + 5 bonus)); the final score is the total as a
// percentage of 500, shown as 100 percent from 500 points up.
//
// Reads the plant values judged (ReactorPeriod, IRMRange, IRMReading, SRMCountRate, APRMPower,
// RPVTemperature, GeneratorLoad, BypassDemand, CoreFlow, RodWithdrawalBlock, ScramActive,
// OutOfPhaseSynch, TurbineTripped) and TickCount; writes the score screen state of the plant record
// (ObjectiveMet, FailedOnce, CertificationTerminated, FailureText, TimeBonus, BestPossibleTotal,
// HeatupRateResult, Duration*, SRMText, PeriodText), ObjectiveNumber, CarriedScore, ExamTotalPoints,
// PassNotPossible and SimScore.
#pragma once

#include <string>

#include "core/sim.h"

namespace oxa {

inline constexpr int kPassingTotal = 400;
inline constexpr int kPointsPerObjective = 105;  // 100 and the 5-point bonus
inline constexpr int kMaximumTotal = 525;

// The exit parameters' period text: "####" and " sec" below 1000 s either way, else "INFINITE".
std::string PeriodExitText(double periodSeconds);
// The exit parameters' SRM text: "1.23E+03 cps" above 1000 counts per second, else the whole counts.
std::string SRMExitText(double countsPerSecond);

// Loading the score screen: the result of the run that just ended, from CarriedScore and the plant state.
// The window is reset to its design look first.
void LoadScoreScreen(Sim& sim);

}  // namespace oxa
