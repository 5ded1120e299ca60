// Ticks per second of a steady 100 percent power run, headless on the virtual clock: the whole tick (the
// driver, its display writes, the scheduler and the runner) and the 13 models alone. Their ratio is what
// a tick costs beyond its models. And what a checkpoint of the whole simulator costs to take and to
// restore between two ticks.
#include <benchmark/benchmark.h>

#include <optional>

#include "bench/steady_run.h"
#include "cli/headless.h"
#include "core/checkpoint.h"
#include "core/driver.h"
#include "core/initial_conditions.h"

namespace {

using oxa::bench::SteadyIC6;

void TicksPerSecond(benchmark::State& state, long ticksPerIteration) {
  const auto ticks = static_cast<double>(state.iterations() * ticksPerIteration);
  state.SetItemsProcessed(state.iterations() * ticksPerIteration);
  state.counters["ticks_per_second"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
}

// A run of the IC from its start: the runner, the start of the run and `range(0)` full ticks.
void BM_SteadyIC6(benchmark::State& state) {
  const long ticks = state.range(0);
  for (auto _ : state) {
    oxa::HeadlessRunner runner(SteadyIC6(ticks));
    if (!runner.Run().ok) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(runner.sim().state.ReactorPower);
  }
  TicksPerSecond(state, ticks);
}
BENCHMARK(BM_SteadyIC6)->Arg(3600)->Unit(benchmark::kMillisecond);

// The models of the tick table called directly, in their order, for `range(0)` ticks from the start of
// the same run: no command word, no driver rule or display write of the driver, no scheduler and no
// runner. Between calls the clock and the tick counter advance one second, as in a run, so the models
// see time move (the random numbers reseeded from the clock, the period noise of every third tick) and
// format what a run would make them format. The start of the run is not timed.
void BM_ModelsOnlyIC6(benchmark::State& state) {
  const long ticks = state.range(0);
  std::optional<oxa::HeadlessRunner> runner;
  for (auto _ : state) {
    state.PauseTiming();
    runner.reset();
    runner.emplace(SteadyIC6(0));
    if (!runner->Run().ok) state.SkipWithError("run failed");
    oxa::Sim& sim = runner->sim();
    oxa::VirtualClock& clock = runner->clock();
    state.ResumeTiming();
    for (long tick = 0; tick < ticks; ++tick) {
      for (const oxa::ModelStep& model : oxa::TickModels()) model.run(sim);
      sim.state.TickCount = sim.state.TickCount + 1;
      clock.AdvanceTo(clock.Now() + 1.0);
    }
    benchmark::DoNotOptimize(sim.state.ReactorPower);
  }
  TicksPerSecond(state, ticks);
}
BENCHMARK(BM_ModelsOnlyIC6)->Arg(3600)->Unit(benchmark::kMillisecond);

// A full-power run twenty ticks in, between two ticks: where a checkpoint is taken and restored.
struct RunBetweenTicks {
  RunBetweenTicks() : sim(clock, host) {
    sim.dataDir = "/nonexistent";
    sim.state.ICNumber = 6;
    oxa::ShowWindow(sim, "frmPanel");
    sim.scheduler.Spawn(oxa::StartInitialCondition(sim));
    while (sim.ticksCompleted < 20) {
      sim.scheduler.RunReady();
      if (const auto next = sim.scheduler.NextDeadline()) clock.AdvanceTo(*next);
    }
    sim.scheduler.RunReady();
  }
  oxa::VirtualClock clock;
  oxa::RecordingHost host;
  oxa::Sim sim;
};

// Copying the whole simulator at a tick boundary: the plant record, the view state, the run's data.
void BM_TakeCheckpoint(benchmark::State& state) {
  RunBetweenTicks run;
  for (auto _ : state) {
    std::optional<oxa::Checkpoint> checkpoint = oxa::TakeCheckpoint(run.sim);
    if (!checkpoint) state.SkipWithError(oxa::WhyNoCheckpoint(run.sim).c_str());
    benchmark::DoNotOptimize(checkpoint);
  }
}
BENCHMARK(BM_TakeCheckpoint)->Unit(benchmark::kMicrosecond);

// Putting it back: dropping the run, copying the values in and starting the driver again.
void BM_RestoreCheckpoint(benchmark::State& state) {
  RunBetweenTicks run;
  const std::optional<oxa::Checkpoint> checkpoint = oxa::TakeCheckpoint(run.sim);
  if (!checkpoint) {
    state.SkipWithError(oxa::WhyNoCheckpoint(run.sim).c_str());
    return;
  }
  for (auto _ : state) {
    oxa::RestoreCheckpoint(run.sim, run.clock, *checkpoint);
    benchmark::DoNotOptimize(run.sim.state.ReactorPower);
  }
}
BENCHMARK(BM_RestoreCheckpoint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
