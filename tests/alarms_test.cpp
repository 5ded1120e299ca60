// The alarm list and the annunciator latches: time-stamped lines at the top of the list, RaiseAlarm's
// latch-once rule and the latch transitions that every numbered alarm follows.
#include <gtest/gtest.h>

#include <string>

#include "core/alarms.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using oxa::testing::TestSim;

TEST(AlarmList, LineIsTextFollowedByTimeOfDayNewestOnTopAndSelected) {
  TestSim t(8 * 3600 + 5 * 60 + 9);
  PostAlarmLine(t.sim, "BYPASS VALVE OPEN    ");
  t.clock.AdvanceTo(61);
  PostAlarmLine(t.sim, "BYPASS VALVE OPEN CLEAR    ");
  const Control& list = t.view("frmPanel.lstAlarmDisplay");
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0], "BYPASS VALVE OPEN CLEAR    08:06:10");
  EXPECT_EQ(list.items[1], "BYPASS VALVE OPEN    08:05:09");
  EXPECT_EQ(list.listIndex, 0);
  EXPECT_EQ(t.sim.beepCount, 0);  // a posted line does not beep by itself
}

TEST(RaiseAlarm, LatchesBeepsAndPostsOnceAndNeverClears) {
  TestSim t;
  RaiseAlarm(t.sim, 98, "LPCI INJ VALVE OPEN PERMISSIVE    ");
  RaiseAlarm(t.sim, 98, "LPCI INJ VALVE OPEN PERMISSIVE    ");
  EXPECT_EQ(t.s().AlarmLatch[98], 1);
  EXPECT_EQ(t.sim.beepCount, 1);
  EXPECT_EQ(t.view("frmPanel.lstAlarmDisplay").items.size(), 1u);
}

TEST(RaiseAlarm, NumberOutsideTheLatchesIsIgnored) {
  TestSim t;
  RaiseAlarm(t.sim, 0, "NO SUCH ALARM    ");
  RaiseAlarm(t.sim, kAlarmCount + 1, "NO SUCH ALARM    ");
  EXPECT_EQ(t.sim.beepCount, 0);
  EXPECT_TRUE(t.view("frmPanel.lstAlarmDisplay").items.empty());
}

struct LatchCase {
  const char* name;
  int latch;
  bool condition;
  AlarmChange expected;
};

class LatchRule : public ::testing::TestWithParam<LatchCase> {};

TEST_P(LatchRule, ActsOnlyOnAChangeOfTheLatch) {
  const LatchCase& c = GetParam();
  PlantState s;
  s.AlarmLatch[7] = c.latch;
  EXPECT_EQ(LatchChange(s, 7, c.condition), c.expected);
  EXPECT_EQ(s.AlarmLatch[7], c.latch);  // the rule only reports; the caller latches
}

INSTANTIATE_TEST_SUITE_P(
    Alarms, LatchRule,
    ::testing::Values(LatchCase{"ConditionOnClearLatchRaises", 0, true, AlarmChange::Raise},
                      LatchCase{"ConditionOnSetLatchStays", 1, true, AlarmChange::None},
                      LatchCase{"NoConditionOnSetLatchClears", 1, false, AlarmChange::Clear},
                      LatchCase{"NoConditionOnClearLatchStays", 0, false, AlarmChange::None},
                      // A latch of any other value (a damaged state) acts both ways.
                      LatchCase{"OddLatchRaises", -1, true, AlarmChange::Raise},
                      LatchCase{"OddLatchClears", -1, false, AlarmChange::Clear}),
    [](const ::testing::TestParamInfo<LatchCase>& info) { return info.param.name; });

}  // namespace
}  // namespace oxa
