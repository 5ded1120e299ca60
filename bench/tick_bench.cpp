// Ticks per second of a steady 100 percent power run, headless on the virtual clock.
#include <benchmark/benchmark.h>

#include "cli/headless.h"

namespace {

void BM_SteadyIC6(benchmark::State& state) {
  const long ticks = state.range(0);
  for (auto _ : state) {
    oxa::RunOptions options;
    options.ic = 6;
    options.ticks = ticks;
    options.dataDir = "/nonexistent";
    oxa::HeadlessRunner runner(options);
    if (!runner.Run().ok) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(runner.sim().state.ReactorPower);
  }
  state.SetItemsProcessed(state.iterations() * ticks);
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SteadyIC6)->Arg(3600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
