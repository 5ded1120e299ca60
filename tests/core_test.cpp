#include <gtest/gtest.h>

#include "cli/headless.h"

namespace oxa {
namespace {

TEST(Smoke, RunsIC6) {
  RunOptions options;
  options.ic = 6;
  options.ticks = 10;
  HeadlessRunner runner(options);
  ASSERT_TRUE(runner.Run().ok);
  EXPECT_EQ(runner.sim().ticksCompleted, 10);
}

}  // namespace
}  // namespace oxa
