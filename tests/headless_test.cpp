// The headless runner and the script player: script parsing, playback order and timing, runs driven
// by scripts on the virtual clock, the trace and the state dump. The oxa-sim program itself is tested
// as a process in oxa_sim_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using namespace oxa::testing;

// Wraps the text in a string stream so each test can hand a script literal to ParseScript; the
// actions are appended to out, and the returned Status carries ok and a message.
Status Parse(const std::string& text, std::vector<ScriptAction>& out) {
  std::istringstream in(text);
  return ParseScript(in, out);
}

TEST(Headless, ScriptLinesParse) {
  std::vector<ScriptAction> actions;
  const Status status = Parse(
      "# a comment line\n"
      "\n"
      "5 click cmdManualScram   # trailing comment\n"
      "12+0.5 press frmPanel.cmdRodOut\n"
      "3 select 02-19\n"
      "0 post ContinuousOut\n"
      "7 type cmdExitSim two words\n"
      "  9   right   lblSRM\n",
      actions);
  ASSERT_TRUE(status.ok) << status.message;
  ASSERT_EQ(actions.size(), 6u);
  EXPECT_EQ(actions[0].tick, 5);
  // A plain tick has no delay at all rather than a delay of zero: the optional stays empty.
  EXPECT_FALSE(actions[0].delaySeconds.has_value());
  EXPECT_EQ(actions[0].verb, "click");
  EXPECT_EQ(actions[0].target, "frmPanel.cmdManualScram");
  EXPECT_EQ(actions[0].line, 3);
  EXPECT_EQ(actions[1].tick, 12);
  EXPECT_EQ(actions[1].delaySeconds, 0.5);
  EXPECT_EQ(actions[1].target, "frmPanel.cmdRodOut");
  EXPECT_EQ(actions[2].verb, "select");
  EXPECT_EQ(actions[2].target, "02-19");
  EXPECT_EQ(actions[3].verb, "post");
  EXPECT_EQ(actions[3].target, "ContinuousOut");
  EXPECT_EQ(actions[4].text, "two words");
  // Leading spaces and runs of spaces between words are skipped when the line is split.
  EXPECT_EQ(actions[5].verb, "right");
  EXPECT_EQ(actions[5].target, "frmPanel.lblSRM");
}

// The same three actions, whatever ends the lines; a UTF-8 byte-order mark is not part of the first line.
struct LineEndCase {
  // The lambda at the end of the instantiation turns this into the generated test's name, so it
  // must be a valid test name without spaces.
  const char* name;
  const char* text;
};

class ScriptLineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(ScriptLineEndTest, EveryLineIsRead) {
  std::vector<ScriptAction> actions;
  const Status status = Parse(GetParam().text, actions);
  ASSERT_TRUE(status.ok) << status.message;
  ASSERT_EQ(actions.size(), 3u);
  // The text of type runs to the end of its line, so this also checks that no CR is left in it.
  EXPECT_EQ(actions[0].text, "MY TEXT");
  EXPECT_EQ(actions[0].line, 1);
  EXPECT_EQ(actions[1].target, "frmPanel.cmdRodOut");
  EXPECT_EQ(actions[1].line, 3);
  EXPECT_EQ(actions[2].verb, "post");
  EXPECT_EQ(actions[2].target, "End");
  EXPECT_EQ(actions[2].line, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Headless, ScriptLineEndTest,
    ::testing::Values(
        LineEndCase{"Lf", "1 type cmdExitSim MY TEXT\n# note\n2 click cmdRodOut\n3 post End\n"},
        LineEndCase{"CrLf", "1 type cmdExitSim MY TEXT\r\n# note\r\n2 click cmdRodOut\r\n3 post End\r\n"},
        LineEndCase{"Cr", "1 type cmdExitSim MY TEXT\r# note\r2 click cmdRodOut\r3 post End\r"},
        LineEndCase{"MixedAndNoLastEnd",
                    "1 type cmdExitSim MY TEXT\r\n# note\r2 click cmdRodOut\n3 post End"},
        LineEndCase{"ByteOrderMark",
                    "\xEF\xBB\xBF"
                    "1 type cmdExitSim MY TEXT\n# note\n2 click cmdRodOut\n3 post End\n"}),
    [](const ::testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

// Bytes that are not UTF-8 are replaced, not rejected, so the parse still succeeds. The two bad
// bytes of the post target become two replacement characters, and the bad last byte of the typed
// word becomes one.
TEST(Headless, ScriptWordsThatAreNotUtf8ReadAsReplacementCharacters) {
  std::vector<ScriptAction> actions;
  const Status status = Parse("1 post \xFF\xFE\n2 type cmdExitSim CAF\xC9\n", actions);
  ASSERT_TRUE(status.ok) << status.message;
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].target, "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(actions[1].text, "CAF\xEF\xBF\xBD");
}

// 86400 seconds is accepted exactly, while the bad-line cases refuse 86401, so the bound includes
// one full day.
TEST(Headless, LongestDelayIsOneDay) {
  std::vector<ScriptAction> actions;
  ASSERT_TRUE(Parse("5+86400 post End\n", actions).ok);
  EXPECT_EQ(actions[0].delaySeconds, 86400.0);
}

struct BadLineCase {
  const char* name;
  const char* line;
  const char* message;
};

class BadScriptLineTest : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(BadScriptLineTest, NamesTheLineAndTheFault) {
  std::vector<ScriptAction> actions;
  const Status status = Parse(std::string("# header\n1 click cmdRodOut\n") + GetParam().line + "\n", actions);
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("script line 3: "), std::string::npos) << status.message;
  EXPECT_NE(status.message.find(GetParam().message), std::string::npos) << status.message;
}

// A delay must be a finite, unsigned, non-negative number: an empty delay, a second sign, inf and
// nan all fail as "is not a tick", while a finite delay over 86400 has its own message. 02-59 is
// well formed but names no rod. Every verb shown here except type takes exactly one target, and
// any word after it is an error.
INSTANTIATE_TEST_SUITE_P(
    Headless, BadScriptLineTest,
    ::testing::Values(BadLineCase{"NotATick", "x click cmdRodOut", "is not a tick"},
                      BadLineCase{"NegativeTick", "-1 click cmdRodOut", "is not a tick"},
                      BadLineCase{"TrailingLetters", "5x click cmdRodOut", "is not a tick"},
                      BadLineCase{"EmptyDelay", "3+ click cmdRodOut", "is not a tick"},
                      BadLineCase{"NegativeDelay", "3+-1 click cmdRodOut", "is not a tick"},
                      BadLineCase{"InfiniteDelay", "3+inf click cmdRodOut", "is not a tick"},
                      BadLineCase{"HugeTick", "99999999999999999999999 click cmdRodOut", "is not a tick"},
                      BadLineCase{"UnknownVerb", "3 jump cmdRodOut", "unknown verb 'jump'"},
                      BadLineCase{"NoVerb", "3", "unknown verb"},
                      BadLineCase{"NoTarget", "3 click", "needs a target"},
                      BadLineCase{"UnknownControl", "3 click cmdNope", "unknown control 'cmdNope'"},
                      BadLineCase{"UnknownWindow", "3 click frmNope.cmdRodOut", "unknown control"},
                      BadLineCase{"NotARod", "3 select 99-99", "not a rod identifier"},
                      BadLineCase{"NoRodThere", "3 select 02-59", "not a rod identifier"},
                      BadLineCase{"DelayBeyondAnyRun", "5+1e308 post End", "waits more than 86400 seconds"},
                      BadLineCase{"DelayJustOverADay", "5+86401 post End", "waits more than 86400 seconds"},
                      BadLineCase{"NotANumberDelay", "5+nan post End", "is not a tick"},
                      BadLineCase{"SignedDelay", "5++1 post End", "is not a tick"},
                      BadLineCase{"WordAfterAClickTarget", "3 click cmdRodOut now",
                                  "unexpected 'now' after the target of 'click'"},
                      BadLineCase{"WordAfterAPressTarget", "3 press cmdRodOut twice", "unexpected 'twice'"},
                      BadLineCase{"WordAfterAReleaseTarget", "3 release cmdRodOut x", "unexpected 'x'"},
                      BadLineCase{"WordAfterARightTarget", "3 right lblSRM x", "unexpected 'x'"},
                      BadLineCase{"WordAfterASelectTarget", "3 select 02-19 02-23", "unexpected '02-23'"},
                      BadLineCase{"WordAfterAPostedWord", "3 post Rod Out",
                                  "unexpected 'Out' after the target of 'post'"}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return info.param.name; });

// ParseClock reads HH:MM:SS as seconds since midnight: 12:00:00 gives 12 × 3600 = 43200, and
// 23:59:59 gives 86399. Each field must be in range and all three must be present, with nothing
// after them and no sign; otherwise the optional is empty.
TEST(Headless, ClockTexts) {
  EXPECT_EQ(ParseClock("12:00:00"), 43200.0);
  EXPECT_EQ(ParseClock("00:00:00"), 0.0);
  EXPECT_EQ(ParseClock("23:59:59"), 86399.0);
  for (const char* bad : {"24:00:00", "12:60:00", "12:00:60", "12:00", "12:00:00x", "noon", "", "-1:00:00"}) {
    EXPECT_FALSE(ParseClock(bad).has_value()) << bad;
  }
}

// Runs IC `ic` for at most `ticks` ticks with the script `text`.
HeadlessRunner MakeRunner(int ic, long ticks, const std::string& text) {
  // A parse failure is reported through EXPECT_TRUE, not returned, so a bad script fails the
  // calling test while a runner is still built and returned.
  RunOptions options;
  options.ic = ic;
  options.ticks = ticks;
  const Status parsed = Parse(text, options.script);
  EXPECT_TRUE(parsed.ok) << parsed.message;
  // options is moved into the runner and is not used after this.
  return HeadlessRunner(std::move(options));
}

struct EndCase {
  const char* name;
  const char* script;
  long ticks;
  const char* endReason;
};

class HeadlessRunTest : public ::testing::TestWithParam<EndCase> {};

// Every case runs IC 6 with a limit of 10 ticks. ticksCompleted and endReason show where and why
// the run stopped, and no scheduled activity may be left once Run returns, however it ended.
TEST_P(HeadlessRunTest, EndsWhenAndHowTheScriptSays) {
  const EndCase& c = GetParam();
  HeadlessRunner runner = MakeRunner(6, 10, c.script);
  const Status status = runner.Run();
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(runner.sim().ticksCompleted, c.ticks);
  EXPECT_EQ(runner.sim().endReason, c.endReason);
  EXPECT_FALSE(runner.sim().scheduler.HasActivities());
}

// A delayed post is timed from the end of its tick: 2+0.5 ends the run with 2 ticks completed,
// while 2+1.5 ends it only after tick 3. An action at tick 0 runs before any tick, and a later
// line of the same tick cannot undo an exit already taken.
INSTANTIATE_TEST_SUITE_P(
    Headless, HeadlessRunTest,
    ::testing::Values(EndCase{"TickLimit", "", 10, "tick limit"},
                      EndCase{"QuitAfterTick3", "3 click cmdExitSim\n", 3, "End"},
                      EndCase{"QuitBeforeTheFirstTick", "0 click cmdExitSim\n", 0, "End"},
                      EndCase{"PostEndHalfASecondAfterTick2", "2+0.5 post End\n", 2, "End"},
                      EndCase{"PostEndAfterTick3", "2+1.5 post End\n", 3, "End"},
                      EndCase{"CommandAfterQuitCannotKeepTheRun",
                              "2 click cmdExitSim\n2 post ContinuousOut\n", 2, "End"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST(Headless, SelectOpensTheRodSelectionAndSelectsTheRod) {
  // IC 1 is in group 4; rod 71 ("02-35") is the first rod of its list.
  HeadlessRunner runner = MakeRunner(1, 5, "0 select 02-35\n");
  // After select, the rod's identifier shows in the selected-rod label and frmRodSelect is left
  // hidden.
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(runner.sim().state.SelectedRod, 71);
  EXPECT_EQ(runner.sim().view["frmPanel.lblSelected"].caption, "02-35");
  EXPECT_FALSE(runner.sim().view["frmRodSelect"].visible);
}

// With ticks 0 the IC is still loaded, since its name is set, but no model is called and the tick
// counter stays 0.
TEST(Headless, ZeroTicksStopsBeforeTheFirstTick) {
  HeadlessRunner runner = MakeRunner(1, 0, "");
  int modelCalls = 0;
  // Counting the calls this hook sees shows that no model ran.
  runner.sim().onModelCall = [&](const char*) { ++modelCalls; };
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(runner.sim().ticksCompleted, 0);
  EXPECT_EQ(modelCalls, 0);
  EXPECT_EQ(runner.sim().state.TickCount, 0);
  EXPECT_EQ(runner.sim().state.ICName, "SOURCE RANGE");
}

// The header is tick followed by the chosen fields in order, then one row follows for each
// completed tick. Text values are quoted and numbers are not.
TEST(Headless, TraceHasAHeaderAndOneRowPerTick) {
  std::ostringstream trace;
  RunOptions options;
  options.ic = 6;
  options.ticks = 4;
  options.trace = &trace;
  options.traceFields = {"TickCount", "ICName"};
  HeadlessRunner runner(std::move(options));
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(trace.str(),
            "tick,TickCount,ICName\n"
            "1,1,\"100 PERCENT POWER\"\n"
            "2,2,\"100 PERCENT POWER\"\n"
            "3,3,\"100 PERCENT POWER\"\n"
            "4,4,\"100 PERCENT POWER\"\n");
}

// The error from Run names the unknown field inside quotes, so a typo in a field list is reported
// instead of being silently dropped.
TEST(Headless, UnknownTraceFieldIsAnError) {
  std::ostringstream trace;
  RunOptions options;
  options.ticks = 1;
  options.trace = &trace;
  options.traceFields = {"ReactorPower", "Nonsense"};
  HeadlessRunner runner(std::move(options));
  const Status status = runner.Run();
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("'Nonsense'"), std::string::npos) << status.message;
}

// Slot 4 of the copied data folder holds only an EMPTY entry, so loading the custom IC fails, the
// message names the slot's file IC4.dat, and no tick runs.
TEST(Headless, CustomICThatCannotBeLoadedFailsTheRun) {
  ScratchDir dir;
  RunOptions options;
  options.ic = 7;
  options.slot = 4;  // holds only "EMPTY"
  options.ticks = 5;
  options.dataDir = CopyDataFolder(dir);
  HeadlessRunner runner(std::move(options));
  const Status status = runner.Run();
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("IC4.dat"), std::string::npos) << status.message;
  EXPECT_EQ(runner.sim().ticksCompleted, 0);
}

// Slots are numbered 1 to 10: 0 and 11 fail, and 10 succeeds, with its description read back from
// the data folder.
TEST(Headless, SaveSlotRejectsASlotOutsideOneToTen) {
  ScratchDir dir;
  RunOptions options;
  options.dataDir = CopyDataFolder(dir);
  HeadlessRunner runner(std::move(options));
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_FALSE(runner.SaveSlot(0, "X").ok);
  EXPECT_FALSE(runner.SaveSlot(11, "X").ok);
  EXPECT_TRUE(runner.SaveSlot(10, "X").ok);
  EXPECT_EQ(ReadSlotDescription(runner.sim().dataDir, 10), "X");
}

// ---- Actions the run's bounds leave no room for ----

struct BoundCase {
  const char* name;
  const char* script;
  long ticks;
  std::vector<std::string> warnings;  // a part of each warning, in order
};

class ScriptBoundTest : public ::testing::TestWithParam<BoundCase> {};

// Each expected entry is matched as a part of the warning at the same position, so both the count
// and the script order of the warnings are checked.
TEST_P(ScriptBoundTest, WarnsAboutActionsThatCannotRun) {
  std::vector<ScriptAction> actions;
  ASSERT_TRUE(Parse(GetParam().script, actions).ok);
  const std::vector<std::string> warnings = ScriptBoundWarnings(actions, GetParam().ticks);
  ASSERT_EQ(warnings.size(), GetParam().warnings.size());
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_NE(warnings[i].find(GetParam().warnings[i]), std::string::npos) << warnings[i];
  }
}

// An untimed action may fall on the last tick itself, and 9+0.5 and 10+0.999 stay within the run,
// but 9+2 and 10+1 do not. With zero ticks, tick 0 and 0+0.5 are still allowed and only tick 1 is
// warned about.
INSTANTIATE_TEST_SUITE_P(
    Headless, ScriptBoundTest,
    ::testing::Values(
        BoundCase{"AllWithin", "0 click cmdRodOut\n10 post End\n9+0.5 post End\n10+0.999 post End\n", 10, {}},
        BoundCase{"TickAfterTheLast",
                  "11 click cmdRodOut\n",
                  10,
                  {"script line 1: tick 11 is after the last tick (10); the action will not run"}},
        BoundCase{"DelayPastTheLastTick",
                  "1 post End\n9+2 post End\n10+1 post End\n",
                  10,
                  {"script line 2: its moment falls after the last tick (10)",
                   "script line 3: its moment falls after the last tick"}},
        BoundCase{"ZeroTicks",
                  "0 post End\n0+0.5 post End\n1 post End\n",
                  0,
                  {"script line 3: tick 1 is after the last tick (0)"}}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return info.param.name; });

// ---- The script player ----

// A simulator on a virtual clock with the panel on screen; events run when RunReady is called.
class ScriptPlayerTest : public ::testing::Test {
 protected:
  ScriptPlayerTest() {
    sim.view["frmPanel"].visible = true;
    // Help requests reach the host only when the help file exists.
    std::ofstream(data / "OXA HTML.qch") << "help";
    // The help file is written into the scratch folder before dataDir points at it, so the
    // right-clicks below reach host.log as help lines.
    sim.dataDir = data.path();
  }

  // A scratch folder that holds the help file; as a member it lives as long as the test.
  ScratchDir data;

  // A parse failure marks the test as failed, but the actions vector is still returned.
  std::vector<ScriptAction> Script(const std::string& text) {
    std::vector<ScriptAction> actions;
    const Status status = Parse(text, actions);
    EXPECT_TRUE(status.ok) << status.message;
    return actions;
  }
  // The help topics opened since the last call: each right-click below opens a different one.
  std::vector<std::string> Opened() {
    // Posted actions reach the host only when the scheduler runs its ready events, so RunReady
    // comes first. Then each help line's topic is cut out, and the log is cleared so the next call
    // sees only new opens.
    sim.scheduler.RunReady();
    std::vector<std::string> topics;
    for (const std::string& line : host.log) {
      // For "help X.htm" the substring starts after the five characters of "help " and takes
      // find(".htm") - 5 characters, which gives X.
      if (line.starts_with("help ")) topics.push_back(line.substr(5, line.find(".htm") - 5));
    }
    host.log.clear();
    return topics;
  }

  VirtualClock clock;
  RecordingHost host;
  // sim is built from clock and host, and members are constructed in declaration order, so both
  // are declared before it.
  Sim sim{clock, host};
};

// Right-clicks on these open: "Button SRM Detector Control", "Button Range Switch", "Button Level
// Control", "Button Feed Pump Control".
constexpr const char* kSrm = "Button SRM Detector Control";
constexpr const char* kRange = "Button Range Switch";
constexpr const char* kLevel = "Button Level Control";
constexpr const char* kFeed = "Button Feed Pump Control";

// Untimed actions are posted when their tick is told to OnTick. Tick 0 posts nothing, and tick 1
// posts its two lines in file order: the IRM raise's topic, then the feed pump's. Done turns true
// only once the last action is posted, after which NextDue is empty.
TEST_F(ScriptPlayerTest, PostsTheUntimedActionsOfATickInFileOrder) {
  ScriptPlayer player(sim, Script("2 right cmdLevelSetRaise\n"
                                  "1 right cmdIRMRaise\n"
                                  "2 right cmdSRMWithdraw\n"
                                  "1 right cmdStartFP\n"));
  player.OnTick(0);
  EXPECT_TRUE(Opened().empty());
  player.OnTick(1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{kRange, kFeed}));
  EXPECT_FALSE(player.Done());
  player.OnTick(2);
  EXPECT_EQ(Opened(), (std::vector<std::string>{kLevel, kSrm}));
  EXPECT_TRUE(player.Done());
  EXPECT_FALSE(player.NextDue().has_value());
}

// A timed action is armed when its tick is told, due at the clock's time then plus its delay: with
// the clock at 100, tick 3's actions fall due at 100.5, 101.5 and 102.5. NextDue gives the
// earliest armed time, and DispatchDue posts the actions due at or before the time given. 4+0 is
// not armed until OnTick(4).
TEST_F(ScriptPlayerTest, ArmsTimedActionsFromTheMomentTheirTickCompletes) {
  ScriptPlayer player(sim, Script("3+2.5 right cmdSRMWithdraw\n"
                                  "3+0.5 right cmdIRMRaise\n"
                                  "4+0 right cmdLevelSetRaise\n"
                                  "3+1.5 right cmdStartFP\n"));
  clock.AdvanceTo(100);
  player.OnTick(3);
  EXPECT_EQ(player.NextDue(), 100.5);
  player.DispatchDue(100.4);
  EXPECT_TRUE(Opened().empty());
  player.DispatchDue(100.5);
  EXPECT_EQ(Opened(), std::vector<std::string>{kRange});
  EXPECT_EQ(player.NextDue(), 101.5);
  clock.AdvanceTo(101);
  player.OnTick(4);  // armed at 101 + 0
  // 4+0, armed at 101, is now the earliest, ahead of the 101.5 still waiting.
  EXPECT_EQ(player.NextDue(), 101.0);
  // Several due at once: in due order, then file order.
  player.DispatchDue(103);
  // At 103 all three are due: the level action at 101.0, the feed pump at 101.5 and the SRM at
  // 102.5.
  EXPECT_EQ(Opened(), (std::vector<std::string>{kLevel, kFeed, kSrm}));
  EXPECT_TRUE(player.Done());
}

// The two 1+1 actions and the 2+0 action all fall due at time 1 here. They are posted in file
// order, not in the order they were armed.
TEST_F(ScriptPlayerTest, EqualDueTimesGoInFileOrder) {
  ScriptPlayer player(sim, Script("1+1 right cmdStartFP\n"
                                  "2+0 right cmdSRMWithdraw\n"
                                  "1+1 right cmdIRMRaise\n"));
  player.OnTick(1);
  clock.AdvanceTo(1);
  player.OnTick(2);
  player.DispatchDue(1);
  EXPECT_EQ(Opened(), (std::vector<std::string>{kFeed, kSrm, kRange}));
}

// OnTick posts each untimed action whose tick is at or before the tick given and not yet posted.
// Telling tick 2 first plays the tick-1 line late, telling 2 again posts nothing, and jumping to 9
// plays the tick-3 line.
TEST_F(ScriptPlayerTest, ASkippedTickIsPlayedLate) {
  ScriptPlayer player(sim, Script("1 right cmdStartFP\n3 right cmdSRMWithdraw\n"));
  player.OnTick(2);
  EXPECT_EQ(Opened(), std::vector<std::string>{kFeed});
  player.OnTick(2);  // a tick told twice posts nothing twice
  EXPECT_TRUE(Opened().empty());
  player.OnTick(9);
  EXPECT_EQ(Opened(), std::vector<std::string>{kSrm});
}

// A control disabled in the view takes no input: the right-click on cmdStartFP is dropped, while
// the next action still plays.
TEST_F(ScriptPlayerTest, InputGoesThroughTheAcceptsInputGate) {
  sim.view["frmPanel.cmdStartFP"].enabled = false;
  ScriptPlayer player(sim, Script("0 right cmdStartFP\n0 right cmdIRMRaise\n"));
  player.OnTick(0);
  EXPECT_EQ(Opened(), std::vector<std::string>{kRange});
}

// With no actions the player is Done before any tick, and later calls neither fail nor change
// that.
TEST_F(ScriptPlayerTest, EmptyScriptIsDoneAtOnce) {
  ScriptPlayer player(sim, {});
  EXPECT_TRUE(player.Done());
  player.OnTick(0);
  player.DispatchDue(1e9);
  EXPECT_TRUE(player.Done());
}

// ---- The trace ----

TEST(Headless, TraceQuotesTextsAsCsvDoes) {
  std::ostringstream trace;
  RunOptions options;
  options.ic = 6;
  options.ticks = 1;
  options.trace = &trace;
  options.traceFields = {"SpareString74", "TickCount"};
  HeadlessRunner runner(std::move(options));
  // A comma, quotes and a byte that is not UTF-8.
  runner.sim().state.SpareString74 = "PLANT, \"HOT\" \xFF";
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(trace.str(),
            "tick,SpareString74,TickCount\n"
            "1,\"PLANT, \"\"HOT\"\" \xEF\xBF\xBD\",1\n");
}

// A trace stream that refuses every write after `limit` bytes, like a full disk.
class FullAfter : public std::streambuf {
 public:
  // No put area is ever set, so the stream calls overflow for every character. written grows one
  // byte at a time until it reaches limit_, and from then on each call returns eof, which sets
  // badbit on the ostream.
  explicit FullAfter(std::size_t limit) : limit_(limit) {}
  std::string written;

 protected:
  int overflow(int c) override {
    // An eof argument carries no character, so it reports success without writing anything.
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (written.size() >= limit_) return traits_type::eof();
    written += static_cast<char>(c);
    return c;
  }

 private:
  std::size_t limit_;
};

// 300 bytes run out long before 1000 rows, so a write fails early. Run must notice the failed
// stream and stop with an error.
TEST(Headless, TraceThatCannotBeWrittenStopsTheRunWithAnError) {
  FullAfter buffer(300);
  std::ostream trace(&buffer);
  RunOptions options;
  options.ic = 6;
  options.ticks = 1000;
  options.trace = &trace;
  options.traceFields = {"TickCount", "RPVPressure"};
  HeadlessRunner runner(std::move(options));
  const Status status = runner.Run();
  EXPECT_FALSE(status.ok);
  EXPECT_NE(status.message.find("cannot write the trace"), std::string::npos) << status.message;
  EXPECT_LT(runner.sim().ticksCompleted, 100);  // not the whole run for nothing
}

struct TraceFieldCase {
  const char* name;
  std::vector<std::string> fields;
  std::string header;  // the header line, or a part of the error
  bool ok;
};

class TraceFieldTest : public ::testing::TestWithParam<TraceFieldCase> {};

// On success the header must match exactly, and each of the two rows must have as many commas as
// the header, so each requested column, array elements included, gets a value. On failure the
// header string is a part of the expected message.
TEST_P(TraceFieldTest, ArraysAreElementColumnsListsAreRefused) {
  std::ostringstream trace;
  RunOptions options;
  options.ic = 1;
  options.ticks = 2;
  options.trace = &trace;
  options.traceFields = GetParam().fields;
  HeadlessRunner runner(std::move(options));
  const Status status = runner.Run();
  ASSERT_EQ(status.ok, GetParam().ok) << status.message;
  if (!status.ok) {
    EXPECT_NE(status.message.find(GetParam().header), std::string::npos) << status.message;
    return;
  }
  std::istringstream lines(trace.str());
  std::string header;
  std::getline(lines, header);
  EXPECT_EQ(header, GetParam().header);
  std::string row;
  int rows = 0;
  while (std::getline(lines, row)) {
    ++rows;
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ',')) << row;
  }
  EXPECT_EQ(rows, 2);
}

// Builds the expected header for the whole RodPosition array, one column per element numbered from
// 1 to kRodCount.
std::string RodColumns() {
  std::string header = "tick";
  for (int n = 1; n <= kRodCount; ++n) header += ",RodPosition(" + std::to_string(n) + ")";
  return header;
}

// A bare array name expands to one column per element, and an element is named by a 1-based index
// in parentheses. Index 0 is unknown, an index past the end is refused with the valid range, and
// so are an index on a scalar, a list whose length varies and a missing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Headless, TraceFieldTest,
    ::testing::Values(
        TraceFieldCase{"WholeArray", {"RodPosition"}, RodColumns(), true},
        TraceFieldCase{"OneElement",
                       {"TickCount", "RodPosition(131)", "RodID(131)"},
                       "tick,TickCount,RodPosition(131),RodID(131)",
                       true},
        TraceFieldCase{"ElementZero", {"RodPosition(0)"}, "unknown trace field 'RodPosition(0)'", false},
        TraceFieldCase{
            "ElementPastTheEnd", {"RodPosition(186)"}, "past the end of RodPosition (1..185)", false},
        TraceFieldCase{"ElementOfAScalar", {"TickCount(1)"}, "TickCount is not an array", false},
        TraceFieldCase{"ListOfVaryingLength", {"SavedAlarmLines"}, "list of varying length", false},
        TraceFieldCase{"Malformed", {"RodPosition(1"}, "unknown trace field", false}),
    [](const ::testing::TestParamInfo<TraceFieldCase>& info) { return info.param.name; });

// ---- Saving a slot and the state dump ----

TEST(Headless, SaveSlotWritesTheSlotOnce) {
  // Run first brings IC 4 up for three ticks, so the slot is saved from a running state.
  ScratchDir dir;
  RunOptions options;
  options.ic = 4;
  options.ticks = 3;
  options.dataDir = CopyDataFolder(dir);
  HeadlessRunner runner(std::move(options));
  ASSERT_TRUE(runner.Run().ok);
  int creates = 0;
  int renames = 0;
  // The hook sees each step of the save and returns 0 for it, and the save still succeeds. It
  // counts exactly one create and one rename, so the slot is written once and put in place once.
  SetSaveFaultForTesting([&](SaveStep step) {
    creates += step == SaveStep::kCreate;
    renames += step == SaveStep::kRename;
    return 0;
  });
  const Status status = runner.SaveSlot(6, "AT 20 PERCENT");
  // The hook is not tied to this runner, so it is cleared right after the save, before an ASSERT
  // could leave the test with it still set.
  SetSaveFaultForTesting(nullptr);
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(ReadSlotDescription(runner.sim().dataDir, 6), "AT 20 PERCENT");
}

// With ticks 0, Run returns at once, so the texts set afterwards are the ones dumped. Bytes that
// are not UTF-8 are replaced in state fields, view captions and endReason alike, so StateJson
// parses as JSON.
TEST(Headless, StateJsonIsValidUtf8WhateverTheTextsHold) {
  RunOptions options;
  options.ticks = 0;
  HeadlessRunner runner(std::move(options));
  ASSERT_TRUE(runner.Run().ok);
  runner.sim().state.ICFilePath = "/data/\xFF\xFEIC3.dat";  // a path from the file system
  runner.sim().state.PendingCommand = "CAF\xC9";
  runner.sim().view["frmPanel.lblICName"].caption = "\xC3";
  runner.sim().endReason = "End \x80";
  nlohmann::json json;
  ASSERT_NO_THROW(json = nlohmann::json::parse(runner.StateJson()));
  // Each of the two bad bytes gets its own replacement character, and the valid text around them
  // is kept.
  EXPECT_EQ(json["state"]["ICFilePath"], "/data/\xEF\xBF\xBD\xEF\xBF\xBDIC3.dat");
  EXPECT_EQ(json["state"]["PendingCommand"], "CAF\xEF\xBF\xBD");
  EXPECT_EQ(json["view"]["frmPanel.lblICName"]["caption"], "\xEF\xBF\xBD");
  EXPECT_EQ(json["endReason"], "End \xEF\xBF\xBD");
}

}  // namespace
}  // namespace oxa
