// The recorder's cost and memory: whole ticks of the steady 100 percent power run with the recorder on,
// against BM_SteadyIC6 (the same run, off); and an eight-hour session (a lesson, then a feed pump trip at
// full power, tests/flows/lesson_then_feed_pump_trip.txt) recorded whole, its bytes as counters.
#include <benchmark/benchmark.h>

#include "bench/steady_run.h"
#include "cli/headless.h"
#include "core/host.h"
#include "core/recorder.h"
#include "core/sim.h"

namespace {

using oxa::bench::SteadyIC6;

// As BM_SteadyIC6, with the recorder listening to every tick and input.
void BM_SteadyIC6Recorded(benchmark::State& state) {
  const long ticks = state.range(0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    oxa::HeadlessRunner runner(SteadyIC6(ticks));
    oxa::Recorder recorder(runner.sim());
    if (!runner.Run().ok) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(recorder.SampleCount());
    bytes = recorder.MemoryBytes();
  }
  const auto total = static_cast<double>(state.iterations() * ticks);
  state.SetItemsProcessed(state.iterations() * ticks);
  state.counters["ticks_per_second"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
  state.counters["recorder_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SteadyIC6Recorded)->Arg(3600)->Unit(benchmark::kMillisecond);

// Eight hours of plant time from program start: the lesson, then the transient and the hours after it.
void BM_RecorderEightHourSession(benchmark::State& state) {
  std::size_t bytes = 0, samples = 0, runs = 0, markers = 0;
  for (auto _ : state) {
    oxa::RunOptions options;
    options.start = true;
    options.dataDir = OXA_SOURCE_DIR "/Data";
    options.ticks = 8 * 3600;
    if (!oxa::ParseScriptFile(OXA_SOURCE_DIR "/tests/flows/lesson_then_feed_pump_trip.txt", options.script)
             .ok)
      state.SkipWithError("no script");
    oxa::HeadlessRunner runner(std::move(options));
    oxa::Recorder recorder(runner.sim());
    if (!runner.Run().ok) state.SkipWithError("run failed");
    bytes = recorder.MemoryBytes();
    samples = recorder.SampleCount();
    markers = recorder.Markers().size();
    runs = 0;
    for (std::size_t c = 0; c < recorder.channels().size(); ++c) runs += recorder.RunCount(c);
  }
  state.counters["recorder_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["channels"] = static_cast<double>(oxa::Recorder::AllChannels().size());
  state.counters["stored_values"] = static_cast<double>(runs);
  state.counters["markers"] = static_cast<double>(markers);
}
BENCHMARK(BM_RecorderEightHourSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The sampling alone: one sample of a record whose values do not change, and of one where a value does.
void BM_RecorderSampleOnly(benchmark::State& state) {
  oxa::VirtualClock clock;
  oxa::RecordingHost host;
  oxa::Sim sim(clock, host);
  oxa::Recorder recorder(sim);
  oxa::PlantState plant;
  double time = 0;
  for (auto _ : state) {
    if (state.range(0) != 0) plant.ReactorPower = time;
    recorder.Sample(plant, time);
    time += 1;
    if (recorder.Full()) {
      state.PauseTiming();
      recorder.Truncate(0);
      time = 1;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_RecorderSampleOnly)->Arg(0)->Arg(1);

}  // namespace

namespace {

// As BM_SteadyIC6 with a listener of the tick that does nothing: what any second listener costs.
void BM_SteadyIC6EmptyListener(benchmark::State& state) {
  const long ticks = state.range(0);
  for (auto _ : state) {
    oxa::HeadlessRunner runner(SteadyIC6(ticks));
    long calls = 0;
    runner.sim().tickCompleted.Add([&calls] { ++calls; });
    if (!runner.Run().ok) state.SkipWithError("run failed");
    benchmark::DoNotOptimize(calls);
  }
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SteadyIC6EmptyListener)->Arg(3600)->Unit(benchmark::kMillisecond);

}  // namespace
