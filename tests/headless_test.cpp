// The headless runner: script parsing, runs driven by scripts on the virtual clock, and the oxa-sim
// program itself, run as a process for its files and exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using namespace oxa::testing;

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
  EXPECT_EQ(actions[5].verb, "right");
  EXPECT_EQ(actions[5].target, "frmPanel.lblSRM");
}

TEST(Headless, ScriptWithCrlfLineEndsParses) {
  std::vector<ScriptAction> actions;
  const Status status = Parse("1 type cmdExitSim MY TEXT\r\n2 click cmdRodOut\r\n", actions);
  ASSERT_TRUE(status.ok) << status.message;
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].text, "MY TEXT");
  EXPECT_EQ(actions[1].target, "frmPanel.cmdRodOut");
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
                      BadLineCase{"NoRodThere", "3 select 02-59", "not a rod identifier"}),
    [](const ::testing::TestParamInfo<BadLineCase>& info) { return info.param.name; });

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
  RunOptions options;
  options.ic = ic;
  options.ticks = ticks;
  const Status parsed = Parse(text, options.script);
  EXPECT_TRUE(parsed.ok) << parsed.message;
  return HeadlessRunner(std::move(options));
}

struct EndCase {
  const char* name;
  const char* script;
  long ticks;
  const char* endReason;
};

class HeadlessRunTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(HeadlessRunTest, EndsWhenAndHowTheScriptSays) {
  const EndCase& c = GetParam();
  HeadlessRunner runner = MakeRunner(6, 10, c.script);
  const Status status = runner.Run();
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(runner.sim().ticksCompleted, c.ticks);
  EXPECT_EQ(runner.sim().endReason, c.endReason);
  EXPECT_FALSE(runner.sim().scheduler.HasActivities());
}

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
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(runner.sim().state.SelectedRod, 71);
  EXPECT_EQ(runner.sim().view["frmPanel.lblSelected"].caption, "02-35");
  EXPECT_FALSE(runner.sim().view["frmRodSelect"].visible);
}

TEST(Headless, ZeroTicksStopsBeforeTheFirstTick) {
  HeadlessRunner runner = MakeRunner(1, 0, "");
  int modelCalls = 0;
  runner.sim().onModelCall = [&](const char*) { ++modelCalls; };
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(runner.sim().ticksCompleted, 0);
  EXPECT_EQ(modelCalls, 0);
  EXPECT_EQ(runner.sim().state.TickCount, 0);
  EXPECT_EQ(runner.sim().state.ICName, "SOURCE RANGE");
}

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

// ---- The oxa-sim program ----

struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const std::filesystem::path& path) {
  const Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

ProcessResult RunOxaSim(const ScratchDir& dir, const std::vector<std::string>& args) {
  std::string command = Quote(OXA_SIM_PATH);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " </dev/null >" + Quote((dir / "stdout").string()) + " 2>" + Quote((dir / "stderr").string());
  const int raw = std::system(command.c_str());
  ProcessResult result;
  result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadText(dir / "stdout");
  result.err = ReadText(dir / "stderr");
  return result;
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
  return nlohmann::json::parse(ReadText(path));
}

class OxaSimTest : public ::testing::Test {
 protected:
  std::string At(const std::string& name) const { return (dir / name).string(); }
  ScratchDir dir;
  std::filesystem::path data = CopyDataFolder(dir);
};

TEST_F(OxaSimTest, FullPowerHourWritesEveryValueByName) {
  const ProcessResult run =
      RunOxaSim(dir, {"--ic", "6", "--ticks", "3600", "--state", At("out.json"), "--data", data.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ran 3600 ticks; tick limit\n");
  const nlohmann::json json = ReadJson(dir / "out.json");
  const nlohmann::json& state = json.at("state");
  PlantState names;
  std::size_t count = 0;
  names.ForEachField([&](const char* name, const auto& value) {
    ++count;
    ASSERT_TRUE(state.contains(name)) << name;
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, std::string>) {
      EXPECT_TRUE(state[name].is_string()) << name;
    }
    if constexpr (std::is_same_v<T, Int16>) {
      EXPECT_TRUE(state[name].is_number_integer()) << name;
    }
    if constexpr (std::is_same_v<T, double> || std::is_same_v<T, Number>) {
      EXPECT_TRUE(state[name].is_number() || state[name].is_null()) << name;
    }
  });
  EXPECT_EQ(state.size(), count);
  EXPECT_EQ(state["ICName"], "100 PERCENT POWER");
  EXPECT_EQ(state["TickCount"], 3600);
  EXPECT_EQ(state["RodPosition"].size(), 185u);
  EXPECT_EQ(state["RodPosition"][0], 16);   // element 0 is rod 1
  EXPECT_EQ(state["RodPosition"][72], 12);  // the selected rod 73
  EXPECT_EQ(state["AlarmLatch"].size(), 150u);
  EXPECT_EQ(json["ticks"], 3600);
  EXPECT_EQ(json["endReason"], "tick limit");

  // The program and the runner in this process agree to the byte.
  RunOptions options;
  options.ic = 6;
  options.ticks = 3600;
  options.dataDir = data;
  HeadlessRunner runner(std::move(options));
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(runner.StateJson(), ReadText(dir / "out.json"));
}

TEST_F(OxaSimTest, ZeroTicksStopsBeforeTheFirstTick) {
  const ProcessResult run = RunOxaSim(dir, {"--ic", "1", "--ticks", "0", "--state", At("out.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = ReadJson(dir / "out.json");
  EXPECT_EQ(json["ticks"], 0);
  EXPECT_EQ(json["state"]["TickCount"], 0);
  EXPECT_EQ(json["state"]["ICName"], "SOURCE RANGE");
  EXPECT_EQ(json["state"]["SRMCountRate"], 0.0);  // cleared at the start of the run, not yet recomputed
}

TEST_F(OxaSimTest, SameClockAndScriptGiveTheSameFinalState) {
  std::ofstream(dir / "script.txt") << "3 post ContinuousOut\n"
                                       "6 post RodIn\n"
                                       "20 click cmdRecircSpeedInc\n";
  auto run = [&](const std::string& clock, const std::string& state) {
    return RunOxaSim(dir, {"--ic", "1", "--ticks", "300", "--clock", clock, "--script", At("script.txt"),
                           "--data", data.string(), "--state", At(state)});
  };
  const ProcessResult first = run("08:30:00", "first.json");
  const ProcessResult second = run("08:30:00", "second.json");
  const ProcessResult later = run("09:30:00", "later.json");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(ReadText(dir / "first.json"), ReadText(dir / "second.json"));
  const nlohmann::json json = ReadJson(dir / "first.json");
  EXPECT_NE(json["state"]["RodPosition"][130], 10);  // the script moved rod 131
  // The clock sets the time of day shown: an hour later, the same minutes and seconds.
  const std::string shown = json["view"]["frmPanel.lblTime"]["caption"];
  const std::string shownLater = ReadJson(dir / "later.json")["view"]["frmPanel.lblTime"]["caption"];
  EXPECT_EQ(shown.substr(0, 3), "08:");
  EXPECT_EQ(shownLater, "09:" + shown.substr(3));
}

TEST_F(OxaSimTest, TraceWritesOneRowPerTick) {
  const ProcessResult run = RunOxaSim(
      dir, {"--ic", "3", "--ticks", "25", "--trace", At("trace.csv"), "--fields", "TickCount,RPVPressure"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(ReadText(dir / "trace.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "tick,TickCount,RPVPressure");
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    EXPECT_EQ(line.rfind(std::to_string(rows) + "," + std::to_string(rows) + ",", 0), 0u) << line;
  }
  EXPECT_EQ(rows, 25);
}

TEST_F(OxaSimTest, SavedSlotStartsALaterRun) {
  const ProcessResult save =
      RunOxaSim(dir, {"--ic", "4", "--ticks", "30", "--state", At("saved.json"), "--save-slot", "3",
                      "--description", "PLANT AT 20  (1/2/2024)", "--data", data.string()});
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_EQ(ReadSlotDescription(data, 3), "PLANT AT 20  (1/2/2024)");
  EXPECT_EQ(ReadSlotDescription(data, 2), "EMPTY");

  const ProcessResult load = RunOxaSim(dir, {"--ic", "7", "--slot", "3", "--ticks", "0", "--state",
                                             At("loaded.json"), "--data", data.string()});
  ASSERT_EQ(load.status, 0) << load.err;
  const nlohmann::json saved = ReadJson(dir / "saved.json")["state"];
  const nlohmann::json loaded = ReadJson(dir / "loaded.json")["state"];
  EXPECT_EQ(loaded["ICNumber"], 7);
  EXPECT_EQ(loaded["ICName"], "CUSTOM IC  #3");
  EXPECT_EQ(loaded["ICDescription"], "PLANT AT 20  (1/2/2024)");
  for (const char* kept :
       {"RodPosition", "RodGroup", "RPVPressure", "RPVTemperature", "RPVLevel", "CoreFlow", "ReactorPower",
        "Reactivity", "FeedwaterFlow", "GeneratorBreakerClosed", "LoadSet"}) {
    EXPECT_EQ(loaded[kept], saved[kept]) << kept;
  }
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

class OxaSimUsageTest : public ::testing::TestWithParam<UsageCase> {
 protected:
  ScratchDir dir;
};

TEST_P(OxaSimUsageTest, ExitsWithStatusTwoAndAMessage) {
  const UsageCase& c = GetParam();
  std::ofstream(dir / "bad-line.txt") << "1 click cmdRodOut\n2 shout cmdRodOut\n";
  std::ofstream(dir / "bad-control.txt") << "1 click cmdNope\n";
  const std::filesystem::path data = CopyDataFolder(dir);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    if (arg.starts_with("@")) {
      args.push_back(arg == "@data" ? data.string() : (dir / arg.substr(1)).string());
    } else {
      args.push_back(arg);
    }
  }
  const ProcessResult run = RunOxaSim(dir, args);
  EXPECT_EQ(run.status, 2) << run.out << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

// "@name" is a file in the scratch folder, "@data" the copy of the data folder.
INSTANTIATE_TEST_SUITE_P(
    OxaSim, OxaSimUsageTest,
    ::testing::Values(
        UsageCase{"UnknownOption", {"--ticks", "5", "--bogus"}, "--bogus"},
        UsageCase{"TicksMissing", {"--ic", "6"}, "--ticks"},
        UsageCase{"ICOutOfRange", {"--ic", "9", "--ticks", "5"}, "--ic"},
        UsageCase{"BadScriptLine", {"--ticks", "5", "--script", "@bad-line.txt"}, "script line 2"},
        UsageCase{
            "UnknownControl", {"--ticks", "5", "--script", "@bad-control.txt"}, "unknown control 'cmdNope'"},
        UsageCase{"MissingScript", {"--ticks", "5", "--script", "@none.txt"}, "cannot read script"},
        UsageCase{"ScriptIsAFolder", {"--ticks", "5", "--script", "@"}, "cannot read script"},
        UsageCase{"CustomICWithoutSlot", {"--ic", "7", "--ticks", "5"}, "--ic 7 needs --slot"},
        UsageCase{"EmptyCustomSlot",
                  {"--ic", "7", "--slot", "2", "--ticks", "5", "--data", "@data"},
                  "custom IC not loaded"},
        UsageCase{"BadClock", {"--ticks", "5", "--clock", "25:00:00"}, "--clock must be HH:MM:SS"},
        UsageCase{"UnknownTraceField",
                  {"--ticks", "5", "--trace", "@t.csv", "--fields", "RPVPressure,Nonsense"},
                  "unknown trace field 'Nonsense'"},
        UsageCase{"UnwritableState", {"--ticks", "1", "--state", "@no-folder/out.json"}, "cannot write"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace oxa
