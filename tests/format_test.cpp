// Panel number formats: "scientific", "####", "#0.0", "#0.00", the whole part, the shortest decimal
// form of an assigned number, two-digit notches and the time of day.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/format.h"

namespace oxa {
namespace {

struct FormatCase {
  const char* name;
  std::function<std::string(double)> format;
  double value;
  const char* expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, ShowsTheExpectedText) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(c.format(c.value), c.expected) << "value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Format, FormatTest,
                         ::testing::Values(
                             // "scientific": two decimals, signed two-digit exponent.
                             FormatCase{"ScientificMillion", FormatScientific, 1e6, "1.00E+06"},
                             FormatCase{"ScientificNineteen", FormatScientific, 19.1, "1.91E+01"},
                             FormatCase{"ScientificSmall", FormatScientific, 3.6e-3, "3.60E-03"},
                             FormatCase{"ScientificZero", FormatScientific, 0.0, "0.00E+00"},
                             // "####": whole number, half away from zero, nothing for a zero.
                             FormatCase{"HashesRoundsUp", FormatHashes, 74.75, "75"},
                             FormatCase{"HashesHalfAwayFromZero", FormatHashes, 2.5, "3"},
                             FormatCase{"HashesSmallIsBlank", FormatHashes, 0.4, ""},
                             FormatCase{"HashesZeroIsBlank", FormatHashes, 0.0, ""},
                             FormatCase{"HashesSmallNegativeIsBlank", FormatHashes, -0.4, ""},
                             FormatCase{"HashesNegative", FormatHashes, -80.0, "-80"},
                             FormatCase{"HashesNegativeHalf", FormatHashes, -2.5, "-3"},
                             // "#0.0" and "#0.00": a leading zero, half away from zero, no negative zero.
                             FormatCase{"Fixed1LeadingZero", FormatFixed1, 0.25, "0.3"},
                             FormatCase{"Fixed1HalfAwayFromZero", FormatFixed1, 2.25, "2.3"},
                             FormatCase{"Fixed1Whole", FormatFixed1, 22.0, "22.0"},
                             FormatCase{"Fixed1NoNegativeZero", FormatFixed1, -0.04, "0.0"},
                             FormatCase{"Fixed1Negative", FormatFixed1, -1.25, "-1.3"},
                             FormatCase{"Fixed2Frequency", FormatFixed2, 60.01, "60.01"},
                             FormatCase{"Fixed2Pads", FormatFixed2, 3.5, "3.50"},
                             // Whole part, rounded down.
                             FormatCase{"IntDropsFraction", IntText, 74.99, "74"},
                             FormatCase{"IntRoundsDownBelowZero", IntText, -0.5, "-1"},
                             FormatCase{"IntNegativeZero", IntText, -0.0, "0"},
                             // Shortest decimal form of an assigned number.
                             FormatCase{"NumberWhole", NumberText, 105.0, "105"},
                             FormatCase{"NumberDecimal", NumberText, 87.12, "87.12"},
                             FormatCase{"NumberTiny", NumberText, 1.291829e-18, "1.291829E-18"},
                             FormatCase{"NumberZero", NumberText, 0.0, "0"},
                             FormatCase{"NumberNegative", NumberText, -12.5, "-12.5"},
                             FormatCase{"NumberFifteenDigits", NumberText, 0.1 + 0.2, "0.3"},
                             FormatCase{"NumberLarge", NumberText, 1e20, "1E+20"},
                             FormatCase{"NumberSmallFixed", NumberText, 5e-5, "0.00005"},
                             FormatCase{"NumberSmallestFixed", NumberText, 1e-5, "0.00001"},
                             FormatCase{"NumberSmallFixedNegative", NumberText, -1.5e-5, "-0.000015"},
                             FormatCase{"NumberSmallFixedDigits", NumberText, 9.99e-5, "0.0000999"},
                             FormatCase{"NumberBelowFixed", NumberText, 2e-6, "2E-06"}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(Format, TwoDigitNotches) {
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(8), "08");
  EXPECT_EQ(TwoDigits(9), "09");
  EXPECT_EQ(TwoDigits(10), "10");
  EXPECT_EQ(TwoDigits(48), "48");
}

TEST(Format, TimeOfDayText) {
  EXPECT_EQ(TimeOfDayText(0), "00:00:00");
  EXPECT_EQ(TimeOfDayText(12 * 3600 + 34 * 60 + 56.9), "12:34:56");  // seconds are not rounded up
  EXPECT_EQ(TimeOfDayText(86399.99), "23:59:59");
  EXPECT_EQ(TimeOfDayText(86400), "00:00:00");  // wraps at midnight
  EXPECT_EQ(TimeOfDayText(86400 + 61), "00:01:01");
  EXPECT_EQ(TimeOfDayText(-1), "23:59:59");
}

}  // namespace
}  // namespace oxa
