// Cost of a script: a one-million-tick run at 100 percent power, without a script and with a script of
// 100,000 actions spread over the run (half N, half N+S). Script playback is indexed by tick, so the
// script should add little to the run; the run with the script is to cost less than twice the run
// without it. The script is parsed inside the timed loop, as oxa-sim parses it.
#include <benchmark/benchmark.h>

#include <string>

#include "cli/headless.h"

namespace {

constexpr long kTicks = 1000000;

// `lines` actions, one every kTicks / lines ticks: recirculation speed up at N, down again at N+0.5.
std::string MakeScript(long lines) {
  std::string text;
  text.reserve(static_cast<std::size_t>(lines) * 40);
  const long spacing = lines > 0 ? kTicks / lines : 1;
  for (long i = 0; i < lines; ++i) {
    const long tick = 1 + (i / 2) * 2 * spacing;
    text += i % 2 == 0 ? std::to_string(tick) + " click cmdRecircSpeedInc\n"
                       : std::to_string(tick) + "+0.5 click cmdRecircSpeedDec\n";
  }
  return text;
}

void BM_MillionTicksWithScript(benchmark::State& state) {
  const long lines = state.range(0);
  const std::string script = MakeScript(lines);
  for (auto _ : state) {
    oxa::RunOptions options;
    options.ic = 6;
    options.ticks = kTicks;
    options.dataDir = "/nonexistent";
    if (!oxa::ParseScriptText(script, options.script).ok) state.SkipWithError("script does not parse");
    oxa::HeadlessRunner runner(std::move(options));
    if (!runner.Run().ok) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(runner.sim().state.ReactorPower);
  }
  state.counters["script_lines"] = static_cast<double>(lines);
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kTicks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MillionTicksWithScript)->Arg(0)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
