// Posting an alarm line in the core, into a list of `range(0)` lines (10 or 100,000): the cost stays the
// same however long the list has grown, since the list is unbounded.
#include <benchmark/benchmark.h>

#include "core/alarms.h"
#include "core/host.h"
#include "core/scheduler.h"
#include "core/sim.h"

namespace {

void BM_PostAlarmLine(benchmark::State& state) {
  oxa::VirtualClock clock;
  oxa::RecordingHost host;
  oxa::Sim sim(clock, host);
  for (long i = 0; i < state.range(0); ++i) oxa::PostAlarmLine(sim, "REACTOR HIGH PRESSURE    ");
  for (auto _ : state) {
    oxa::PostAlarmLine(sim, "REACTOR HIGH PRESSURE CLEAR    ");
    benchmark::DoNotOptimize(sim.view.TakeChanges());
  }
}
BENCHMARK(BM_PostAlarmLine)->Arg(10)->Arg(100000);

}  // namespace
