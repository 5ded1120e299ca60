// The run most benchmarks time: IC 6 (full power, steady) for a number of ticks, with no data folder, so
// that nothing is read from or written to disk.
#pragma once

#include "cli/headless.h"

namespace oxa::bench {

inline RunOptions SteadyIC6(long ticks) {
  RunOptions options;
  options.ic = 6;
  options.ticks = ticks;
  options.dataDir = "/nonexistent";
  return options;
}

}  // namespace oxa::bench
