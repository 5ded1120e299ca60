// The objective clock: hours, minutes and seconds of the time in an objective and their texts, " 0d" for
// 0..9, a blank before larger values (two before hours of ten or more).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fixtures/case_names.h"
#include "training/objectives.h"

namespace oxa {
namespace {

struct ClockCase {
  const char* name;
  double seconds;
  const char* hours;
  const char* minutes;
  const char* secondsText;
};

class ObjectiveClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ObjectiveClock, FieldsAndTexts) {
  const ClockCase& c = GetParam();
  PlantState s;
  FormatClockFrom(s, c.seconds);
  EXPECT_EQ(s.ClockHoursText, c.hours);
  EXPECT_EQ(s.ClockMinutesText, c.minutes);
  EXPECT_EQ(s.ClockSecondsText, c.secondsText);
}

INSTANTIATE_TEST_SUITE_P(Objectives, ObjectiveClock,
                         ::testing::Values(ClockCase{"Start", 0, " 00", " 00", " 00"},
                                           ClockCase{"FractionIgnored", 9.99, " 00", " 00", " 09"},
                                           ClockCase{"TenSeconds", 10, " 00", " 00", " 10"},
                                           ClockCase{"OneHourTwoMinutesFive", 3725, " 01", " 02", " 05"},
                                           ClockCase{"TenHours", 36061, "  10", " 01", " 01"},
                                           ClockCase{"BeforeTheStart", -5, " 00", " -1", " 55"}),
                         oxa::testing::CaseName());

// The texts are those of the printf conversions " 0%ld", " %ld" and "  %ld", second by second.
TEST(ObjectiveClock, TextsMatchPrintfOverTenHours) {
  const auto text = [](long value, bool hours) {
    char buffer[32];
    if (value >= 0 && value <= 9) {
      std::snprintf(buffer, sizeof buffer, " 0%ld", value);
    } else {
      std::snprintf(buffer, sizeof buffer, hours && value >= 10 ? "  %ld" : " %ld", value);
    }
    return std::string(buffer);
  };
  for (int t = -120; t <= 11 * 3600; t += 7) {
    PlantState s;
    FormatClockFrom(s, t);
    ASSERT_EQ(s.ClockHoursText, text(static_cast<long>(s.ClockHours), true)) << t;
    ASSERT_EQ(s.ClockMinutesText, text(static_cast<long>(s.ClockMinutes), false)) << t;
    ASSERT_EQ(s.ClockSecondsText, text(static_cast<long>(s.ClockSeconds), false)) << t;
  }
}

}  // namespace
}  // namespace oxa
