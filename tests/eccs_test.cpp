// Emergency core cooling: flows after their delays and permissives, valve lamps and permissive lines,
// automatic MSIV closure, and the emergency cooling window's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/sim_fixture.h"
#include "plant/eccs.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

// Counts alarm-list entries that begin with text, so an entry counts even if more follows the
// prefix; the trailing spaces in the permissive texts must still appear in the entry.
int CountLines(TestSim& t, const std::string& text) {
  const auto& items = t.view("frmPanel.lstAlarmDisplay").items;
  return static_cast<int>(std::count_if(items.begin(), items.end(),
                                        [&](const std::string& line) { return line.starts_with(text); }));
}

// A plant at full pressure and normal level, emergency cooling in standby, initiation time 100.
void Standby(PlantState& s) {
  s.RPVPressure = 1000;
  s.RPVLevel = 195;
  s.ModeSwitch = 3;
  // TickCount starts equal to the initiation time, so the first model call sees zero ticks since
  // initiation.
  s.ECCSInitiationTime = 100;
  s.TickCount = 100;
}

// One model call per tick, the tick counter advancing as the driver does after the models.
void RunTick(TestSim& t) {
  // The model runs before the counter advances, so the first call after Standby sees TickCount 100
  // and the next sees 101.
  UpdateEmergencyCooling(t.sim);
  t.s().TickCount += 1;
}

// One injection system per row: the flag that starts it, the flow it drives, the label that shows
// that flow, its start delay in ticks, the per-tick rise bounds, the flow limit and the reactor
// pressure to run at.
struct FlowCase {
  const char* name;
  Int16 PlantState::*flag;
  Number PlantState::*flow;
  const char* label;
  int delayTicks;
  // Each tick's rise must lie between baseStep + 1 and baseStep + 6; for Hpci that is 329 to 334.
  int baseStep;
  int limit;
  double pressure;  // below the permissive, if any
};

// Lets gtest print the case name rather than the raw struct bytes in failure messages and test
// names.
void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name;
}

class InjectionFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(InjectionFlow, RampsAfterItsDelayUntilNoLongerBelowItsLimit) {
  const FlowCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  Standby(s);
  s.RPVPressure = c.pressure;
  s.*c.flag = 1;
  // The first rise comes in the tick whose TickCount exceeds the initiation time by the delay plus one.
  for (int tick = 0; tick <= c.delayTicks; ++tick) {
    RunTick(t);
    ASSERT_EQ(static_cast<double>(s.*c.flow), 0) << "tick " << tick;
  }
  double previous = 0;
  // The flow ramps until it is no longer below the limit; for Hpci, with limit 4980 and steps of
  // 329 to 334, that takes 15 or 16 ticks.
  while (previous < c.limit) {
    RunTick(t);
    const double step = s.*c.flow - previous;
    EXPECT_GE(step, c.baseStep + 1);
    EXPECT_LE(step, c.baseStep + 6);
    previous = s.*c.flow;
  }
  // The last step starts below the limit and adds at most baseStep + 6, so the flow stays under
  // limit + baseStep + 6; the assertion allows one more.
  EXPECT_LT(previous, c.limit + c.baseStep + 7) << "overshoots by at most one step";
  RunTick(t);
  EXPECT_EQ(static_cast<double>(s.*c.flow), previous) << "constant once the limit is reached";
  // The label shows the flow truncated to an integer.
  EXPECT_EQ(t.view(c.label).caption, std::to_string(static_cast<int>(previous)));
  // The flag drops: the flow is 0 again.
  s.*c.flag = 0;
  RunTick(t);
  EXPECT_EQ(static_cast<double>(s.*c.flow), 0);
  EXPECT_EQ(t.view(c.label).caption, "0");
}

INSTANTIATE_TEST_SUITE_P(
    Eccs, InjectionFlow,
    ::testing::Values(FlowCase{"Hpci", &PlantState::HPCIRunning, &PlantState::HPCIFlow, "frmECCS.lblHPCIFlow",
                               10, 328, 4980, 1000},
                      FlowCase{"Rcic", &PlantState::RCICRunning, &PlantState::RCICFlow, "frmECCS.lblRCICFlow",
                               5, 116, 590, 1000},
                      FlowCase{"Lpci", &PlantState::LPCIInitiated, &PlantState::LPCIFlow,
                               "frmECCS.lblLPCIFlow", 2, 4100, 40000, 464},
                      FlowCase{"CoreSpray", &PlantState::CoreSprayInitiated, &PlantState::CoreSprayFlow,
                               "frmECCS.lblCSSFlow", 3, 1220, 12000, 449}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

struct PermissiveCase {
  const char* name;
  Int16 PlantState::*flag;
  Number PlantState::*flow;
  double blockedPsig;    // neither flow, lamp nor line at this pressure
  double permittedPsig;  // all three below
  const char* openLamp;
  // Alarm text prefix, including its trailing spaces, passed to CountLines.
  const char* line;
};

void PrintTo(const PermissiveCase& c, std::ostream* os) {
  *os << c.name;
}

class LowPressurePermissive : public ::testing::TestWithParam<PermissiveCase> {};

TEST_P(LowPressurePermissive, FlowLampAndLineWaitForThePressure) {
  const PermissiveCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  Standby(s);
  s.RPVPressure = c.blockedPsig;
  s.*c.flag = 1;
  // Twenty ticks carries TickCount to 120, well past the 2 and 3 tick delays, so only the pressure
  // holds the flow back.
  for (int tick = 0; tick < 20; ++tick) RunTick(t);
  EXPECT_EQ(static_cast<double>(s.*c.flow), 0);
  EXPECT_EQ(t.view(c.openLamp).backColor, kButtonFace);
  EXPECT_EQ(CountLines(t, c.line), 0);

  s.RPVPressure = c.permittedPsig;
  RunTick(t);
  EXPECT_GT(static_cast<double>(s.*c.flow), 0) << "the delay is long past: the flow starts at once";
  EXPECT_EQ(t.view(c.openLamp).backColor, kSelectedColor);
  EXPECT_EQ(CountLines(t, c.line), 1);
  // Exactly one beep has been counted, together with the single new alarm line.
  EXPECT_EQ(t.sim.beepCount, 1);

  // The permissive is annunciated once per run, even after a reset and a new initiation.
  OpenECCSFromPanel(t.sim);
  s.*c.flag = 1;
  // Restarting the initiation at the current tick makes the delay count again from zero.
  s.ECCSInitiationTime = s.TickCount;
  // Five ticks exceed both delays, so the open lamp is lit again while the alarm line still
  // appears only once.
  for (int tick = 0; tick < 5; ++tick) RunTick(t);
  EXPECT_EQ(t.view(c.openLamp).backColor, kSelectedColor);
  EXPECT_EQ(CountLines(t, c.line), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Eccs, LowPressurePermissive,
    ::testing::Values(PermissiveCase{"Lpci", &PlantState::LPCIInitiated, &PlantState::LPCIFlow, 465, 464,
                                     "frmECCS.lblLPCIOpen", "LPCI INJ VALVE OPEN PERMISSIVE    "},
                      PermissiveCase{"CoreSpray", &PlantState::CoreSprayInitiated, &PlantState::CoreSprayFlow,
                                     460, 449, "frmECCS.lblCSSOpen", "CSS INJ VALVE OPEN PERMISSIVE    "}),
    [](const ::testing::TestParamInfo<PermissiveCase>& info) { return std::string(info.param.name); });

TEST(ValveLamps, BothLitWhileTheValveStrokes) {
  TestSim t;
  PlantState& s = t.s();
  Standby(s);
  s.RPVPressure = 200;
  s.LPCIInitiated = 1;
  s.CoreSprayInitiated = 1;
  // TickCount - ECCSInitiationTime per call: 0, 1, ..., 13.
  std::string lpci, coreSpray;
  for (int tick = 0; tick <= 13; ++tick) {
    UpdateEmergencyCooling(t.sim);
    // Encodes a lamp pair as two characters: O when the open lamp is lit, C when the closed lamp
    // is lit, - otherwise.
    auto lamps = [&](const char* open, const char* closed) {
      return std::string(t.view(open).backColor == kSelectedColor ? "O" : "-") +
             (t.view(closed).backColor == kSelectedColor ? "C" : "-");
    };
    lpci += lamps("frmECCS.lblLPCIOpen", "frmECCS.lblLPCIClosed") + " ";
    coreSpray += lamps("frmECCS.lblCSSOpen", "frmECCS.lblCSSClosed") + " ";
    s.TickCount += 1;
  }
  // Closed lamp alone at elapsed 0 and 1, both lamps lit from 2 while the valve strokes, and the
  // LPCI closed lamp out from 12; core spray's goes out one tick later, at 13.
  EXPECT_EQ(lpci, "-C -C OC OC OC OC OC OC OC OC OC OC O- O- ");
  EXPECT_EQ(coreSpray, "-C -C OC OC OC OC OC OC OC OC OC OC OC O- ");
}

TEST(ValveLamps, CoreSprayValveOpensBelow460BeforeItsFlowStartsBelow450) {
  TestSim t;
  PlantState& s = t.s();
  Standby(s);
  s.RPVPressure = 455;
  s.CoreSprayInitiated = 1;
  // Ten ticks after initiation is past core spray's delay of 3, so only the pressure between 450
  // and 460 keeps the flow at zero while the open lamp is already lit.
  s.TickCount = 110;
  UpdateEmergencyCooling(t.sim);
  EXPECT_EQ(t.view("frmECCS.lblCSSOpen").backColor, kSelectedColor);
  EXPECT_EQ(static_cast<double>(s.CoreSprayFlow), 0);
}

struct IsolationCase {
  const char* name;
  double level;
  double pressure;
  int mode;
  // Ticks between the initiation time and the TickCount seen by the single model call.
  int sinceInitiation;
  bool closes;
};

void PrintTo(const IsolationCase& c, std::ostream* os) {
  *os << c.name;
}

class MsivIsolation : public ::testing::TestWithParam<IsolationCase> {};

TEST_P(MsivIsolation, ClosesOnLowLowLevelOrLowPressureInRun) {
  const IsolationCase& c = GetParam();
  TestSim t;
  PlantState& s = t.s();
  Standby(s);
  s.RPVLevel = c.level;
  s.RPVPressure = c.pressure;
  s.ModeSwitch = c.mode;
  s.TickCount = s.ECCSInitiationTime + c.sinceInitiation;
  // The open lamp starts lit; the assertions read the MSIV flag and the close button's colour.
  t.view("frmPanel.cmdMSIVOpen").backColor = kSelectedColor;
  UpdateEmergencyCooling(t.sim);
  EXPECT_EQ(s.MSIVClosed, c.closes ? 1 : 0);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVClose").backColor, c.closes ? kSelectedColor : kButtonFace);
}

INSTANTIATE_TEST_SUITE_P(
    Eccs, MsivIsolation,
    ::testing::Values(IsolationCase{"LowLowLevel", 13, 1000, 2, 0, true},
                      IsolationCase{"LowPressureInRun", 195, 865, 3, 2, true},
                      IsolationCase{"LowPressureTooSoonAfterInitiation", 195, 865, 3, 1, false},
                      IsolationCase{"LowPressureInStartup", 195, 500, 2, 50, false},
                      IsolationCase{"Normal", 195, 1000, 3, 50, false}),
    [](const ::testing::TestParamInfo<IsolationCase>& info) { return std::string(info.param.name); });

TEST(MsivIsolation, OpenLampGoesOutThreeTicksAfterInitiation) {
  TestSim t;
  PlantState& s = t.s();
  Standby(s);
  // At 860 in mode 3, elapsed 2 closes the valves while the open lamp stays lit; by elapsed 4 it
  // is out.
  s.RPVPressure = 860;
  t.view("frmPanel.cmdMSIVOpen").backColor = kSelectedColor;
  s.TickCount = 102;
  UpdateEmergencyCooling(t.sim);
  EXPECT_EQ(s.MSIVClosed, 1);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kSelectedColor);
  s.TickCount = 104;
  UpdateEmergencyCooling(t.sim);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kButtonFace);
}

// ---- The window ----

class EccsWindow : public ::testing::Test {
 protected:
  // The breaker is closed and two feed pumps run so the accident buttons have something to trip;
  // the panel and its button are made visible because clicks on hidden controls are ignored.
  void SetUp() override {
    Standby(t.s());
    t.s().GeneratorBreakerClosed = 1;
    t.s().FeedPumpsRunning = 2;
    SetVisible(t.sim, "frmPanel", true);
    SetVisible(t.sim, "frmPanel.cmdECCS", true);
  }
  TestSim t;
};

TEST_F(EccsWindow, OpensFreshOverTheTurbineFrame) {
  PlantState& s = t.s();
  // Stale state from an earlier run is preset so the test can show that opening the window clears
  // it.
  s.HPCIRunning = 1;
  s.HPCIFlow = 2000;
  s.HPCIRCICLockout = 1;
  s.AccidentType = 1;
  s.DrywellHighPressure = 1;
  Ctl(t.sim, "frmECCS.lblHPCIStatus").caption = "TRIP";
  Ctl(t.sim, "frmECCS.cmdSORV").enabled = false;
  // The window is placed from the turbine frame: left 4000, top 7000 plus 3% of the 11520 panel
  // height, that is 7345.6.
  Control& panel = Ctl(t.sim, "frmPanel");
  panel.left = 0;
  panel.top = 0;
  panel.height = 11520;
  Ctl(t.sim, "frmPanel.fraGovControl").left = 4000;
  Ctl(t.sim, "frmPanel.fraGovControl").top = 7000;

  t.Click("cmdECCS");
  EXPECT_EQ(s.HPCIRunning, 0);
  EXPECT_EQ(static_cast<double>(s.HPCIFlow), 0);
  EXPECT_EQ(s.HPCIRCICLockout, 0);
  EXPECT_EQ(s.AccidentType, 0);
  EXPECT_EQ(s.DrywellHighPressure, 0);
  EXPECT_EQ(s.ECCSPanelOpened, 1);
  EXPECT_TRUE(t.view("frmECCS").visible);
  EXPECT_EQ(t.view("frmECCS.lblHPCIStatus").caption, "STDBY");
  EXPECT_TRUE(t.view("frmECCS.cmdSORV").enabled);
  EXPECT_FALSE(t.view("frmPanel.cmdECCS").visible);
  const Control& window = t.view("frmECCS");
  EXPECT_DOUBLE_EQ(window.left, 4000);
  EXPECT_DOUBLE_EQ(window.top, 7000 + 0.03 * 11520);
  // The size is 0.53 and 0.38 of a 1024 by 768 screen at 15 units per pixel: 8140.8 by 4377.6.
  EXPECT_DOUBLE_EQ(window.width, 0.53 * 1024 * 15);
  EXPECT_DOUBLE_EQ(window.height, 0.38 * 768 * 15);
  // After the window opens, the view reports no undeclared controls.
  EXPECT_TRUE(t.sim.view.Undeclared().empty());

  t.Click("frmECCS.cmdExit");
  EXPECT_FALSE(t.view("frmECCS").visible);
  EXPECT_TRUE(t.view("frmPanel.cmdECCS").visible);
}

TEST_F(EccsWindow, StuckOpenReliefValveWithTheBreakerOpenOnlyMarksTheButtons) {
  // With the breaker open, the stuck-open-valve button only recolours and locks the other buttons;
  // no accident starts and the plant state is unchanged.
  t.s().GeneratorBreakerClosed = 0;
  t.Click("cmdECCS");
  t.Click("frmECCS.cmdSORV");
  EXPECT_EQ(t.view("frmECCS.cmdSORV").backColor, kWhite);
  EXPECT_FALSE(t.view("frmECCS.cmdSmallBreak").enabled);
  EXPECT_FALSE(t.view("frmECCS.cmdDBA").enabled);
  EXPECT_FALSE(t.view("frmECCS.cmdExit").visible);
  EXPECT_EQ(t.s().AccidentType, 0);
  EXPECT_EQ(t.s().FeedPumpsRunning, 2);
  EXPECT_EQ(t.s().TurbineTripped, 0);
}

TEST_F(EccsWindow, StuckOpenReliefValveOnLineTripsTheGenerator) {
  t.Click("cmdECCS");
  t.Click("frmECCS.cmdSORV");
  // On line, accident type 3 starts at once: feed pumps stop, the turbine trips and the breaker
  // opens.
  EXPECT_EQ(t.s().AccidentType, 3);
  EXPECT_EQ(t.s().FeedPumpsRunning, 0);
  EXPECT_EQ(t.s().TurbineTripped, 1);
  EXPECT_EQ(t.s().GeneratorBreakerClosed, 0);
}

struct BreakCase {
  const char* name;
  const char* button;
  int accidentType;
};

void PrintTo(const BreakCase& c, std::ostream* os) {
  *os << c.name;
}

class PipeBreak : public ::testing::TestWithParam<BreakCase> {};

TEST_P(PipeBreak, StartsOneSecondAfterTheClick) {
  TestSim t;
  Standby(t.s());
  t.s().FeedPumpsRunning = 2;
  SetVisible(t.sim, "frmPanel", true);
  SetVisible(t.sim, "frmPanel.cmdECCS", true);
  t.Click("cmdECCS");
  t.Click(GetParam().button);
  EXPECT_EQ(t.view(GetParam().button).backColor, kWhite);
  // After 0.9 s nothing has happened; by 1.1 s the accident has started, so it begins between
  // those times.
  t.RunFor(0.9);
  EXPECT_EQ(t.s().AccidentType, 0);
  t.RunFor(0.2);
  EXPECT_EQ(t.s().AccidentType, GetParam().accidentType);
  EXPECT_EQ(t.s().DrywellHighPressure, 1);
  EXPECT_EQ(t.s().FeedPumpsRunning, 0);
  // The other buttons stay disabled: a second accident cannot be started.
  for (const char* other : {"frmECCS.cmdSmallBreak", "frmECCS.cmdSORV", "frmECCS.cmdDBA"}) {
    // The clicked button is skipped; only the other accident buttons are checked.
    if (std::string(other) != GetParam().button) {
      EXPECT_FALSE(t.view(other).enabled) << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Eccs, PipeBreak,
                         ::testing::Values(BreakCase{"SmallSteamLine", "frmECCS.cmdSmallBreak", 1},
                                           BreakCase{"LargeBreak", "frmECCS.cmdDBA", 2}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(EccsWindow, AfterAScramTheAccidentButtonsOnlyHideClosePanel) {
  t.Click("cmdECCS");
  t.s().ScramActive = 1;
  t.Click("frmECCS.cmdDBA");
  // Even two seconds later no accident starts after a scram: the exit button is hidden, the
  // clicked button keeps its face colour and the stuck-open-valve button stays enabled.
  t.RunFor(2);
  EXPECT_FALSE(t.view("frmECCS.cmdExit").visible);
  EXPECT_EQ(t.view("frmECCS.cmdDBA").backColor, kButtonFace);
  EXPECT_TRUE(t.view("frmECCS.cmdSORV").enabled);
  EXPECT_EQ(t.s().AccidentType, 0);
}

TEST_F(EccsWindow, ClicksOnAHiddenWindowOrDisabledButtonDoNothing) {
  t.Click("frmECCS.cmdSORV");  // the window is not open
  EXPECT_EQ(t.s().AccidentType, 0);
  EXPECT_EQ(t.view("frmECCS.cmdSORV").backColor, kButtonFace);
  t.Click("cmdECCS");
  Ctl(t.sim, "frmECCS.cmdSORV").enabled = false;  // as a demonstration leaves it
  t.Click("frmECCS.cmdSORV");
  EXPECT_EQ(t.s().AccidentType, 0);
  // The exit button stays visible, showing the click on the disabled button was ignored.
  EXPECT_TRUE(t.view("frmECCS.cmdExit").visible);
}

}  // namespace
}  // namespace oxa
