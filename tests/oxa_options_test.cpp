// The desktop program's command line, run as a process offscreen: it answers as oxa-sim does (a message
// and exit status 2 for what it cannot use), and a path is used byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/recorder.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using namespace oxa::testing;

struct ProcessResult {
  int status = -1;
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

// Runs `program` with `args` offscreen, with the user's folder inside `dir`; a run that outlives
// `seconds` is ended (status 124), so that a program that never ends fails the test instead of hanging.
ProcessResult RunProgram(const ScratchDir& dir, const std::string& program,
                         const std::vector<std::string>& args, int seconds = 120) {
  std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + Quote((dir / "runtime").string()) +
                        " XDG_DATA_HOME=" + Quote((dir / "xdg").string()) + " timeout " +
                        std::to_string(seconds) + " " + Quote(program);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " </dev/null >/dev/null 2>" + Quote((dir / "stderr").string());
  std::filesystem::create_directories(dir / "runtime");
  std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
  const int raw = std::system(command.c_str());
  ProcessResult result;
  result.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.err = ReadText(dir / "stderr");
  return result;
}

struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of the message on the standard error
};

class OxaRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(OxaRefuses, WithAMessageAndStatus2) {
  ScratchDir dir;
  const ProcessResult result = RunProgram(dir, OXA_PATH, GetParam().args);
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(result.err.find(std::string("oxa: ") + GetParam().message), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Oxa, OxaRefuses,
    ::testing::Values(
        RefusedCase{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
        RefusedCase{"UnknownOptionWithValue", {"--bogus=1"}, "unknown option '--bogus'"},
        RefusedCase{"ExtraArgument", {"--ic", "6", "extra"}, "unexpected argument 'extra'"},
        RefusedCase{"SpeedNotANumber", {"--speed", "nan"}, "--speed must be 0.25 to 50"},
        RefusedCase{"SpeedInfinite", {"--speed=inf"}, "--speed must be 0.25 to 50"},
        RefusedCase{"SpeedTooHigh", {"--speed", "51"}, "--speed must be 0.25 to 50"},
        RefusedCase{"IcOutOfRange", {"--ic", "8"}, "--ic must be 1 to 7"},
        RefusedCase{"CustomIcWithoutSlot", {"--ic", "7"}, "--ic 7 needs --slot"},
        RefusedCase{"MissingValue", {"--data"}, "--data needs a value"},
        RefusedCase{"TicksWithoutScreenshot", {"--ticks", "5"}, "--ticks goes with --screenshot"},
        RefusedCase{"MissingScript", {"--script", "/nonexistent/s.txt"}, "cannot read script"},
        RefusedCase{
            "ReportWithoutItsFile", {"--report", "s.txt"}, "--report needs a script and an output file"},
        RefusedCase{"LessonWithoutReport", {"--lesson", "1"}, "--lesson goes with --report"},
        RefusedCase{"ReportOnAnUnknownPaper",
                    {"--report", "s.txt", "o.pdf", "--page", "a3"},
                    "--page must be a4 or letter"},
        RefusedCase{"ReportWithAScreenshot",
                    {"--report", "s.txt", "o.pdf", "--screenshot", "d"},
                    "--screenshot does not go with --report"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A folder, a script and a picture folder whose names are not UTF-8 are the very ones named.
TEST(Oxa, PathsThatAreNotUtf8AreUsedByteForByte) {
  ScratchDir dir;
  const std::filesystem::path data = dir / "data\xff";
  std::filesystem::copy(CopyDataFolder(dir), data, std::filesystem::copy_options::recursive);
  // Slot 1 of that folder holds a snapshot of the 100 percent power condition.
  ASSERT_EQ(std::system(("XDG_DATA_HOME=" + Quote((dir / "xdg").string()) + " " + Quote(OXA_SIM_PATH) +
                         " --ic 6 --ticks 1 --data " + Quote(data.string()) +
                         " --save-slot 1 --description SLOT >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::filesystem::path script = dir / "script\xfe.txt";
  std::ofstream(script) << "1 click cmdManualScram\n";
  const std::filesystem::path shots = dir / "shots\xfd";

  const ProcessResult result = RunProgram(dir, OXA_PATH,
                                          {"--data", data.string(), "--ic", "7", "--slot", "1", "--script",
                                           script.string(), "--screenshot", shots.string(), "--ticks", "3"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The run started from the slot and went its three ticks.
  EXPECT_NE(result.err.find("after 3 ticks"), std::string::npos) << result.err;
  EXPECT_TRUE(std::filesystem::exists(shots / "frmPanel.png"));
  EXPECT_TRUE(std::filesystem::exists(shots / "screen.png"));
}

// The turbine start-up lesson played to the roll to 1800 rpm and left synchronising, with nothing more
// in the script: no tick can come, and the program ends as oxa-sim ends, rather than running on.
TEST(Oxa, ScreenshotOfARunHeldWithoutATickEndsWithTheRunnersMessage) {
  ScratchDir dir;
  const std::filesystem::path data = CopyDataFolder(dir);
  const std::string script = std::string(OXA_SOURCE_DIR) + "/tests/flows/left_synchronising.txt";
  const ProcessResult result = RunProgram(dir, OXA_PATH,
                                          {"--data", data.string(), "--script", script, "--screenshot",
                                           (dir / "shots").string(), "--ticks", "5000"});
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_NE(result.err.find("oxa: no tick completed in 36000 simulated seconds"), std::string::npos)
      << result.err;
}

// A demonstration played from the title screen, headless: the debrief's pages hold the run's alarm lines
// and the operator's actions, each in the order the run gave them, as a recorder of the same run has them.
TEST(Oxa, ReportOfALessonHoldsItsAlarmsAndActionsInOrder) {
  ScratchDir dir;
  const std::filesystem::path data = CopyDataFolder(dir);
  const std::string script = std::string(OXA_SOURCE_DIR) + "/tests/lessons/demo_low_level.txt";
  const std::filesystem::path pdf = dir / "debrief.pdf";
  const ProcessResult result =
      RunProgram(dir, OXA_PATH, {"--report", script, pdf.string(), "--start", "--data", data.string()});
  ASSERT_EQ(result.status, 0) << result.err;

  // The same run, recorded here.
  RunOptions options;
  options.start = true;
  options.dataDir = data;
  ASSERT_TRUE(ParseScriptFile(script, options.script).ok);
  long last = 0;
  for (const ScriptAction& action : options.script) last = std::max(last, action.tick);
  options.ticks = last + 120;
  HeadlessRunner runner(std::move(options));
  Recorder recorder(runner.sim(), [](const Input& input) { return ScriptLineOf(0, 0, input).substr(2); });
  ASSERT_TRUE(runner.Run().ok);

  const std::filesystem::path text = dir / "debrief.txt";
  ASSERT_EQ(std::system(("pdftotext " + Quote(pdf.string()) + " " + Quote(text.string())).c_str()), 0);
  // Runs of blanks as one: the alarm lines pad their texts.
  const auto simplified = [](const std::string& in) {
    std::string out;
    for (char c : in) {
      const bool blank = c == ' ' || c == '\n' || c == '\f';
      if (blank && (out.empty() || out.back() == ' ')) continue;
      out += blank ? ' ' : c;
    }
    return out;
  };
  const std::string pages = simplified(ReadText(text));
  int alarms = 0, actions = 0;
  std::size_t alarmAt = pages.find("Alarm history"), actionAt = pages.find("Operator actions");
  ASSERT_NE(alarmAt, std::string::npos);
  ASSERT_NE(actionAt, std::string::npos);
  for (const Marker& marker : recorder.Markers()) {
    if (marker.kind == MarkerKind::Alarm) {
      const std::size_t found = pages.find(simplified(marker.text), alarmAt + 1);
      ASSERT_NE(found, std::string::npos) << marker.text;
      EXPECT_LT(found, pages.find("Operator actions")) << marker.text;
      alarmAt = found;
      ++alarms;
    } else if (marker.kind == MarkerKind::Action) {
      const std::size_t found = pages.find(marker.text, actionAt + 1);
      ASSERT_NE(found, std::string::npos) << marker.text;
      actionAt = found;
      ++actions;
    }
  }
  EXPECT_GE(alarms, 5);
  EXPECT_GE(actions, 5);
  EXPECT_NE(pages.find("Demonstration"), std::string::npos) << pages.substr(0, 400);
}

}  // namespace
}  // namespace oxa
