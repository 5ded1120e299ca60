// oxa-sim: the headless runner. Drives the same model and panel logic as the simulator at full speed on
// a virtual clock, from a script, and writes the final state and a per-tick trace.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "cli/headless.h"
#include "core/paths.h"

namespace {

constexpr int kUsageError = 2;

int Fail(const std::string& message) {
  std::cerr << "oxa-sim: " << message << "\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"oxa-sim: run the OXA plant model headless on a virtual clock"};
  int ic = 6;
  int slot = 0;
  int lesson = -1;
  int step = -1;
  int objective = -1;
  long ticks = 0;
  std::string script;
  std::string statePath;
  std::string tracePath;
  std::string fields = "ReactorPower,ReactorPeriod,RPVPressure,RPVTemperature,RPVLevel";
  std::string dataDir;
  std::string clock = "12:00:00";
  int saveSlot = 0;
  std::string description = "HEADLESS SNAPSHOT";

  app.add_option("--ic", ic, "initial condition 1..7 (7 = custom, with --slot)")->check(CLI::Range(1, 7));
  app.add_option("--slot", slot, "custom IC slot 1..10 for --ic 7")->check(CLI::Range(1, 10));
  app.add_option("--lesson", lesson, "lesson family (LessonNumber); starts a tutorial run");
  app.add_option("--step", step, "first tutorial step (TutorialStep)");
  app.add_option("--objective", objective, "objective 1..5 (ObjectiveNumber)")->check(CLI::Range(0, 6));
  app.add_option("--ticks", ticks, "ticks to run; 0 stops before the first tick")
      ->required()
      ->check(CLI::Range(0L, 100000000L));
  app.add_option("--script", script, "script of user actions");
  app.add_option("--state", statePath, "write the final state as JSON");
  app.add_option("--trace", tracePath, "write a CSV row per tick");
  app.add_option("--fields", fields, "comma-separated state values for --trace");
  app.add_option("--data", dataDir, "data folder (default: Data beside the program, else ../share/oxa)");
  app.add_option("--clock", clock, "time of day at the start, HH:MM:SS (seeds the random numbers)");
  app.add_option("--save-slot", saveSlot, "at the end, save a snapshot into this slot")
      ->check(CLI::Range(1, 10));
  app.add_option("--description", description, "description of the saved snapshot");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kUsageError;
  }

  oxa::RunOptions options;
  options.ic = ic;
  if (slot > 0) options.slot = slot;
  if (ic == 7 && slot == 0) return Fail("--ic 7 needs --slot");
  if (lesson >= 0) options.lesson = lesson;
  if (step >= 0) options.step = step;
  if (objective >= 0) options.objective = objective;
  options.ticks = ticks;
  options.dataDir =
      dataDir.empty() ? oxa::DefaultDataDir(oxa::ExecutablePath(argv[0])) : std::filesystem::path(dataDir);
  const auto clockSeconds = oxa::ParseClock(clock);
  if (!clockSeconds) return Fail("--clock must be HH:MM:SS");
  options.clockSeconds = *clockSeconds;
  if (!script.empty()) {
    const oxa::Status status = oxa::ParseScriptFile(script, options.script);
    if (!status.ok) return Fail(status.message);
  }
  std::ofstream trace;
  if (!tracePath.empty()) {
    trace.open(tracePath);
    if (!trace) return Fail("cannot write " + tracePath);
    std::stringstream list(fields);
    for (std::string field; std::getline(list, field, ',');) {
      if (!field.empty()) options.traceFields.push_back(field);
    }
    options.trace = &trace;
  }

  oxa::HeadlessRunner runner(std::move(options));
  const oxa::Status status = runner.Run();
  if (!status.ok) return Fail(status.message);
  if (saveSlot > 0) {
    const oxa::Status saved = runner.SaveSlot(saveSlot, description);
    if (!saved.ok) return Fail(saved.message);
  }
  if (!statePath.empty()) {
    std::ofstream out(statePath);
    out << runner.StateJson();
    if (!out) return Fail("cannot write " + statePath);
  }
  std::cout << "ran " << runner.sim().ticksCompleted << " ticks; " << runner.sim().endReason << "\n";
  return 0;
}
