// Control panel handlers: the mode switch, MANUAL SCRAM and the MSIV buttons with their immediate
// protection evaluations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/sim_fixture.h"
#include "plant/protection.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// RUN at 20 percent power on line, nothing annunciated, MSIVs open.
void QuietRun(PlantState& s) {
  // Only the fields these panel tests depend on are set here; every other field keeps the value a
  // fresh TestSim gives it.
  s.ICNumber = 6;
  s.ModeSwitch = 3;
  s.ReactorPower = 20;
  s.CoreFlow = 100;
  s.IRMRange = 10;
  s.IRMReading = 50;
  s.RPVPressure = 1000;
  s.RPVLevel = 195;
  s.GeneratorBreakerClosed = 1;
  s.LoadSet = 50;
  s.TurbineSpeed = 1800;
  s.SelectedRod = 1;
}

// Matches by prefix because each posted line ends with a time of day after its fixed text, so an
// exact compare would never match. The trailing spaces in each prefix are part of the text and
// must be given exactly.
int CountLines(TestSim& t, const std::string& text) {
  const auto& items = t.view("frmPanel.lstAlarmDisplay").items;
  return static_cast<int>(std::count_if(items.begin(), items.end(),
                                        [&](const std::string& line) { return line.starts_with(text); }));
}

// One press of a mode button. It holds the button clicked, the ModeSwitch value it must select, a
// setup run after QuietRun, whether the click itself scrams, and the alarm line expected exactly
// once after the next evaluation. The highlight checks below show 1 is SHUTDOWN, 2 STARTUP and 3
// RUN.
struct ModeCase {
  const char* name;
  const char* button;
  int mode;
  void (*before)(PlantState&);
  bool scramsAtOnce;
  const char* scramLine;
};

// Lets gtest print a failing parameter by its name instead of as a byte dump of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class ModeSwitch : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeSwitch, SelectsTheModeAndEvaluatesProtectionExceptForRun) {
  const ModeCase& c = GetParam();
  TestSim t;
  QuietRun(t.s());
  // The case setup runs after QuietRun so it can override any field; the RUN case, for instance,
  // starts from STARTUP with the MSIVs closed.
  c.before(t.s());
  t.Click(c.button);
  EXPECT_EQ(t.s().ModeSwitch, c.mode);
  // Exactly one of the three mode buttons is lit, the one for the selected mode; the other two
  // show the plain face colour.
  EXPECT_EQ(t.view("frmPanel.cmdShutdown").backColor, c.mode == 1 ? kSelectedColor : kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdStartup").backColor, c.mode == 2 ? kSelectedColor : kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdRun").backColor, c.mode == 3 ? kSelectedColor : kButtonFace);
  // The click evaluates protection at once for SHUTDOWN and STARTUP, so those scram before any
  // tick. RUN does not, so with the MSIVs closed it stays unscrammed until the explicit evaluation
  // below.
  EXPECT_EQ(t.s().ScramActive, c.scramsAtOnce ? 1 : 0);
  // The next evaluation (the next tick) scrams in every case.
  UpdateProtectionAndAlarms(t.sim);
  // Each case has a scram condition in its new mode: SHUTDOWN at any power, 16 percent in STARTUP,
  // and closed MSIVs in RUN.
  EXPECT_EQ(t.s().ScramActive, 1);
  // One line only: the click's own evaluation and this one must not post the same scram twice.
  EXPECT_EQ(CountLines(t, c.scramLine), 1);
}

INSTANTIATE_TEST_SUITE_P(Panel, ModeSwitch,
                         ::testing::Values(ModeCase{"ShutdownScramsAtOnceEvenAtZeroPower", "cmdShutdown", 1,
                                                    [](PlantState& s) { s.ReactorPower = 2.12e-8; }, true,
                                                    "REACTOR SHUTDOWN MODE SCRAM    "},
                                           ModeCase{"StartupEvaluatesAtOnce", "cmdStartup", 2,
                                                    [](PlantState& s) { s.ReactorPower = 16; }, true,
                                                    "APRM UPSCALE IN STARTUP SCRAM    "},
                                           ModeCase{"RunWaitsForTheNextTick", "cmdRun", 3,
                                                    [](PlantState& s) {
                                                      // Starting from STARTUP means the click really
                                                      // changes the mode. Closed MSIVs give RUN a scram
                                                      // condition that only a later evaluation sees.
                                                      s.ModeSwitch = 2;
                                                      s.ReactorPower = 10;
                                                      s.MSIVClosed = 1;
                                                    },
                                                    false, "MSIV CLOSURE SCRAM    "}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           // The case name becomes the test name suffix, so it must stay a valid
                           // gtest name of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(ManualScram, TwoPressesPostOnceAndTripTheLoadedTurbineOnce) {
  TestSim t;
  QuietRun(t.s());
  // A nonzero generator load makes the scram trip the turbine as well, so the test can check the
  // trip is done only once.
  t.s().GeneratorLoad = 250;
  t.Click("cmdManualScram");
  EXPECT_EQ(t.s().ManualScram, 1);
  EXPECT_EQ(t.s().ScramActive, 1);
  // The repeat press must not post a second scram line, trip the turbine again or beep again.
  t.Click("cmdManualScram");
  EXPECT_EQ(CountLines(t, "REACTOR MANUAL SCRAM    "), 1);
  EXPECT_EQ(CountLines(t, "TURBINE GENERATOR TRIP    "), 1);
  EXPECT_EQ(t.host.beeps, 1);
  // Each press still closes the help window, so two presses leave two entries even though the
  // alarm work is done only once.
  EXPECT_EQ(std::count(t.host.log.begin(), t.host.log.end(), "close help"), 2);
}

TEST(Msiv, OpenStrokesOverTwoSeconds) {
  TestSim t;
  // No QuietRun here. The fresh plant is only marked closed, with the close button lit as it would
  // be after a closure.
  t.s().MSIVClosed = 1;
  t.view("frmPanel.cmdMSIVClose").backColor = kSelectedColor;
  // The click only records the request; the valve stroke happens over the ticks that follow.
  t.Click("cmdMSIVOpen");
  EXPECT_EQ(t.s().MSIVOpenPressed, 1);
  t.RunFor(0.1);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kButtonFace);
  // At 0.25 s in all the open button is lit, yet the valves still read closed: the highlight comes
  // well before the stroke ends.
  t.RunFor(0.15);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kSelectedColor);
  EXPECT_EQ(t.s().MSIVClosed, 1);
  // By 2.25 s in all the stroke has finished: the close button is unlit and MSIVClosed is cleared.
  t.RunFor(2);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVClose").backColor, kButtonFace);
  EXPECT_EQ(t.s().MSIVClosed, 0);
}

TEST(Msiv, OpenDoesNothingWhenAlreadyOpen) {
  TestSim t;
  // The fresh plant's valves are open, so the request is ignored. The pressed flag is never set
  // and the open button stays unlit even after 3 s.
  t.Click("cmdMSIVOpen");
  t.RunFor(3);
  EXPECT_EQ(t.s().MSIVOpenPressed, 0);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kButtonFace);
}

// The expected outcome of one MSIV close press. It gives whether the valves close, whether a
// turbine trip line posts, the MSIVTurbineTrip and MSIVClosePressed values left afterwards,
// whether the plant scrams, and the BreakerCommand string (empty when none is sent).
struct CloseCase {
  const char* name;
  void (*setup)(PlantState&);
  bool closes;
  bool tripsTurbine;
  int msivTurbineTrip;
  int closePressed;
  bool scrams;
  const char* breakerCommand;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.name;
}

class MsivClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(MsivClose, TriesTheCasesInOrder) {
  const CloseCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  // A run-up is in progress, so the cases that trip the turbine can be checked for abandoning it.
  s.RunupRate = 4;
  s.TurbineTargetSpeed = 1800;
  c.setup(s);
  // Read after the setup, so the already-closed case is judged against its own starting state.
  const int wasClosed = s.MSIVClosed;
  // The open button is lit as if after an opening, so the highlight swap on closure can be seen.
  t.view("frmPanel.cmdMSIVOpen").backColor = kSelectedColor;
  t.Click("cmdMSIVClose");
  t.RunFor(0.1);
  EXPECT_EQ(s.MSIVClosed, wasClosed) << "the valves take 0.2 s to close";
  t.RunFor(2.2);
  // The valves end closed if this press closed them or if they were closed before; a refused press
  // leaves open valves open.
  EXPECT_EQ(s.MSIVClosed, c.closes || wasClosed == 1 ? 1 : 0);
  // The highlights swap only when the press closes the valves. In the already-closed case open
  // stays lit, because the test lit it by hand.
  EXPECT_EQ(t.view("frmPanel.cmdMSIVClose").backColor, c.closes ? kSelectedColor : kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, c.closes ? kButtonFace : kSelectedColor);
  EXPECT_EQ(CountLines(t, "TURBINE GENERATOR TRIP    "), c.tripsTurbine ? 1 : 0);
  // -1 is expected in the two turbine-trip cases and in the off-line-at-1800 case; every other
  // case leaves 0.
  EXPECT_EQ(s.MSIVTurbineTrip, c.msivTurbineTrip);
  // Only the two at-rest cases, at 3 and 0 rpm, leave the close press pending.
  EXPECT_EQ(s.MSIVClosePressed, c.closePressed);
  EXPECT_EQ(s.ScramActive, c.scrams ? 1 : 0);
  EXPECT_EQ(s.BreakerCommand, c.breakerCommand);
  if (c.msivTurbineTrip != 0) {
    // The run-up is abandoned and the speed shown as it stands.
    EXPECT_EQ(s.TurbineTargetSpeed, 0);
    EXPECT_EQ(s.RunupRate, 0);
    // The label shows the speed truncated to an integer; for example, 900.0 gives "900".
    EXPECT_EQ(t.view("frmPanel.lblSpeedLoad").caption, std::to_string(static_cast<int>(s.TurbineSpeed)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Panel, MsivClose,
    ::testing::Values(CloseCase{"AlreadyClosed", [](PlantState& s) { s.MSIVClosed = 1; }, false, false, 0, 0,
                                false, ""},
                      CloseCase{"RefusedDuringAStartupRunup",
                                [](PlantState& s) {
                                  // STARTUP at 5 percent, off line and rolling at 500 rpm: the
                                  // press is refused and nothing changes.
                                  s.ModeSwitch = 2;
                                  s.ReactorPower = 5;
                                  s.GeneratorBreakerClosed = 0;
                                  s.TurbineSpeed = 500;
                                },
                                false, false, 0, 0, false, ""},
                      CloseCase{"ScrammedWhileRolling",
                                [](PlantState& s) {
                                  // The same rolling turbine, but already scrammed: the valves
                                  // close with no trip and no breaker request.
                                  s.ModeSwitch = 2;
                                  s.ScramActive = 1;
                                  s.GeneratorBreakerClosed = 0;
                                  s.TurbineSpeed = 500;
                                },
                                true, false, 0, 0, true, ""},
                      CloseCase{"ShutdownWhileCoastingDown",
                                [](PlantState& s) {
                                  // SHUTDOWN mode, coasting down at 1200 rpm off line: the valves
                                  // close with no scram and no trip.
                                  s.ModeSwitch = 1;
                                  s.GeneratorBreakerClosed = 0;
                                  s.TurbineSpeed = 1200;
                                },
                                true, false, 0, 0, false, ""},
                      CloseCase{"At900TheTurbineTrips",
                                [](PlantState& s) {
                                  // At 900 rpm off line in STARTUP the closure trips the turbine,
                                  // where at 500 it was refused.
                                  s.ModeSwitch = 2;
                                  s.ReactorPower = 5;
                                  s.GeneratorBreakerClosed = 0;
                                  s.TurbineSpeed = 900;
                                },
                                true, true, -1, 0, false, ""},
                      CloseCase{"OnLineTheTurbineTrips", [](PlantState&) {}, true, true, -1, 0, false, ""},
                      CloseCase{"AtRestInRunScramsAtOnce",
                                [](PlantState& s) {
                                  // RUN, off line at 10 percent with the turbine at 3 rpm: the
                                  // valves close, the plant scrams, and the press stays pending.
                                  s.GeneratorBreakerClosed = 0;
                                  s.ReactorPower = 10;
                                  s.TurbineSpeed = 3;
                                },
                                true, false, 0, 1, true, ""},
                      CloseCase{"AtRestInStartup",
                                [](PlantState& s) {
                                  // At rest as well, but in STARTUP at 5 percent: the valves close
                                  // without a scram.
                                  s.ModeSwitch = 2;
                                  s.ReactorPower = 5;
                                  s.GeneratorBreakerClosed = 0;
                                  s.TurbineSpeed = 0;
                                },
                                true, false, 0, 1, false, ""},
                      CloseCase{"At1800OffLineAsksForTheBreaker",
                                [](PlantState& s) {
                                  // TurbineSpeed stays at QuietRun's 1800. Off line, the closure
                                  // asks for the breaker to close instead of tripping the turbine.
                                  s.ModeSwitch = 2;
                                  s.ReactorPower = 5;
                                  s.GeneratorBreakerClosed = 0;
                                },
                                true, false, -1, 0, false, "CloseBreaker"}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(Msiv, ClosingDuringSynchronisationAttemptsTheBreakerAtTheCurrentSynchroscope) {
  TestSim t;
  PlantState& s = t.s();
  QuietRun(s);
  s.ModeSwitch = 2;
  s.ReactorPower = 5;
  s.GeneratorBreakerClosed = 0;
  s.TurbineSpeed = 0;
  // Some bypass demand, so the closure's reset of the bypass label to "0" can be seen.
  s.BypassDemand = 10;
  // The fast rate and the 1800 rpm target start the run-up; by 75 s it is synchronising, with an
  // activity still scheduled.
  t.Click("cmdRateFast");
  t.Click("cmdTermSpeed1800");
  t.RunFor(75);  // at 1800 rpm, synchronising, the synchroscope turning
  ASSERT_TRUE(t.sim.scheduler.HasActivities());
  // The synchroscope angle before the press; the breaker attempt must be made at this angle.
  const int angle = s.SynchroscopeAngle;
  t.Click("cmdMSIVClose");
  t.RunFor(5);
  EXPECT_FALSE(t.sim.scheduler.HasActivities()) << "the synchronisation loop has returned";
  EXPECT_EQ(s.MSIVClosed, 1);
  EXPECT_EQ(s.SynchroscopeAngle, angle) << "the closure was tried before the synchroscope moved again";
  // Closing at that angle counts as out of phase here, and the turbine trips.
  EXPECT_EQ(s.OutOfPhaseSynch, 1);
  EXPECT_EQ(s.TurbineTripped, 1);
  EXPECT_EQ(t.view("frmPanel.lblBypassPos").caption, "0");
  // Out of phase, but after an MSIV closure: no out-of-phase alarm.
  UpdateProtectionAndAlarms(t.sim);
  EXPECT_EQ(CountLines(t, "GENERATOR SYNCH'D OUT OF PHASE    "), 0);
  // Exactly one turbine trip line is posted, by the closure.
  EXPECT_EQ(CountLines(t, "TURBINE GENERATOR TRIP    "), 1);
}

}  // namespace
}  // namespace oxa
