// One input path: every kind of input can be written as a script line and read back as the same input;
// the inputs a script gives reach the handlers through Dispatch; listeners of the simulator's events.
#include "core/input.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/observers.h"
#include "fixtures/sim_fixture.h"
#include "script/script_player.h"

namespace oxa {
namespace {

using testing::TestSim;

Input Make(InputKind kind, std::string control, MouseButton button = MouseButton::Left, std::string text = "",
           int row = -1) {
  Input input;
  input.kind = kind;
  input.control = std::move(control);
  input.button = button;
  input.text = std::move(text);
  input.row = row;
  return input;
}

struct LineCase {
  const char* name;
  Input input;
  const char* line;  // given 3 ticks and 0.25 s
};

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

// Written down and read back, each input is itself again.
TEST_P(ScriptLines, EveryInputIsWrittenAndReadBack) {
  const LineCase& c = GetParam();
  const std::string line = ScriptLineOf(3, 0.25, c.input);
  EXPECT_EQ(line, c.line);
  std::vector<ScriptAction> actions;
  const Status parsed = ParseScriptText(line, actions);
  ASSERT_TRUE(parsed.ok) << parsed.message;
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].tick, 3);
  EXPECT_EQ(actions[0].delaySeconds, 0.25);
  const std::vector<Input> inputs = InputsOf(actions[0]);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0], c.input);
}

const LineCase kLines[] = {
    {"Click", Make(InputKind::Click, "frmPanel.cmdManualScram"), "3+0.25 click frmPanel.cmdManualScram"},
    {"LeftPress", Make(InputKind::Press, "frmPanel.cmdRodOut"), "3+0.25 press frmPanel.cmdRodOut"},
    {"RightPress", Make(InputKind::Press, "frmPanel.cmdSRMWithdraw", MouseButton::Right),
     "3+0.25 right frmPanel.cmdSRMWithdraw"},
    {"LoneRelease", Make(InputKind::Release, "frmRodSelect.cmdNextRodWD"),
     "3+0.25 up frmRodSelect.cmdNextRodWD"},
    {"Text", Make(InputKind::Text, "frmStudent.txtAcceptName", MouseButton::Left, "ANN LEE"),
     "3+0.25 type frmStudent.txtAcceptName ANN LEE"},
    {"TextThatNeedsEscapes",
     Make(InputKind::Text, "frmStudent.txtAcceptName", MouseButton::Left, " a#b\\c\nd "),
     "3+0.25 type frmStudent.txtAcceptName \\sa\\#b\\\\c\\nd "},
    {"Choose", Make(InputKind::Choose, "frmStudent.lstStudents", MouseButton::Left, "", 4),
     "3+0.25 choose frmStudent.lstStudents 5"},
    {"WindowClose", Make(InputKind::WindowClose, "frmRodPattern"), "3+0.25 close frmRodPattern"},
    {"AnswerTheOldest", AnswerInput(), "3+0.25 answer OK"},
    {"Select", Make(InputKind::Select, "26-31"), "3+0.25 select 26-31"},
    {"Command", Make(InputKind::Command, "End"), "3+0.25 post End"},
};

INSTANTIATE_TEST_SUITE_P(Input, ScriptLines, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(Input, ReleaseIsTheMouseUpAndThenTheClick) {
  std::vector<ScriptAction> actions;
  ASSERT_TRUE(ParseScriptText("1 release cmdRodOut\n", actions).ok);
  EXPECT_EQ(InputsOf(actions[0]), (std::vector<Input>{Make(InputKind::Release, "frmPanel.cmdRodOut"),
                                                      Make(InputKind::Click, "frmPanel.cmdRodOut")}));
}

TEST(Input, CloseNamesAWindow) {
  std::vector<ScriptAction> actions;
  const Status parsed = ParseScriptText("1 close frmPanel.cmdRodOut\n", actions);
  EXPECT_FALSE(parsed.ok);
  EXPECT_NE(parsed.message.find("is not a window"), std::string::npos) << parsed.message;
}

// Closing the panel from its frame leaves the run; closing a window that the models give no meaning to
// closing ends the program. A hidden window, or one behind a message box, cannot be closed.
TEST(Input, AWindowCloseIsDeliveredWhenTheWindowCanBeClosed) {
  TestSim t;
  t.host.holdMessageBoxes = true;
  t.Start(6);
  t.RunTicks(2);
  Dispatch(t.sim, Make(InputKind::WindowClose, "frmInit"));  // not shown
  t.sim.scheduler.RunReady();
  EXPECT_FALSE(t.host.programEnded);
  ShowMessage(t.sim, "a message");
  Dispatch(t.sim, Make(InputKind::WindowClose, "frmPanel"));  // held by the message
  t.sim.scheduler.RunReady();
  EXPECT_EQ(t.sim.activeRuns, 1);
  Dispatch(t.sim, AnswerInput());
  Dispatch(t.sim, Make(InputKind::WindowClose, "frmPanel"));
  t.RunFor(2);
  EXPECT_EQ(t.sim.activeRuns, 0);
  ASSERT_TRUE(t.view("frmInit").visible);
  EXPECT_FALSE(t.host.programEnded);
  Dispatch(t.sim, Make(InputKind::WindowClose, "frmInit"));
  t.sim.scheduler.RunReady();
  EXPECT_TRUE(t.host.programEnded);
}

// NEXT ROD WITHDRAW points a rod out while the button is down; the mouse coming up alone ends it.
TEST(Input, ALoneReleaseReachesTheMouseUp) {
  TestSim t;
  t.Start(1);
  t.RunTicks(1);
  Dispatch(t.sim, Make(InputKind::Click, "frmPanel.cmdSelect"));
  t.RunFor(3);
  ASSERT_TRUE(t.view("frmRodSelect").visible);
  Dispatch(t.sim, Make(InputKind::Press, "frmRodSelect.cmdNextRodWD"));
  t.sim.scheduler.RunReady();
  ASSERT_FALSE(t.s().RodListToken.empty());
  Dispatch(t.sim, Make(InputKind::Release, "frmRodSelect.cmdNextRodWD"));
  t.sim.scheduler.RunReady();
  EXPECT_TRUE(t.s().RodListToken.empty());
}

// Every input is told to the listeners when it is given, before it runs; the recorder times it from the
// last completed tick.
TEST(Input, TheRecorderWritesEveryInputTimedFromItsTick) {
  TestSim t;
  ScriptRecorder recorder(t.sim);
  t.Start(6);
  t.RunTicks(3);  // tick 3 completed at plant second 2; the clock stands at 3, the next tick's time
  t.clock.AdvanceTo(t.clock.Now() + 0.5);
  Dispatch(t.sim, Make(InputKind::Click, "frmPanel.cmdRecircSpeedInc"));
  Dispatch(t.sim, AnswerInput(7));
  EXPECT_EQ(recorder.Lines(),
            (std::vector<std::string>{"3+1.5 click frmPanel.cmdRecircSpeedInc", "3+1.5 answer OK"}));
}

TEST(Observers, EveryListenerInOrderAndChangesDuringANotificationTakeEffectAfterIt) {
  Observers<int> observers;
  std::vector<std::string> calls;
  Observers<int>::Token second = 0;
  observers.Add([&](int n) { calls.push_back("first " + std::to_string(n)); });
  second = observers.Add([&](int n) {
    calls.push_back("second " + std::to_string(n));
    observers.Remove(second);  // once only
    observers.Add([&](int m) { calls.push_back("added " + std::to_string(m)); });
  });
  observers.Add([&](int n) { calls.push_back("third " + std::to_string(n)); });
  observers.Notify(1);
  observers.Notify(2);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"first 1", "second 1", "third 1", "first 2", "third 2", "added 2"}));
}

// A listener removed from inside a notification that a later listener ends by throwing is gone once the
// exception has left: the next notification neither calls it nor keeps it.
TEST(Observers, ARemovalSurvivesAListenerThatThrows) {
  Observers<> observers;
  int calls = 0;
  Observers<>::Token removed = 0;
  removed = observers.Add([&] {
    ++calls;
    observers.Remove(removed);
  });
  const Observers<>::Token thrower = observers.Add([] { throw std::runtime_error("model failed"); });
  EXPECT_THROW(observers.Notify(), std::runtime_error);
  observers.Remove(thrower);
  observers.Notify();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(observers.Empty());
}

}  // namespace
}  // namespace oxa
