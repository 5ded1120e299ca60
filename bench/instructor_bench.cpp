// What the instructor station costs a run: the whole tick with the station watching (checkpoints every
// 10 s, the session and the event log) against the same run without it; the memory of eight hours of
// backtrack; a rewind to a second of those eight hours; and an eight-hour session replayed headless.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <optional>
#include <random>
#include <string>

#include "bench/steady_run.h"
#include "cli/headless.h"
#include "core/backtrack.h"
#include "script/instructor.h"

namespace {

constexpr long kEightHours = 8 * 3600;

using oxa::bench::SteadyIC6;

// The operator and the instructor every few minutes: a rod in and out, flow down and up, a malfunction
// inserted and cleared.
std::string Session(long ticks) {
  std::string script;
  for (long t = 60; t + 40 < ticks; t += 300) {
    const std::string n = std::to_string(t);
    script += n + " select 30-35\n" + n + "+2 click cmdRodIn\n" + std::to_string(t + 10) +
              " click cmdRodOut\n" + std::to_string(t + 20) + " click cmdRecircSpeedDec\n" +
              std::to_string(t + 25) + " malfunction NI09\n" + std::to_string(t + 30) + " clear NI09\n" +
              std::to_string(t + 35) + " click cmdRecircSpeedInc\n";
  }
  return script;
}

// The tick with the station on (range(1) = 1) or off, for range(0) ticks of a steady full-power run.
void BM_SteadyIC6Station(benchmark::State& state) {
  const long ticks = state.range(0);
  const bool station = state.range(1) != 0;
  for (auto _ : state) {
    oxa::HeadlessRunner runner(SteadyIC6(ticks));
    std::optional<oxa::InstructorStation> watching;
    if (station) watching.emplace(runner.sim(), oxa::SessionHeader{});
    if (!runner.Run().ok) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(runner.sim().state.ReactorPower);
  }
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SteadyIC6Station)->Args({3600, 0})->Args({3600, 1})->Unit(benchmark::kMillisecond);

// Eight hours of a session with the station on: the heap it holds at the end (MB), and the rewinds.
void BM_EightHourBacktrack(benchmark::State& state) {
  for (auto _ : state) {
    oxa::RunOptions options = SteadyIC6(kEightHours);
    if (!oxa::ParseScriptText(Session(kEightHours), options.script).ok) state.SkipWithError("script");
    const std::size_t before = mallinfo2().uordblks;
    oxa::HeadlessRunner runner(options);
    oxa::InstructorStation station(runner.sim(), oxa::SessionHeader{});
    if (!runner.Run().ok) state.SkipWithError("run failed");
    const std::size_t after = mallinfo2().uordblks;
    state.counters["heap_MB"] = static_cast<double>(after - before) / (1 << 20);
    state.counters["checkpoints"] = static_cast<double>(station.backtrack().CheckpointCount());
  }
}
BENCHMARK(BM_EightHourBacktrack)->Iterations(1)->Unit(benchmark::kMillisecond);

// A rewind to a random second of the last eight hours (restore and replay to it), timed alone.
void BM_RewindEightHours(benchmark::State& state) {
  oxa::RunOptions options = SteadyIC6(kEightHours);
  if (!oxa::ParseScriptText(Session(kEightHours), options.script).ok) state.SkipWithError("script");
  oxa::HeadlessRunner runner(options);
  oxa::InstructorStation station(runner.sim(), oxa::SessionHeader{});
  if (!runner.Run().ok) state.SkipWithError("run failed");
  const double earliest = *station.backtrack().Earliest();
  const double latest = runner.clock().Now();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> when(earliest, latest);
  for (auto _ : state) {
    state.PauseTiming();
    const double t = when(random);
    state.ResumeTiming();
    // Each rewind drops what followed; later ones land earlier still.
    if (!station.RewindTo(runner.clock(), std::min(t, runner.clock().Now())).empty())
      state.SkipWithError("rewind");
  }
}
BENCHMARK(BM_RewindEightHours)->Iterations(50)->Unit(benchmark::kMillisecond);

// An eight-hour session replayed headless, as oxa-sim replays a saved one.
void BM_ReplayEightHourSession(benchmark::State& state) {
  for (auto _ : state) {
    oxa::RunOptions options = SteadyIC6(kEightHours);
    if (!oxa::ParseScriptText(Session(kEightHours), options.script).ok) state.SkipWithError("script");
    oxa::HeadlessRunner runner(options);
    if (!runner.Run().ok) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(runner.sim().state.ReactorPower);
  }
}
BENCHMARK(BM_ReplayEightHourSession)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
