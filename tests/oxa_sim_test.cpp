// The oxa-sim program, run as a process: its files, its standard output and error, its exit statuses,
// full disks, concurrent saves of one slot, and outputs that are checked before the run starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/snapshot.h"
#include "fixtures/file_fixtures.h"
#include "training/students.h"

// The test's environment, handed unchanged to each process started with posix_spawn, since that
// call, unlike std::system, takes the environment as an argument.
extern char** environ;

namespace oxa {
namespace {

using namespace oxa::testing;

// What a run left behind: the exit status, and the whole text of its standard output and standard
// error as read back from their files.
struct ProcessResult {
  // Stays -1 when the shell could not be run or the program was ended by a signal rather than by
  // exiting.
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps the text in single quotes for the shell, so spaces, dollars and bytes that are not UTF-8
// reach the program unchanged.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot appear inside single quotes, so each one closes the quoting, adds an
  // escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Reads the file as raw bytes, so output that is not UTF-8 is compared byte for byte.
std::string ReadText(const std::filesystem::path& path) {
  const Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs oxa-sim with `args`, its standard output and error going to the files "stdout" and "stderr"
// of `dir` (or `redirect`, a shell redirection of the standard output, when given).
ProcessResult RunOxaSim(const ScratchDir& dir, const std::vector<std::string>& args,
                        std::string redirect = "") {
  // The user's folder inside the scratch folder, so that no run writes into the real home.
  std::string command = "XDG_DATA_HOME=" + Quote((dir / "xdg").string()) + " " + Quote(OXA_SIM_PATH);
  // Every argument is quoted on its own, so an argument holding a space stays one argument.
  for (const std::string& arg : args) command += " " + Quote(arg);
  // The default sends the standard output to the file "stdout"; a caller's redirection replaces
  // this, and the standard input then comes from whichever redirection is written last.
  if (redirect.empty()) redirect = ">" + Quote((dir / "stdout").string());
  // The standard input is empty unless the caller's redirection comes later, so a program that
  // reads it meets end of input instead of waiting.
  command += " </dev/null " + redirect + " 2>" + Quote((dir / "stderr").string());
  // std::system runs the command through the shell, which is why every word above is quoted.
  const int raw = std::system(command.c_str());
  ProcessResult result;
  // Only a normal exit gives a status; -1 from system or a death by signal leaves -1, which no
  // test expects.
  result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Both files are read after the program has ended, so they hold everything it wrote.
  result.out = ReadText(dir / "stdout");
  result.err = ReadText(dir / "stderr");
  return result;
}

// Throws on text that is not valid JSON; tests that check the output can be parsed wrap this in
// ASSERT_NO_THROW.
nlohmann::json ReadJson(const std::filesystem::path& path) {
  return nlohmann::json::parse(ReadText(path));
}

// Gives each test its own scratch folder and its own copy of the data folder, so no test sees
// another's slots or student file.
class OxaSimTest : public ::testing::Test {
 protected:
  // Builds a path inside the scratch folder as a string, ready to be passed as a command-line
  // argument.
  std::string At(const std::string& name) const { return (dir / name).string(); }
  // Declared before `data`, so it is constructed first: members are initialised in declaration
  // order, and CopyDataFolder needs the folder to exist.
  ScratchDir dir;
  std::filesystem::path data = CopyDataFolder(dir);
};

TEST_F(OxaSimTest, FullPowerHourWritesEveryValueByName) {
  // 3600 ticks from IC 6, with the state written as JSON to a file of the scratch folder.
  const ProcessResult run =
      RunOxaSim(dir, {"--ic", "6", "--ticks", "3600", "--state", At("out.json"), "--data", data.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ran 3600 ticks; tick limit\n");
  // The file holds the state under "state" beside the run's "ticks" and "endReason".
  const nlohmann::json json = ReadJson(dir / "out.json");
  const nlohmann::json& state = json.at("state");
  PlantState names;
  std::size_t count = 0;
  // ForEachField visits each field of PlantState with its name and value; counting the visits lets
  // the size check below prove the JSON has no keys beyond these.
  names.ForEachField([&](const char* name, const auto& value) {
    ++count;
    // ASSERT inside the lambda only leaves the lambda, so a missing name fails for that field and
    // the visit goes on to the next.
    ASSERT_TRUE(state.contains(name)) << name;
    using T = std::decay_t<decltype(value)>;
    // Each JSON value must have the kind of its field: strings as strings, Int16 as integers, and
    // double or Number fields as numbers, where null is also accepted.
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
  // Equal counts together with the contains check above mean the keys and the fields match one to
  // one.
  EXPECT_EQ(state.size(), count);
  EXPECT_EQ(state["ICName"], "100 PERCENT POWER");
  EXPECT_EQ(state["TickCount"], 3600);
  // 185 entries, one per rod; element i is rod i + 1, so element 72 is rod 73.
  EXPECT_EQ(state["RodPosition"].size(), 185u);
  EXPECT_EQ(state["RodPosition"][0], 16);   // element 0 is rod 1
  EXPECT_EQ(state["RodPosition"][72], 12);  // the selected rod 73
  EXPECT_EQ(state["AlarmLatch"].size(), 150u);
  EXPECT_EQ(json["ticks"], 3600);
  EXPECT_EQ(json["endReason"], "tick limit");

  // The program and the runner in this process agree to the byte.
  RunOptions options;
  // The same options as the command line above, run here in this process.
  options.ic = 6;
  options.ticks = 3600;
  options.dataDir = data;
  // The runner is given the options by move, so `options` is not used again.
  HeadlessRunner runner(std::move(options));
  ASSERT_TRUE(runner.Run().ok);
  // StateJson must equal the file to the byte, so the program adds nothing of its own to the text
  // it writes.
  EXPECT_EQ(runner.StateJson(), ReadText(dir / "out.json"));
}

TEST_F(OxaSimTest, StartWithoutDataUsesTheSeededUserFolder) {
  const std::string script = std::string(OXA_SOURCE_DIR) + "/tests/flows/first_start.txt";
  // No --data: the program must fall back on the user's folder under XDG_DATA_HOME, which
  // RunOxaSim places inside the scratch folder.
  const ProcessResult run =
      RunOxaSim(dir, {"--start", "--ticks", "5", "--script", script, "--state", At("out.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  // find, not equality, because the output may hold more than this line; the script ends the
  // program before a single tick.
  EXPECT_NE(run.out.find("ran 0 ticks; program ended"), std::string::npos) << run.out;
  const std::filesystem::path user = dir / "xdg/OXA/oxa";
  // Every slot of the freshly seeded folder reads "EMPTY".
  for (int slot = 1; slot <= kSlotCount; ++slot) EXPECT_EQ(ReadSlotDescription(user, slot), "EMPTY") << slot;
  EXPECT_TRUE(std::filesystem::is_regular_file(user / "Students.dat"));
  // The 12 bytes from offset 2 of First.dat hold "Kill Welcome".
  EXPECT_EQ(ReadText(user / "First.dat").substr(2, 12), "Kill Welcome");
  const nlohmann::json json = ReadJson(dir / "out.json");
  EXPECT_TRUE(json["view"]["frmSplashReg"]["visible"]);  // it ended at the title screen
  EXPECT_TRUE(json["openMessages"].empty());
}

TEST_F(OxaSimTest, ZeroTicksStopsBeforeTheFirstTick) {
  // No --data here either, so the slots and files come from the seeded user folder of this run.
  const ProcessResult run = RunOxaSim(dir, {"--ic", "1", "--ticks", "0", "--state", At("out.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = ReadJson(dir / "out.json");
  EXPECT_EQ(json["ticks"], 0);
  EXPECT_EQ(json["state"]["TickCount"], 0);
  EXPECT_EQ(json["state"]["ICName"], "SOURCE RANGE");
  EXPECT_EQ(json["state"]["SRMCountRate"], 0.0);  // cleared at the start of the run, not yet recomputed
}

TEST_F(OxaSimTest, SameClockAndScriptGiveTheSameFinalState) {
  // Three actions at ticks 3, 6 and 20, each a line of the form "tick verb target".
  std::ofstream(dir / "script.txt") << "3 post ContinuousOut\n"
                                       "6 post RodIn\n"
                                       "20 click cmdRecircSpeedInc\n";
  // Runs from IC 1 for 300 ticks with the given clock, each run writing its own state file.
  auto run = [&](const std::string& clock, const std::string& state) {
    return RunOxaSim(dir, {"--ic", "1", "--ticks", "300", "--clock", clock, "--script", At("script.txt"),
                           "--data", data.string(), "--state", At(state)});
  };
  // Two runs with the same clock must agree to the byte; the third starts an hour later.
  const ProcessResult first = run("08:30:00", "first.json");
  const ProcessResult second = run("08:30:00", "second.json");
  const ProcessResult later = run("09:30:00", "later.json");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  ASSERT_EQ(later.status, 0) << later.err;
  // Compared as text, so even the formatting of numbers must repeat.
  EXPECT_EQ(ReadText(dir / "first.json"), ReadText(dir / "second.json"));
  const nlohmann::json json = ReadJson(dir / "first.json");
  // Element 130 is rod 131; its value differs from 10 once the script has moved it.
  EXPECT_NE(json["state"]["RodPosition"][130], 10);  // the script moved rod 131
  // The clock sets the time of day shown: an hour later, the same minutes and seconds.
  const std::string shown = json["view"]["frmPanel.lblTime"]["caption"];
  // The caption of the time label on the panel form, as shown at the end of the later run.
  const std::string shownLater = ReadJson(dir / "later.json")["view"]["frmPanel.lblTime"]["caption"];
  // The clock of 08:30:00 plus 300 ticks still shows an hour of 08.
  EXPECT_EQ(shown.substr(0, 3), "08:");
  // Only the hour moves: a shown "08:35:00" must appear as "09:35:00" in the later run.
  EXPECT_EQ(shownLater, "09:" + shown.substr(3));
}

// A recorded session carries how it started: with no run option, no --clock and no --ticks, oxa-sim
// starts it as its header says and ends where it was saved, as the same run given on the command line.
TEST_F(OxaSimTest, ASessionStartsAsItsHeaderSays) {
  // The header lines give the IC, the clock in seconds since midnight, the date and the tick
  // count; "10+0.25" gives an action a moment a quarter past tick 10.
  std::ofstream(dir / "session.oxs") << "# OXA session\n"
                                        "# ic 6\n"
                                        "# clock-seconds 30600.5\n"
                                        "# date 12/14/2026\n"
                                        "# ticks 90\n"
                                        "10+0.25 malfunction FW03\n"
                                        "# 12 speed 10\n"
                                        "20 click cmdStopFP\n"
                                        "60 clear FW03\n";
  // No --ic, --clock or --ticks: the run takes all three from the header.
  const ProcessResult session =
      RunOxaSim(dir, {"--script", At("session.oxs"), "--data", data.string(), "--state", At("session.json")});
  ASSERT_EQ(session.status, 0) << session.err;
  // The header's values given on the command line: 30600 seconds is 8 × 3600 + 30 × 60, that is
  // 08:30:00, half a second before the header's clock.
  const ProcessResult given =
      RunOxaSim(dir, {"--ic", "6", "--ticks", "90", "--clock", "08:30:00", "--script", At("session.oxs"),
                      "--data", data.string(), "--state", At("given.json")});
  ASSERT_EQ(given.status, 0) << given.err;
  const nlohmann::json json = ReadJson(dir / "session.json");
  // 90 ticks, as the header's "# ticks 90" says.
  EXPECT_EQ(json["ticks"], 90);
  EXPECT_EQ(json["state"]["FeedPumpsRunning"], 1);
  // The half second of the header's clock is the only difference from 08:30:00 given.
  const nlohmann::json other = ReadJson(dir / "given.json");
  // Both runs began from the same IC and ended with the same number of feed pumps running.
  EXPECT_EQ(json["state"]["ICName"], other["state"]["ICName"]);
  EXPECT_EQ(json["state"]["FeedPumpsRunning"], other["state"]["FeedPumpsRunning"]);
  EXPECT_EQ(ReadText(dir / "session.json").size() > 0, true);
}

TEST_F(OxaSimTest, TraceWritesOneRowPerTick) {
  // Only two fields are traced, so each row has three columns.
  const ProcessResult run = RunOxaSim(
      dir, {"--ic", "3", "--ticks", "25", "--trace", At("trace.csv"), "--fields", "TickCount,RPVPressure"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The CSV is split into lines; the first is the header.
  std::istringstream lines(ReadText(dir / "trace.csv"));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  // A "tick" column comes first, then the fields in the order --fields gave them.
  EXPECT_EQ(line, "tick,TickCount,RPVPressure");
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    // rfind from position 0 matches only at the start of the line, so row 1 must begin "1,1,": the
    // tick number and the TickCount field agree on every row.
    EXPECT_EQ(line.rfind(std::to_string(rows) + "," + std::to_string(rows) + ",", 0), 0u) << line;
  }
  // One row per tick, none for the state before the first tick.
  EXPECT_EQ(rows, 25);
}

TEST_F(OxaSimTest, SavedSlotStartsALaterRun) {
  // 30 ticks from IC 4, then a save into slot 3 with a description that holds spaces, a slash and
  // parentheses.
  const ProcessResult save =
      RunOxaSim(dir, {"--ic", "4", "--ticks", "30", "--state", At("saved.json"), "--save-slot", "3",
                      "--description", "PLANT AT 20  (1/2/2024)", "--data", data.string()});
  ASSERT_EQ(save.status, 0) << save.err;
  // The description is read back from the slot file as it was given.
  EXPECT_EQ(ReadSlotDescription(data, 3), "PLANT AT 20  (1/2/2024)");
  // The save touched slot 3 only.
  EXPECT_EQ(ReadSlotDescription(data, 2), "EMPTY");

  // IC 7 loads slot 3; with 0 ticks the loaded state is written without any tick changing it.
  const ProcessResult load = RunOxaSim(dir, {"--ic", "7", "--slot", "3", "--ticks", "0", "--state",
                                             At("loaded.json"), "--data", data.string()});
  ASSERT_EQ(load.status, 0) << load.err;
  const nlohmann::json saved = ReadJson(dir / "saved.json")["state"];
  const nlohmann::json loaded = ReadJson(dir / "loaded.json")["state"];
  // The IC number stays 7, not the 4 the snapshot was taken from.
  EXPECT_EQ(loaded["ICNumber"], 7);
  // The name is built from the slot number, with two spaces before "#".
  EXPECT_EQ(loaded["ICName"], "CUSTOM IC  #3");
  EXPECT_EQ(loaded["ICDescription"], "PLANT AT 20  (1/2/2024)");
  // Plant values that must survive a save and a load unchanged.
  for (const char* kept :
       {"RodPosition", "RodGroup", "RPVPressure", "RPVTemperature", "RPVLevel", "CoreFlow", "ReactorPower",
        "Reactivity", "FeedwaterFlow", "GeneratorBreakerClosed", "LoadSet"}) {
    EXPECT_EQ(loaded[kept], saved[kept]) << kept;
  }
}

// One refused command line: a name for the test, the arguments, and a text that the standard error
// must contain.
struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

// Each case gets its own scratch folder, so the files written below do not carry over.
class OxaSimUsageTest : public ::testing::TestWithParam<UsageCase> {
 protected:
  ScratchDir dir;
};

// Every usage error must end with status 2 and a message, whatever else the arguments ask for.
TEST_P(OxaSimUsageTest, ExitsWithStatusTwoAndAMessage) {
  const UsageCase& c = GetParam();
  std::ofstream(dir / "bad-line.txt") << "1 click cmdRodOut\n2 shout cmdRodOut\n";
  std::ofstream(dir / "bad-control.txt") << "1 click cmdNope\n";
  std::ofstream(dir / "answer-yes.txt") << "0 answer YES\n";
  const std::filesystem::path data = CopyDataFolder(dir);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    // "@data" becomes the copy of the data folder, any other "@name" a path inside the scratch
    // folder; a bare "@" becomes the scratch folder itself, which the ScriptIsAFolder case uses as
    // its script.
    if (arg.starts_with("@")) {
      args.push_back(arg == "@data" ? data.string() : (dir / arg.substr(1)).string());
    } else {
      args.push_back(arg);
    }
  }
  const ProcessResult run = RunOxaSim(dir, args);
  // The standard output is shown too, so a run that should have been refused shows what it did.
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
        UsageCase{"UnwritableState", {"--ticks", "1", "--state", "@no-folder/out.json"}, "cannot write"},
        UsageCase{"ObjectiveZero", {"--ticks", "1", "--objective", "0"}, "--objective"},
        UsageCase{"ObjectiveSix", {"--ticks", "1", "--objective", "6"}, "--objective"},
        UsageCase{"NegativeLesson", {"--ticks", "1", "--lesson", "-5"}, "--lesson"},
        UsageCase{"LessonSix", {"--ticks", "1", "--lesson", "6"}, "--lesson"},
        UsageCase{"NegativeStep", {"--ticks", "1", "--lesson", "1", "--step", "-7"}, "--step"},
        UsageCase{"StepPastTheLessons", {"--ticks", "1", "--lesson", "1", "--step", "1000"}, "--step"},
        UsageCase{
            "DescriptionLongerThanARecord",
            {"--ticks", "1", "--save-slot", "3", "--data", "@data", "--description", std::string(127, 'A')},
            "--description is 127 characters long; a slot holds 126"},
        UsageCase{"DescriptionOutsideWindows1252",
                  {"--ticks", "1", "--save-slot", "3", "--data", "@data", "--description", "OMEGA \xCE\xA9"},
                  "--description holds a character that a slot file cannot store"},
        UsageCase{"DescriptionNotUtf8",
                  {"--ticks", "1", "--save-slot", "3", "--data", "@data", "--description", "CAF\xC9"},
                  "--description holds a character that a slot file cannot store"},
        UsageCase{"BothOutputsOnTheStandardOutput",
                  {"--ticks", "1", "--state", "-", "--trace", "-"},
                  "cannot both go to the standard output"},
        UsageCase{"StartWithAnIC", {"--start", "--ticks", "1", "--ic", "3"}, "--ic starts a run"},
        UsageCase{
            "StartWithASave", {"--start", "--ticks", "1", "--save-slot", "2"}, "--save-slot starts a run"},
        UsageCase{
            "ScreenWithoutStart", {"--ticks", "1", "--screen", "800x600"}, "--screen goes with --start"},
        UsageCase{
            "ScreenNotASize", {"--start", "--ticks", "1", "--screen", "800by600"}, "--screen must be WxH"},
        UsageCase{"ScreenTooSmall", {"--start", "--ticks", "1", "--screen", "10x10"}, "--screen must be WxH"},
        UsageCase{"AnswerSomethingElse",
                  {"--start", "--ticks", "1", "--script", "@answer-yes.txt"},
                  "a message box has only the button OK"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// ---- Texts that are not UTF-8 ----

TEST_F(OxaSimTest, PostedWordThatIsNotUtf8StillGivesTheState) {
  // The posted word is two bytes that are not UTF-8.
  std::ofstream(dir / "script.txt") << "1 post \xFF\xFE\n";
  // No --data: the run uses the user's folder of the scratch folder.
  const ProcessResult run =
      RunOxaSim(dir, {"--ticks", "3", "--script", At("script.txt"), "--state", At("out.json")});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json json;
  // The state must still parse as JSON even though the script held bytes that are not UTF-8.
  ASSERT_NO_THROW(json = ReadJson(dir / "out.json"));
  EXPECT_EQ(json["ticks"], 3);
}

TEST_F(OxaSimTest, DataFolderWhosePathIsNotUtf8StillGivesTheState) {
  // A data folder whose name ends in two bytes that are not UTF-8.
  const std::filesystem::path odd = dir / "Data\xFF\xFE";
  // rename, not copy, so no other path to the same data is left for the program to use.
  std::filesystem::rename(data, odd);
  // The path is passed as its bytes; the save must land in the folder with that exact name.
  const ProcessResult save = RunOxaSim(dir, {"--ic", "4", "--ticks", "2", "--save-slot", "3", "--data", odd});
  ASSERT_EQ(save.status, 0) << save.err;
  // Loading from the same odd folder proves the slot was written there.
  const ProcessResult load =
      RunOxaSim(dir, {"--ic", "7", "--slot", "3", "--ticks", "2", "--data", odd, "--state", At("out.json")});
  ASSERT_EQ(load.status, 0) << load.err;
  nlohmann::json json;
  ASSERT_NO_THROW(json = ReadJson(dir / "out.json"));
  const std::string path = json["state"]["ICFilePath"];
  // In the JSON each of the two bytes that are not UTF-8 appears as the three-byte UTF-8
  // replacement character, so the text stays valid JSON while the rest of the path is kept.
  EXPECT_NE(path.find("Data\xEF\xBF\xBD\xEF\xBF\xBD/IC3.dat"), std::string::npos) << path;
}

// ---- Descriptions ----

TEST_F(OxaSimTest, DescriptionOfAWholeRecordWithWindows1252CharactersIsStored) {
  // Given in UTF-8 this is 129 bytes: 3 + 2 for É + 1 + 3 for € + 1 + 119; each of the 126
  // characters is one byte in Windows-1252, which fills a slot's 126.
  const std::string description = "CAF\xC3\x89 \xE2\x82\xAC " + std::string(119, 'X');  // 126 in Windows-1252
  // One tick is enough: only the saved description matters here.
  const ProcessResult run =
      RunOxaSim(dir, {"--ticks", "1", "--save-slot", "2", "--description", description, "--data", data});
  ASSERT_EQ(run.status, 0) << run.err;
  // The description comes back as the same UTF-8, so the conversion to Windows-1252 and back loses
  // nothing.
  EXPECT_EQ(ReadSlotDescription(data, 2), description);
}

// ---- Slots that cannot be read say why ----

struct UnreadableSlotCase {
  // One way of making slot 3 unreadable: a name, a function that puts something at the slot's
  // path, and a text the message must contain.
  const char* name;
  // Runs after the slot file has been removed, so it starts from nothing at that path.
  void (*make)(const std::filesystem::path& slotFile);
  const char* reason;
};

class UnreadableSlotTest : public ::testing::TestWithParam<UnreadableSlotCase> {
 protected:
  ScratchDir dir;
};

// Every case must stop with status 2 and a message that names both the file and the reason.
TEST_P(UnreadableSlotTest, MessageGivesTheReason) {
  const std::filesystem::path data = CopyDataFolder(dir);
  // Removing the slot first lets each case build its own thing at the path; the Missing case
  // builds nothing.
  std::filesystem::remove(data / "IC3.dat");
  GetParam().make(data / "IC3.dat");
  // IC 7 with slot 3 makes the program read the slot before it runs.
  const ProcessResult run = RunOxaSim(dir, {"--ic", "7", "--slot", "3", "--ticks", "1", "--data", data});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("IC3.dat"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    OxaSim, UnreadableSlotTest,
    ::testing::Values(
        UnreadableSlotCase{"Missing", [](const std::filesystem::path&) {}, "No such file or directory"},
        UnreadableSlotCase{"Folder",
                           [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
                           "it is a folder"},
        UnreadableSlotCase{"Fifo",
                           [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
                           "it is not a regular file"},
        UnreadableSlotCase{"TooLarge",
                           [](const std::filesystem::path& p) {
                             // Writes 128 zero bytes, then resize_file extends the file to one
                             // byte past kMaxFileBytes, so the file is too large without the test
                             // writing that many bytes.
                             WriteBytes(p, Bytes(128, 0));
                             std::filesystem::resize_file(p, kMaxFileBytes + 1);
                           },
                           "it is too large"},
        UnreadableSlotCase{"OutOfRange",
                           [](const std::filesystem::path& p) {
                             // A snapshot that is well formed in every record but one.
                             RecordFile file;
                             PlantState s;
                             // A value large enough for the loader's range check to refuse; the
                             // message names the record number, the field and the value.
                             s.RPVPressure = 1e308;
                             WriteSnapshot(s, file);
                             // The record file's bytes become the slot file.
                             WriteBytes(p, file.Bytes());
                           },
                           "record 67 (RPVPressure) holds 1e+308"}),
    [](const ::testing::TestParamInfo<UnreadableSlotCase>& info) { return info.param.name; });

// ---- The trace ----

TEST_F(OxaSimTest, TraceThatCannotBeWrittenExitsWithStatusTwo) {
  // /dev/full can be opened, but every write to it fails with no space left, so the failure comes
  // while the trace is being written.
  const ProcessResult run = RunOxaSim(dir, {"--ticks", "2000", "--trace", "/dev/full"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot write the trace"), std::string::npos) << run.err;
}

TEST_F(OxaSimTest, TraceOnAFullDiskExitsWithStatusTwo) {
  // A tmpfs of 64 KiB mounted inside the scratch folder; the trace of 5000 ticks outgrows it.
  SmallDisk disk(dir, 64 * 1024);
  // Mounting needs root; without it the test is skipped, not failed.
  if (!disk.Available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const ProcessResult run = RunOxaSim(dir, {"--ticks", "5000", "--trace", (disk / "trace.csv").string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot write the trace"), std::string::npos) << run.err;
}

// A trace to the standard output, redirected to a file, comes out whole; the summary goes to the
// standard error.
struct StdoutTraceCase {
  // How the trace is named and how the standard output is redirected for one case.
  const char* name;
  const char* trace;  // "@stdout" is the file the standard output is redirected to
  // The shell redirection placed before the quoted output file: ">" truncates the file, ">>"
  // appends to it.
  const char* redirect;
};

class StdoutTraceTest : public ::testing::TestWithParam<StdoutTraceCase> {
 protected:
  ScratchDir dir;
};

// The trace reaches the redirected file unbroken, and the one-line summary moves to the standard
// error so it does not mix into the trace.
TEST_P(StdoutTraceTest, TraceIsWholeAndTheSummaryGoesToStandardError) {
  const std::string out = (dir / "stdout").string();
  // "@stdout" names the very file the standard output goes to, by its own path.
  const std::string trace = GetParam().trace == std::string("@stdout") ? out : GetParam().trace;
  // Text put there first: ">" truncates it away, ">>" must keep it in front of the trace.
  std::ofstream(out) << "OLD CONTENT THAT A REDIRECTION WITH >> KEEPS\n";
  // The trace holds TickCount only, so each row is "tick,tick".
  const ProcessResult run = RunOxaSim(dir, {"--ticks", "30", "--trace", trace, "--fields", "TickCount"},
                                      GetParam().redirect + Quote(out));
  ASSERT_EQ(run.status, 0) << run.err;
  // Only the appending redirection keeps the old text.
  std::string expected =
      GetParam().redirect == std::string(">>") ? "OLD CONTENT THAT A REDIRECTION WITH >> KEEPS\n" : "";
  expected += "tick,TickCount\n";
  // 30 rows, "1,1" to "30,30", after the header.
  for (int tick = 1; tick <= 30; ++tick) expected += std::to_string(tick) + "," + std::to_string(tick) + "\n";
  // Equality of the whole file shows the program neither truncated the appended text nor overwrote
  // its own rows.
  EXPECT_EQ(ReadText(out), expected);
  // The summary goes to the standard error, alone.
  EXPECT_EQ(run.err, "ran 30 ticks; tick limit\n");
}

INSTANTIATE_TEST_SUITE_P(OxaSim, StdoutTraceTest,
                         ::testing::Values(StdoutTraceCase{"DevStdout", "/dev/stdout", ">"},
                                           StdoutTraceCase{"Dash", "-", ">"},
                                           StdoutTraceCase{"DevStdoutAppended", "/dev/stdout", ">>"},
                                           StdoutTraceCase{"TheRedirectedFileItself", "@stdout", ">"}),
                         [](const ::testing::TestParamInfo<StdoutTraceCase>& info) {
                           return info.param.name;
                         });

// "-" sends the state's JSON to the standard output.
TEST_F(OxaSimTest, StateToTheStandardOutput) {
  const ProcessResult run = RunOxaSim(dir, {"--ticks", "2", "--state", "-"});
  ASSERT_EQ(run.status, 0) << run.err;
  nlohmann::json json;
  // The standard output must hold the JSON and nothing else, or parsing throws.
  ASSERT_NO_THROW(json = nlohmann::json::parse(run.out));
  EXPECT_EQ(json["ticks"], 2);
  // With the standard output taken, the summary is on the standard error.
  EXPECT_EQ(run.err, "ran 2 ticks; tick limit\n");
}

// ---- Script actions the run cannot reach ----

TEST_F(OxaSimTest, ActionsAfterTheLastTickGiveAWarning) {
  std::ofstream(dir / "script.txt") << "1 click cmdRodOut\n500 click cmdRodOut\n9+5 post End\n";
  // The run goes on despite the actions that cannot run; warnings do not change the exit status.
  const ProcessResult run = RunOxaSim(dir, {"--ticks", "10", "--script", At("script.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The warning gives the script line, the action's tick and the last tick.
  EXPECT_NE(run.err.find("oxa-sim: warning: script line 2: tick 500 is after the last tick (10); the action "
                         "will not run\n"),
            std::string::npos)
      << run.err;
  // A moment of the form "tick+offset" gets its own wording, since it has no single tick to name.
  EXPECT_NE(run.err.find("oxa-sim: warning: script line 3: its moment falls after the last tick"),
            std::string::npos)
      << run.err;
  // The summary stays on the standard output, apart from the warnings.
  EXPECT_EQ(run.out, "ran 10 ticks; tick limit\n");
}

TEST_F(OxaSimTest, ManyWarningsAreSummedUp) {
  std::ofstream script(dir / "script.txt");
  // Twelve actions at ticks 100 to 111, all after the last tick of 10.
  for (int line = 0; line < 12; ++line) script << 100 + line << " click cmdRodOut\n";
  script.close();
  const ProcessResult run = RunOxaSim(dir, {"--ticks", "10", "--script", At("script.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Six lines in all: five warnings and one line summing up the rest, 5 + 7 = 12.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 6) << run.err;
  // The seven actions that were not listed one by one.
  EXPECT_NE(run.err.find("7 more script actions"), std::string::npos) << run.err;
}

// ---- Outputs are checked before the run ----

struct EarlyCheckCase {
  // One bad output and the message it must give, with the run otherwise asking to save slot 3.
  const char* name;
  std::vector<std::string> args;  // "@name" a file in the scratch folder, "@data" the data folder
  const char* message;
};

// Each case gets its own scratch folder and its own copy of the data folder.
class OutputCheckTest : public ::testing::TestWithParam<EarlyCheckCase> {
 protected:
  ScratchDir dir;
};

// The check must come before the run: 3000 ticks run first would end in a save over slot 3, which
// must keep its bytes.
TEST_P(OutputCheckTest, BadOutputStopsTheRunBeforeItStartsAndKeepsTheSlot) {
  const std::filesystem::path data = CopyDataFolder(dir);
  // The folder the StateIsAFolder case names as its state file.
  std::filesystem::create_directory(dir / "folder");
  // create_directories makes "slots" and, inside it, a folder named IC3.dat, so SlotIsAFolder
  // finds a folder where slot 3's file would go.
  std::filesystem::create_directories(dir / "slots" / "IC3.dat");
  // Slot 3 holds a snapshot that must survive.
  ASSERT_EQ(RunOxaSim(dir, {"--ic", "4", "--ticks", "1", "--save-slot", "3", "--description", "KEEP",
                            "--data", data})
                .status,
            0);
  // The bytes of the "KEEP" save, to compare after the refused run.
  const Bytes before = ReadBytes(data / "IC3.dat");
  // Every case saves slot 3; the case's own arguments follow.
  std::vector<std::string> args = {"--ic", "6", "--ticks", "3000", "--save-slot", "3"};
  for (const std::string& arg : GetParam().args) {
    // "@data" is the copy of the data folder, any other "@name" a path inside the scratch folder.
    args.push_back(arg == "@data"         ? data.string()
                   : arg.starts_with("@") ? (dir / arg.substr(1)).string()
                                          : arg);
  }
  const ProcessResult run = RunOxaSim(dir, args);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // Nothing ran, so the standard output is empty.
  EXPECT_EQ(run.out, "");  // no run, no summary
  // The slot file holds exactly the "KEEP" save's bytes.
  EXPECT_EQ(ReadBytes(data / "IC3.dat"), before);
}

INSTANTIATE_TEST_SUITE_P(
    OxaSim, OutputCheckTest,
    ::testing::Values(
        EarlyCheckCase{
            "StateInAMissingFolder", {"--data", "@data", "--state", "@none/out.json"}, "cannot write"},
        EarlyCheckCase{"StateIsAFolder", {"--data", "@data", "--state", "@folder"}, "cannot write"},
        EarlyCheckCase{
            "TraceInAMissingFolder", {"--data", "@data", "--trace", "@none/t.csv"}, "cannot write"},
        EarlyCheckCase{"SlotFolderMissing", {"--data", "@none"}, "No such file or directory"},
        EarlyCheckCase{"SlotIsAFolder", {"--data", "@slots"}, "IC3.dat is a folder"}),
    [](const ::testing::TestParamInfo<EarlyCheckCase>& info) { return info.param.name; });

// ---- Saves that meet a full disk ----

// The new snapshot has alarm lines and takes more blocks than the old one; the disk has room for one
// copy of it. The save either completes (the slot holds the new snapshot with its description) or fails
// (the slot keeps the old snapshot); it never leaves the new snapshot marked "EMPTY".
TEST_F(OxaSimTest, SaveOnANearlyFullDiskIsWholeOrNothing) {
  // A 1 MiB tmpfs, skipped without root.
  SmallDisk disk(dir, 1024 * 1024);
  if (!disk.Available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::filesystem::path diskData = disk / "Data";
  // The data folder is copied onto the small disk, where the saves below write.
  std::filesystem::copy(data, diskData);
  // A scenario whose run leaves alarm lines in the snapshot, making the new save larger than the
  // old one.
  const std::string script = std::string(OXA_SOURCE_DIR) + "/tests/scenarios/large_break.txt";
  const std::vector<std::string> save = {"--ic", "6",           "--ticks", "600",           "--script",
                                         script, "--save-slot", "3",       "--description", "NEW"};
  // Appends --data with the given folder, so the same save can run against the roomy folder and
  // against the small disk.
  auto with = [](std::vector<std::string> args, const std::filesystem::path& folder) {
    args.push_back("--data");
    args.push_back(folder.string());
    return args;
  };
  // The old save: IC 1, no ticks, "OLD", written on the small disk.
  ASSERT_EQ(RunOxaSim(dir, with({"--ic", "1", "--ticks", "0", "--save-slot", "3", "--description", "OLD"},
                                diskData))
                .status,
            0);
  // The old slot's bytes, to compare if the new save fails.
  const Bytes before = ReadBytes(diskData / "IC3.dat");
  // The same new save run first on the roomy disk gives the exact bytes a complete save must
  // leave.
  ASSERT_EQ(RunOxaSim(dir, with(save, data)).status, 0);  // the same save on a roomy disk
  const Bytes after = ReadBytes(data / "IC3.dat");
  // The small disk's block size, for rounding file sizes up to the space they take.
  const std::size_t block = disk.BlockBytes();
  // Rounds up to whole blocks: with 4096-byte blocks, 5000 bytes take 8192.
  auto blocks = [block](std::size_t bytes) { return (bytes + block - 1) / block * block; };
  // The new file must need more blocks than the old one, or the disk would not be nearly full for
  // it.
  ASSERT_GT(blocks(after.size()), blocks(before.size()));

  // Room for exactly one copy of the new file; writing it beside the old one cannot fit.
  disk.LeaveFree(blocks(after.size()));
  // Either outcome passes, as long as it is whole.
  const ProcessResult run = RunOxaSim(dir, with(save, diskData));
  // A success must leave exactly the bytes of the roomy save and the "NEW" description.
  if (run.status == 0) {
    EXPECT_EQ(ReadBytes(diskData / "IC3.dat"), after);
    EXPECT_EQ(ReadSlotDescription(diskData, 3), "NEW");
  } else {
    // A failure must leave the old bytes and "OLD"; the message is shown if it did not.
    EXPECT_EQ(ReadBytes(diskData / "IC3.dat"), before) << run.err;
    EXPECT_EQ(ReadSlotDescription(diskData, 3), "OLD");
  }
}

TEST_F(OxaSimTest, SaveOnAFullDiskFailsAndKeepsTheSlot) {
  // A 1 MiB tmpfs, skipped without root.
  SmallDisk disk(dir, 1024 * 1024);
  if (!disk.Available()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const std::filesystem::path diskData = disk / "Data";
  std::filesystem::copy(data, diskData);
  // The old save on the small disk: IC 1, no ticks, "OLD".
  ASSERT_EQ(RunOxaSim(dir, {"--ic", "1", "--ticks", "0", "--save-slot", "3", "--description", "OLD", "--data",
                            diskData})
                .status,
            0);
  // The bytes that must survive the failed save.
  const Bytes before = ReadBytes(diskData / "IC3.dat");
  // Only one block stays free, too little for the new save.
  disk.LeaveFree(disk.BlockBytes());
  const ProcessResult run = RunOxaSim(dir, {"--ic", "6", "--ticks", "5", "--save-slot", "3", "--description",
                                            "NEW", "--data", diskData, "--state", At("out.json")});
  // The save fails and the program exits 2.
  EXPECT_EQ(run.status, 2);
  // The system's error text reaches the message.
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  // The slot keeps its old bytes.
  EXPECT_EQ(ReadBytes(diskData / "IC3.dat"), before);
}

// ---- Concurrent saves of one slot ----

// Starts oxa-sim with `args`, its output discarded; returns its process id.
pid_t Spawn(const std::vector<std::string>& args) {
  // The program's path is argv[0], followed by the arguments.
  std::vector<std::string> words = {OXA_SIM_PATH};
  words.insert(words.end(), args.begin(), args.end());
  // posix_spawn takes char*, so the pointers point into `words`, which outlives the call.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // argv must end with a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard input, output and error all open /dev/null, so it neither waits for input
  // nor writes into the test's output.
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  pid_t pid = -1;
  // On failure pid is set to -1, which the caller's ASSERT_GT catches.
  if (posix_spawn(&pid, OXA_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The child runs on; the caller waits for it with waitpid.
  return pid;
}

// Several processes save the same slot at once, round after round, while this process keeps loading it.
// The slot always loads, every process that exits 0 wrote a whole file, the slot ends as the whole save
// of one of them (the last complete save wins), and no temporary file is left behind.
TEST_F(OxaSimTest, ConcurrentSavesOfOneSlotLeaveAWholeSlot) {
  // 12 rounds of 4 writers each.
  constexpr int kRounds = 12;
  constexpr int kWriters = 4;
  // All writers run the same IC and tick count and differ only in their description.
  auto saveArgs = [&](const std::string& description) {
    return std::vector<std::string>{"--ic",          "6",         "--ticks", "2",          "--save-slot", "3",
                                    "--description", description, "--data",  data.string()};
  };
  // A first save gives the reference file that the expected files are built from.
  ASSERT_EQ(RunOxaSim(dir, saveArgs("FIRST")).status, 0);
  const Bytes reference = ReadBytes(data / "IC3.dat");
  // The folder's file names before the saves, to catch a temporary file left behind.
  std::vector<std::string> namesBefore;
  for (const auto& entry : std::filesystem::directory_iterator(data))
    namesBefore.push_back(entry.path().filename());
  std::sort(namesBefore.begin(), namesBefore.end());
  // Since the writers differ only in the description, each one's whole file is the reference with
  // record 1 rewritten.
  auto expectedFile = [&](const std::string& description) {
    RecordFile file(reference);
    file.WriteText(1, description);
    return file.Bytes();
  };

  // Counts the loads over all rounds.
  long loads = 0;
  // Keeps only the first failure, so the message shows where trouble began.
  std::string firstLoadFailure;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> writers;
    std::vector<std::string> descriptions;
    for (int w = 0; w < kWriters; ++w) {
      // A description unique to each round and writer, so the final file tells which writer saved
      // it.
      descriptions.push_back("SAVE " + std::to_string(round) + "-" + std::to_string(w));
      writers.push_back(Spawn(saveArgs(descriptions.back())));
      // A failed spawn stops the test.
      ASSERT_GT(writers.back(), 0);
    }
    // -1 marks a writer not yet reaped.
    std::vector<int> statuses(kWriters, -1);
    // Loads the slot again and again until every writer has been reaped, so loads overlap the
    // saves.
    for (int running = kWriters; running > 0;) {
      RecordFile file;
      PlantState state;
      // A load counts as good only if the file loads and its snapshot reads.
      Status status = RecordFile::Load(data / "IC3.dat", file);
      // The snapshot is read only from a file that loaded.
      if (status.ok) status = ReadSnapshot(file, state);
      ++loads;
      if (!status.ok && firstLoadFailure.empty()) firstLoadFailure = status.message;
      for (int w = 0; w < kWriters; ++w) {
        int raw = 0;
        // WNOHANG returns at once when the writer still runs, so the loop keeps loading between
        // checks.
        if (statuses[w] < 0 && ::waitpid(writers[w], &raw, WNOHANG) == writers[w]) {
          // A writer killed by a signal gets 128, which fails the check for 0.
          statuses[w] = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
          --running;
        }
      }
    }
    // All writers of the round have ended, so the file no longer changes.
    const Bytes final = ReadBytes(data / "IC3.dat");
    bool matched = false;
    for (int w = 0; w < kWriters; ++w) {
      EXPECT_EQ(statuses[w], 0) << "round " << round << " writer " << w;
      // The final file must equal, byte for byte, the whole save of some writer that exited 0.
      if (statuses[w] == 0 && final == expectedFile(descriptions[w])) matched = true;
    }
    EXPECT_TRUE(matched) << "round " << round << ": the slot (" << final.size()
                         << " bytes) is no whole save of a writer that exited 0";
  }
  // No load failed in any round.
  EXPECT_EQ(firstLoadFailure, "") << "the slot could not be loaded while saves ran";
  // Each round loads at least once; more loads than rounds shows some round loaded while saves
  // ran.
  EXPECT_GT(loads, kRounds);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // The same names as before the saves.
  EXPECT_EQ(names, namesBefore) << "a temporary file was left behind";
}

// ---- --reset-password ----

class ResetPassword : public OxaSimTest {
 protected:
  // Adds two students with the password "old-password"; with the record the data folder already
  // holds, they become records 2 and 3.
  ResetPassword() {
    for (const char* name : {"FIRST STUDENT", "SECOND STUDENT"}) {
      StudentRecord record;
      // The name is padded into the record's fixed field.
      EXPECT_TRUE(PadStudentName(name, record.StudentName).ok);
      std::string reason;
      // HashPassword reports why it failed through `reason`.
      EXPECT_TRUE(HashPassword("old-password", record.password, reason)) << reason;
      int number = 0;
      EXPECT_TRUE(AppendStudentRecord(data / "Students.dat", record, number).ok);
    }
  }
  // Writes the input to a file and makes it the program's standard input; the standard output
  // still goes to "stdout".
  ProcessResult Reset(const std::vector<std::string>& args, const std::string& input) {
    std::ofstream(dir / "stdin") << input;
    return RunOxaSim(dir, args, "<" + (dir / "stdin").string() + " >" + (dir / "stdout").string());
  }
};

// The new password is set on record 3 alone.
TEST_F(ResetPassword, SetsANewPasswordOnThatRecordOnly) {
  const Bytes before = ReadBytes(data / "Students.dat");
  // Record 3 is SECOND STUDENT; the line ends in "\r\n", and the check below shows the password is
  // stored without either end character.
  const ProcessResult run = Reset({"--reset-password", "3", "--data", data.string()}, "brand-new-pass\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The standard output names the record and the student.
  EXPECT_EQ(run.out, "the password of record 3 (SECOND STUDENT) is reset\n");
  // The password is printed on neither output.
  EXPECT_EQ(run.out.find("brand-new"), std::string::npos);
  EXPECT_EQ(run.err.find("brand-new"), std::string::npos);
  const Bytes after = ReadBytes(data / "Students.dat");
  // The file keeps its size: the record is rewritten in place, none is added.
  ASSERT_EQ(after.size(), before.size());
  // Records are 128 bytes here, so the first 256 bytes are records 1 and 2, untouched.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 256, before.begin()));  // records 1 and 2
  StudentFile file;
  ASSERT_TRUE(ReadStudentFile(data / "Students.dat", file).ok);
  // records is zero-based: index 2 is record 3.
  EXPECT_TRUE(VerifyPassword(file.records[2].password, "brand-new-pass"));
  EXPECT_FALSE(VerifyPassword(file.records[2].password, "old-password"));
  // The new hash carries the program's memory limit.
  EXPECT_EQ(file.records[2].password.memLimitKiB, kPasswordMemLimitKiB);
}

// One refused reset: the arguments after --reset-password, what is typed on the standard input,
// and a text the message must contain.
struct ResetCase {
  const char* name;
  std::vector<std::string> args;  // after --reset-password
  std::string input;
  const char* said;
};

// The ResetPassword fixture, with its two students, made into a parameterised test.
class ResetRefused : public ResetPassword, public ::testing::WithParamInterface<ResetCase> {};

// A refused reset leaves the student file as it was.
TEST_P(ResetRefused, ChangesNothing) {
  const Bytes before = ReadBytes(data / "Students.dat");
  std::vector<std::string> args = {"--reset-password"};
  // "DATA" stands for the copy of the data folder.
  for (const std::string& arg : GetParam().args) args.push_back(arg == "DATA" ? data.string() : arg);
  const ProcessResult run = Reset(args, GetParam().input);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
  // The file is unchanged to the byte.
  EXPECT_EQ(ReadBytes(data / "Students.dat"), before);
}

// The NUL case builds its input with an explicit length of 12, since a string literal would end at
// the NUL; in the Tab case "long" is four characters, so the tab is character 5.
INSTANTIATE_TEST_SUITE_P(
    OxaSim, ResetRefused,
    ::testing::Values(
        ResetCase{"NoSuchRecord", {"4", "--data", "DATA"}, "long-enough\n", "has no record 4"},
        ResetCase{"ReservedRecord", {"1", "--data", "DATA"}, "long-enough\n", "--reset-password"},
        ResetCase{"TooShort", {"2", "--data", "DATA"}, "short\n", "AT LEAST 8 CHARACTERS"},
        ResetCase{"NoInput", {"2", "--data", "DATA"}, "", "no new password"},
        ResetCase{"WithARun",
                  {"2", "--data", "DATA", "--ticks", "5"},
                  "long-enough\n",
                  "--ticks cannot go with --reset-password"},
        // Nobody can type these at the sign-in.
        ResetCase{"NotUtf8", {"2", "--data", "DATA"}, "bad\xFFpassword\n", "UTF-8"},
        ResetCase{"Nul", {"2", "--data", "DATA"}, std::string("long\0enough\n", 12), "NUL"},
        ResetCase{"ByteOrderMark", {"2", "--data", "DATA"}, "\xEF\xBB\xBFlong-enough\n", "BYTE-ORDER MARK"},
        ResetCase{"Tab", {"2", "--data", "DATA"}, "long\tenough\n", "(U+0009 AT CHARACTER 5)"},
        ResetCase{"Escape", {"2", "--data", "DATA"}, "long\x1B[2Jenough\n", "U+001B"},
        ResetCase{"C1Control",
                  {"2", "--data", "DATA"},
                  "long\xC2\x85"
                  "enough\n",
                  "U+0085"},
        ResetCase{"LineOfMoreThan4KiB",
                  {"2", "--data", "DATA"},
                  std::string(5000, 'a') + "\n",
                  "longer than 4096 bytes"}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

// Starts oxa-sim with `args` and `input` on its standard input (a file `inputFile` written first), its
// output discarded; returns its process id.
pid_t SpawnWithInput(const std::vector<std::string>& args, const std::filesystem::path& inputFile,
                     const std::string& input) {
  // Written in binary, so bytes that are not UTF-8 and NUL bytes reach the program as given.
  std::ofstream(inputFile, std::ios::binary) << input;
  std::vector<std::string> words = {OXA_SIM_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads its standard input from the file just written.
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
  // Its output and error are discarded.
  for (int fd : {1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  pid_t pid = -1;
  // On failure pid is set to -1, which the caller's ASSERT_GT catches.
  if (posix_spawn(&pid, OXA_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the process to end and returns its exit status, or -1 when a signal ended it.
int ExitStatusOf(pid_t pid) {
  int raw = 0;
  // A wait cut short by a signal is tried again.
  while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Instructors' resets through the program itself (with its own Argon2id limits) while students register
// beside them: every reset that exits 0 is in force, every registration is kept under its own number.
TEST_F(OxaSimTest, ResetsBesideRegistrationsAreAllKept) {
  // Each reset hashes with the program's limits (64 MiB): a few rounds keep the test short; the student
  // file's own test runs 20 rounds of 16 programs.
  constexpr int kRounds = 2;
  // Four resets and four registrations each round.
  constexpr int kEach = 4;
  // The student file inside the test's own copy of the data folder.
  const std::filesystem::path file = data / "Students.dat";
  std::string reason;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Each round starts from a new file.
    std::filesystem::remove(file);
    // Four students without passwords, named "OLD 0" to "OLD 3"; the resets below name them as
    // records 2 to 5.
    for (int k = 0; k < kEach; ++k) {
      StudentRecord record;
      ASSERT_TRUE(PadStudentName("OLD " + std::to_string(k), record.StudentName).ok);
      int number = 0;
      ASSERT_TRUE(AppendStudentRecord(file, record, number).ok);
    }
    std::vector<pid_t> resets;
    for (int k = 0; k < kEach; ++k) {
      // Record k + 2 gets the password "reset-password-k", each reset from its own input file.
      resets.push_back(SpawnWithInput({"--reset-password", std::to_string(k + 2), "--data", data.string()},
                                      dir / ("stdin" + std::to_string(k)),
                                      "reset-password-" + std::to_string(k) + "\n"));
      ASSERT_GT(resets.back(), 0);
    }
    // The registrations run as forked children of this process, beside the resets.
    std::vector<pid_t> registrations;
    for (int i = 0; i < kEach; ++i) {
      // The child appends through the library, as a registration would.
      const pid_t pid = ::fork();
      // The child's code ends in _exit, so it never returns into the test or runs the parent's
      // exit handlers.
      if (pid == 0) {
        StudentRecord record;
        std::string why;
        int number = 0;
        // The exit status carries the record number the append gave; 1 marks a failure, which the
        // check for at least 2 below catches.
        const bool ok = PadStudentName("NEW " + std::to_string(i), record.StudentName).ok &&
                        HashPassword("new-password-" + std::to_string(i), record.password, why) &&
                        AppendStudentRecord(file, record, number).ok;
        ::_exit(ok ? number : 1);
      }
      // Only the parent reaches here; the child has already exited.
      registrations.push_back(pid);
    }
    std::set<int> numbers;
    std::vector<int> registered;
    // Waits for every registration, keeping its status as its record number.
    for (pid_t pid : registrations) registered.push_back(ExitStatusOf(pid));
    // Every reset must exit 0.
    for (pid_t pid : resets) EXPECT_EQ(ExitStatusOf(pid), 0);
    StudentFile read;
    ASSERT_TRUE(ReadStudentFile(file, read).ok);
    // 1 + 2 × 4 = 9 records: the four old, the four new and one more.
    EXPECT_EQ(read.RecordCount(), 1 + 2 * kEach);
    for (int i = 0; i < kEach; ++i) {
      const int number = registered[static_cast<std::size_t>(i)];
      // A number below 2 is a failed child.
      ASSERT_GE(number, 2);
      ASSERT_LE(number, read.RecordCount());
      // No two registrations got the same record.
      EXPECT_TRUE(numbers.insert(number).second) << "record " << number << " was given twice";
      // Each registration is found under the number it was given.
      EXPECT_EQ(TrimmedName(read.records[static_cast<std::size_t>(number - 1)].StudentName),
                "NEW " + std::to_string(i));
    }
    // Each reset is in force, not overwritten by a registration that ran beside it.
    for (int k = 0; k < kEach; ++k) {
      EXPECT_TRUE(VerifyPassword(read.records[static_cast<std::size_t>(k + 1)].password,
                                 "reset-password-" + std::to_string(k)))
          << "the reset of record " << k + 2 << " was undone";
    }
  }
}

// An endless line (here an endless stream of NUL bytes) is refused after its first 4 KiB, without
// reading on: the program ends at once and its memory does not grow with the stream.
TEST_F(ResetPassword, EndlessInputIsRefusedAfterAFewKiB) {
  // The bytes that must survive the refused reset.
  const Bytes before = ReadBytes(data / "Students.dat");
  // /dev/zero never ends, so the run can only end if the program stops reading.
  const ProcessResult run = RunOxaSim(dir, {"--reset-password", "2", "--data", data.string()},
                                      "</dev/zero >" + Quote((dir / "stdout").string()));
  // Refused with status 2, not left running.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("longer than 4096 bytes"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(data / "Students.dat"), before);
}

// A name with control characters (an escape sequence, a line end) is printed with them escaped.
TEST_F(ResetPassword, PrintsTheNameWithItsControlCharactersEscaped) {
  // A student named with an escape sequence, a line end and a backslash.
  StudentRecord record;
  ASSERT_TRUE(PadStudentName("EVIL\x1B[2J\nNAME\\", record.StudentName).ok);
  int number = 0;
  ASSERT_TRUE(AppendStudentRecord(data / "Students.dat", record, number).ok);
  // Resets this student's record, whose number the append gave.
  const ProcessResult run =
      Reset({"--reset-password", std::to_string(number), "--data", data.string()}, "brand-new-pass\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The escape becomes "\x1B", the line end "\x0A" and the backslash "\\", so the name prints on
  // one line and cannot act on the terminal.
  EXPECT_EQ(run.out,
            "the password of record " + std::to_string(number) + " (EVIL\\x1B[2J\\x0ANAME\\\\) is reset\n");
}

}  // namespace
}  // namespace oxa
