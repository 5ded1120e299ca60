// The tutorial engine and the panel's highlighting: chained advances within a tick, the restarts of
// BACK, NEXT's jumps, the end of a lesson on a scram, the demonstrations' conditions, MORE INFO, and
// the blinking of Flasher.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/sim_fixture.h"
#include "plant/panel_animation.h"
#include "training/tutorial.h"

namespace oxa {
namespace {

using testing::TestSim;

bool Logged(const TestSim& t, const std::string& line) {
  return std::find(t.host.log.begin(), t.host.log.end(), line) != t.host.log.end();
}

// A lesson on its initial condition at `step`, after the start of the run and `ticks` ticks.
void StartLesson(TestSim& t, int lesson, int ic, int step, long ticks = 1) {
  t.s().LessonNumber = lesson;
  t.s().TutorialActive = 1;
  t.s().TutorialStep = step;
  t.Start(ic);
  t.RunTicks(ticks);
  // The driver shows the pop-up at a lesson's first step; these tests start further in.
  t.view("frmPopTutorial").visible = true;
}

// The engine alone, on a state set by hand: no tick runs, so the models do not change what is set.
void Engine(TestSim& t, int lesson, int ic, int step) {
  t.s().LessonNumber = lesson;
  t.s().ICNumber = ic;
  t.s().TutorialActive = 1;
  t.s().TutorialStep = step;
}

TEST(Tutorial, ConditionsChainWithinOneTick) {
  TestSim t;
  Engine(t, 1, 1, 131);
  t.s().ReactorPower = 6E-6;  // past both power tests
  t.s().IRMReading = 1.5;     // on scale, but not yet above 8
  t.s().IRMRange = 1;
  AdvanceTutorial(t.sim);
  EXPECT_EQ(t.s().TutorialStep, 134);
  // The page shown is the last one reached, with its buttons (none: the lesson waits for the plant).
  EXPECT_NE(t.view("frmPopTutorial.rtbTutorial").caption.find("134.rtf"), std::string::npos);
  EXPECT_FALSE(t.view("frmPopTutorial.cmdNext").visible);
}

TEST(Tutorial, SelectingRod1011AnywhereFrom122To127SkipsTo128) {
  for (const int step : {122, 124, 127}) {
    TestSim t;
    Engine(t, 1, 1, step);
    t.s().SelectedRod = 159;
    AdvanceTutorial(t.sim);
    EXPECT_EQ(t.s().TutorialStep, 128) << "from " << step;
  }
}

TEST(Tutorial, BackFrom128RestartsTheLessonAt118WithTheSelectionWindowClosed) {
  TestSim t;
  StartLesson(t, 1, 1, 124);
  t.s().SelectedRod = 159;
  t.RunTicks(1);
  ASSERT_EQ(t.s().TutorialStep, 128);
  t.view("frmRodSelect").visible = true;
  t.s().RodPosition[131] = 30;  // a rod the trainee moved
  // Page 128 shows no BACK; the engine still knows where BACK leads from it.
  t.view("frmPopTutorial.cmdPrev").visible = true;
  t.Click("frmPopTutorial.cmdPrev");
  EXPECT_EQ(t.s().TutorialStep, 118);
  EXPECT_FALSE(t.view("frmRodSelect").visible);
  EXPECT_EQ(t.sim.activeRuns, 2);  // the new run nests inside the old one
  t.RunTicks(1);
  EXPECT_NE(t.s().RodPosition[131], 30);  // the initial condition again
  EXPECT_NE(t.view("frmPopTutorial.rtbTutorial").caption.find("118.rtf"), std::string::npos);
}

TEST(Tutorial, NextJumpsFrom320To322AndFrom122MovesRod0219) {
  TestSim t;
  StartLesson(t, 3, 3, 320);
  t.Click("frmPopTutorial.cmdNext");
  EXPECT_EQ(t.s().TutorialStep, 322);
  EXPECT_NE(t.view("frmPopTutorial.rtbTutorial").caption.find("322.rtf"), std::string::npos);

  TestSim c;
  StartLesson(c, 1, 1, 122);
  c.Click("frmPopTutorial.cmdNext");
  EXPECT_EQ(c.s().TutorialStep, 123);
  EXPECT_EQ(c.s().RodPosition[131], 16);
}

TEST(Tutorial, ScramEndsALessonWithPage666AndMoreInfoOnScram) {
  TestSim t;
  t.UseHelpFile();
  StartLesson(t, 2, 2, 208);
  t.Click("cmdManualScram");
  t.RunTicks(2);
  EXPECT_EQ(t.s().TutorialStep, 666);
  EXPECT_EQ(t.s().TutorialActive, 0);
  EXPECT_TRUE(t.view("frmPopTutorial").visible);
  EXPECT_TRUE(t.view("frmPopTutorial.cmdMoreInfo").visible);
  EXPECT_FALSE(t.view("frmPopTutorial.cmdNext").visible);
  EXPECT_FALSE(t.view("frmPopTutorial.cmdPrev").visible);
  t.Click("frmPopTutorial.cmdMoreInfo");
  EXPECT_TRUE(Logged(t, "help Scram.htm MainNoShow"));
}

TEST(Tutorial, ManualScramMovesTheFirstDemonstrationOnAndIsCleared) {
  TestSim t;
  Engine(t, 7, 6, 603);
  t.s().ScramActive = 1;  // a scram alone is not the demonstration's event
  AdvanceTutorial(t.sim);
  EXPECT_EQ(t.s().TutorialStep, 603);
  t.s().ManualScram = 1;
  AdvanceTutorial(t.sim);
  EXPECT_EQ(t.s().TutorialStep, 604);
  EXPECT_EQ(t.s().ManualScram, 0);
  EXPECT_EQ(t.s().TutorialActive, 1);  // demonstrations are not ended by a scram
}

struct IrmCase {
  const char* name;
  int step;
  int mode;
  int range;
  double reading;
  int expected;
};

class IrmTopOfScale : public ::testing::TestWithParam<IrmCase> {};

TEST_P(IrmTopOfScale, Step609MovesOnOnlyInStartupAtTheTopOfTheScale) {
  const IrmCase& c = GetParam();
  TestSim t;
  Engine(t, 7, 2, c.step);
  t.s().ModeSwitch = c.mode;
  t.s().IRMRange = c.range;
  t.s().IRMReading = c.reading;
  t.s().RPVLevel = 190;  // no other demonstration's condition holds
  t.s().RPVPressure = 900;
  t.s().FeedPumpsRunning = 2;
  t.s().GeneratorBreakerClosed = 1;
  AdvanceTutorial(t.sim);
  EXPECT_EQ(t.s().TutorialStep, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tutorial, IrmTopOfScale,
                         ::testing::Values(IrmCase{"OddRangeAt38", 609, 2, 3, 38, 610},
                                           IrmCase{"EvenRangeAt120", 609, 2, 4, 120, 610},
                                           IrmCase{"OddRangeBelow38", 609, 2, 3, 37.9, 609},
                                           IrmCase{"EvenRangeAt38", 609, 2, 4, 38, 609},
                                           IrmCase{"InRun", 609, 3, 3, 38, 609},
                                           IrmCase{"OtherStep", 607, 2, 3, 38, 607}),
                         [](const ::testing::TestParamInfo<IrmCase>& info) { return info.param.name; });

TEST(Tutorial, MoreInfoOpensTheStepsTopicInItsWindow) {
  const struct {
    int step;
    const char* logged;
  } cases[] = {{903, "help Ways To get Help.htm LowerLeft"},
               {304, "help Startup Turbine Startup.htm MainNoShow"},
               {502, "help IC.htm MainNoShow"},
               {102, "help IC.htm LowerLeft"}};
  for (const auto& c : cases) {
    TestSim t;
    t.UseHelpFile();
    t.s().TutorialStep = c.step;
    TutorialHelp(t.sim);
    EXPECT_TRUE(Logged(t, c.logged)) << c.step;
  }
  TestSim t;
  t.UseHelpFile();
  t.s().TutorialStep = 110;  // no topic: nothing opens
  TutorialHelp(t.sim);
  EXPECT_EQ(t.host.log.size(), 0u);
}

TEST(Tutorial, AStepThatNoTableListsChangesNothingOnThePopUp) {
  TestSim t;
  Engine(t, 1, 1, 101);
  ShowTutorialStep(t.sim);
  const Control before = t.view("frmPopTutorial.cmdNext");
  const std::string page = t.view("frmPopTutorial.rtbTutorial").caption;
  t.s().TutorialStep = 150;
  ShowTutorialStep(t.sim);
  EXPECT_EQ(t.view("frmPopTutorial.cmdNext"), before);
  EXPECT_EQ(t.view("frmPopTutorial.rtbTutorial").caption, page);
  // And nothing at all while no tutorial is active.
  t.s().TutorialActive = 0;
  t.s().TutorialStep = 102;
  ShowTutorialStep(t.sim);
  EXPECT_EQ(t.view("frmPopTutorial.rtbTutorial").caption, page);
}

TEST(Tutorial, IntroductionsLastPageShowsOnlyBack) {
  TestSim t;
  Engine(t, 9, 6, 906);
  ShowTutorialStep(t.sim);
  EXPECT_TRUE(t.view("frmPopTutorial.cmdPrev").visible);
  EXPECT_FALSE(t.view("frmPopTutorial.cmdNext").visible);
  EXPECT_FALSE(t.view("frmPopTutorial.cmdMoreInfo").visible);
}

// ---- Flasher ----

TEST(Flasher, IndicatorIsRedOnOddTicksAndBlackOnEvenOnes) {
  TestSim t;
  t.s().TutorialStep = 105;
  for (int tick = 1; tick <= 4; ++tick) {
    t.s().TickCount = tick;
    Flasher(t.sim);
    EXPECT_EQ(t.view("frmPanel.lblSRM").foreColor, tick % 2 != 0 ? kRed : kBlack) << tick;
    EXPECT_EQ(t.view("frmPanel.lblPeriod").foreColor, kRed) << tick;  // made steady
  }
}

TEST(Flasher, ButtonBlinksUntilItsConditionThenStaysInTheFaceColour) {
  TestSim t;
  t.s().TutorialStep = 206;
  t.s().TickCount = 2;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kWhite);
  t.s().TickCount = 3;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kButtonFace);
  // Pressed once: steady at once, even on an even tick and before the valves open.
  t.s().MSIVOpenPressed = 1;
  t.s().TickCount = 4;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmPanel.cmdMSIVOpen").backColor, kButtonFace);
}

TEST(Flasher, WhileTheSrmWithdrawBlinksTheIrmRaiseIsSteady) {
  TestSim t;
  t.s().TutorialStep = 134;
  t.s().TickCount = 2;
  t.view("frmPanel.cmdIRMRaise").backColor = kWhite;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmPanel.cmdSRMWithdraw").backColor, kWhite);
  EXPECT_EQ(t.view("frmPanel.cmdIRMRaise").backColor, kButtonFace);
  // Once the detector moves, the IRM button is left to the next step.
  t.s().SRMDetectorPosition = 4;
  t.view("frmPanel.cmdIRMRaise").backColor = kWhite;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmPanel.cmdSRMWithdraw").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdIRMRaise").backColor, kWhite);
}

TEST(Flasher, AccidentStepsBlinkTheirEccsButtonOnTheEccsWindow) {
  TestSim t;
  t.s().TutorialStep = 623;
  t.s().TickCount = 2;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmECCS.cmdDBA").backColor, kWhite);
  EXPECT_EQ(t.view("frmPanel.cmdECCS").backColor, kWhite);
  t.s().ECCSPanelOpened = 1;
  t.s().AccidentType = 2;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmECCS.cmdDBA").backColor, kButtonFace);
  EXPECT_EQ(t.view("frmPanel.cmdECCS").backColor, kButtonFace);
}

TEST(Flasher, AStepWithoutARowChangesNoColour) {
  TestSim t;
  t.s().TutorialStep = 113;
  t.s().TickCount = 2;
  t.view("frmPanel.lblSRM").foreColor = kBlack;
  t.view("frmPanel.cmdRodOut").backColor = kWhite;
  Flasher(t.sim);
  EXPECT_EQ(t.view("frmPanel.lblSRM").foreColor, kBlack);
  EXPECT_EQ(t.view("frmPanel.cmdRodOut").backColor, kWhite);
}

// ---- Where the pop-up sits ----

// The rectangle of a panel control in panel twips, its frames' offsets added.
struct Rect {
  double left, top, right, bottom;
  bool Overlaps(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

Rect PanelRect(TestSim& t, const std::string& name) {
  const Control& c = t.view(name);
  Rect r{c.left, c.top, c.left + c.width, c.top + c.height};
  for (std::string parent = LayoutOf(ControlHandle(name)).parent; parent.find('.') != std::string::npos;
       parent = LayoutOf(ControlHandle(parent)).parent) {
    const Control& frame = t.view(parent);
    r.left += frame.left;
    r.right += frame.left;
    r.top += frame.top;
    r.bottom += frame.top;
  }
  return r;
}

// The panel controls that blink at `step`: those whose look differs between an odd and an even tick.
std::vector<std::string> Blinking(int step) {
  TestSim odd;
  TestSim even;
  odd.s().TutorialStep = even.s().TutorialStep = step;
  odd.s().TickCount = 1;
  even.s().TickCount = 2;
  Flasher(odd.sim);
  Flasher(even.sim);
  std::vector<std::string> names;
  for (ControlId id : DeclaredControlsOf("frmPanel")) {
    const std::string name(ControlName(id));
    if (!(odd.view(name) == even.view(name))) names.push_back(name);
  }
  return names;
}

TEST(TutorialPopUp, NeverCoversTheControlItsPageIsAboutAtItsDefaultPlace) {
  const struct {
    int lesson, ic, first, last;
  } lessons[] = {{1, 1, 101, 139}, {2, 2, 201, 215}, {3, 3, 301, 326},
                 {4, 4, 401, 414}, {5, 5, 501, 511}, {9, 6, 901, 906}};
  int checked = 0;
  for (const auto& l : lessons) {
    TestSim t;
    Engine(t, l.lesson, l.ic, l.first);
    ShowTutorialStep(t.sim);  // places the pop-up for the lesson's first step
    for (int step = l.first; step <= l.last; ++step) {
      t.s().TutorialStep = step;
      ShowTutorialStep(t.sim);  // some steps move it again
      const Control& popUp = t.view("frmPopTutorial");
      const Rect pop{popUp.left, popUp.top, popUp.left + 0.4 * 1024 * 15, popUp.top + 0.31 * 768 * 15};
      EXPECT_GT(pop.left, 0) << "step " << step << ": the pop-up was never placed";
      for (const std::string& name : Blinking(step)) {
        EXPECT_FALSE(pop.Overlaps(PanelRect(t, name))) << "step " << step << " covers " << name;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 20);  // the table blinks that many panel controls in the lessons
}

}  // namespace
}  // namespace oxa
