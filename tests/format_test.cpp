// Panel number formats: "scientific", "####", "#0.0", "#0.00", the whole part, the shortest decimal
// form of an assigned number, two-digit notches and the time of day.
//
// The formatters write with std::to_chars; the texts must stay byte for byte those of the printf
// conversions that define the formats, kept below as the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/format.h"

namespace oxa {
namespace {

// ---- The reference: each format as printf conversions ----
namespace reference {

// The 512-byte buffer holds the longest text made here, %.0f of the largest double with its 309
// digits.
std::string Printf(const char* format, double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Rounds half away from zero, as std::round does, and turns a -0.0 result into 0.0 so a fixed
// format never prints a negative zero: -0.04 at one decimal gives 0.0.
double RoundAway(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  return rounded == 0.0 ? 0.0 : rounded;
}

std::string Scientific(double value) {
  // %.2E gives two decimals and a signed exponent of at least two digits, e.g. 1e6 as 1.00E+06 and
  // 1e100 as 1.00E+100.
  return Printf("%.2E", value);
}

std::string Hashes(double value) {
  // NaN shows nothing, and the infinities show inf and -inf.
  if (!std::isfinite(value)) return std::isnan(value) ? "" : (value > 0 ? "inf" : "-inf");
  const double rounded = RoundAway(value, 0);
  // A value that rounds to zero, such as 0.4 or -0.4, shows as an empty text.
  if (rounded == 0.0) return "";
  return Printf("%.0f", rounded);
}

std::string Fixed1(double value) {
  return Printf("%.1f", RoundAway(value, 1));
}

std::string Fixed2(double value) {
  return Printf("%.2f", RoundAway(value, 2));
}

std::string Int(double value) {
  if (!std::isfinite(value)) return Printf("%g", value);
  // Rounds down, so -0.5 becomes -1. Floor keeps -0.0, which compares equal to 0.0 and so prints
  // as 0.
  const double whole = std::floor(value);
  return Printf("%.0f", whole == 0.0 ? 0.0 : whole);
}

std::string Number(double value) {
  if (!std::isfinite(value)) return Printf("%g", value);
  if (value == 0.0) return "0";
  // Whole numbers below 1e15 in magnitude print with no decimal point, e.g. 105.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return Printf("%.0f", value);
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e15) {
    // Fifteen significant digits drop the noise of a sum such as 0.1 + 0.2, which prints as 0.3.
    std::string text = Printf("%.15g", value);
    const auto e = text.find('e');
    if (e == std::string::npos) return text;
    // %.15g switches to exponent form below 1e-4, but this range must still print fixed. For 5e-5
    // the exponent is -5, so 19 decimals give 0.0000500000000000000, trimmed below to 0.00005.
    const int decimals = 14 - std::atoi(text.c_str() + e + 1);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }
  // Outside the fixed range the mantissa keeps up to 15 significant digits, then its trailing
  // zeros go: 1e20 becomes 1.00000000000000E+20 and then 1E+20, and 2e-6 becomes 2E-06.
  std::string text = Printf("%.14E", value);
  const auto e = text.find('E');
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e);
  while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
  if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  return mantissa + exponent;
}

std::string TimeOfDay(double secondsSinceMidnight) {
  // Floor moves a fraction back to the earlier second, so 86399.99 stays 23:59:59. The cast to
  // long is only reached for values that ReferenceDefined admits.
  long total = static_cast<long>(std::floor(secondsSinceMidnight));
  total %= 86400;
  // C++ % keeps the sign of the dividend, so a negative remainder is moved into the day: -1 gives
  // 86399 (23:59:59), and -1800.5 floors to -1801 (23:29:59).
  if (total < 0) total += 86400;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
  return buffer;
}

std::string TwoDigits(int value) {
  char buffer[16];
  // Only non-negative values are zero-padded, so -5 prints as -5, not -05.
  std::snprintf(buffer, sizeof buffer, value >= 0 ? "%02d" : "%d", value);
  return buffer;
}

}  // namespace reference

// Pairs each format with its printf reference; both the edge-value suite and the sweep suite draw
// their formats from kFormats.
struct FormatUnderTest {
  const char* name;
  NumberFormat format;
  std::string (*reference)(double);
};

const FormatUnderTest kFormats[] = {
    {"Scientific", NumberFormat::Scientific, reference::Scientific},
    {"Hashes", NumberFormat::Hashes, reference::Hashes},
    {"Fixed1", NumberFormat::Fixed1, reference::Fixed1},
    {"Fixed2", NumberFormat::Fixed2, reference::Fixed2},
    {"Int", NumberFormat::Int, reference::Int},
    {"Number", NumberFormat::Number, reference::Number},
    {"TimeOfDay", NumberFormat::TimeOfDay, reference::TimeOfDay},
};

// The reference is defined for every value but the time of day of a value that no clock reaches (its
// conversion to a whole number of seconds would overflow).
bool ReferenceDefined(NumberFormat format, double value) {
  // 9e18 stays below the largest 64-bit signed value, about 9.22e18. NaN fails the comparison, so
  // it is excluded as well.
  return format != NumberFormat::TimeOfDay || std::fabs(value) < 9e18;
}

// The text through a key, as a caption gets it.
std::string ThroughKey(NumberFormat format, double value) {
  // The key is computed first and the text is made from it, as a caption's text is. If one key
  // covered two values with different texts, this path would show it.
  TextBuffer buffer;
  return std::string(FormatText(format, FormatKey(format, value), buffer));
}

// ---- Edge values, every format against its reference ----

struct EdgeValue {
  const char* name;
  double value;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ties, values just off a tie, the bounds of the fixed and exponent ranges, panel readings, clock
// wraps and non-finite values, each checked in every format.
const EdgeValue kEdgeValues[] = {
    {"Zero", 0.0},
    {"NegativeZero", -0.0},
    {"Half", 0.5},
    {"NegativeHalf", -0.5},
    {"OneAndAHalf", 1.5},
    {"TwoAndAHalf", 2.5},
    {"NegativeTwoAndAHalf", -2.5},
    {"JustBelowHalf", 0.49999999999999994},
    {"QuarterTiesAtOneDecimal", 0.25},
    {"NegativeQuarter", -0.25},
    {"FiveHundredths", 0.05},
    {"FifteenHundredths", 0.15},
    {"ThirtyFiveHundredths", 0.35},
    {"OneEighthTiesAtTwoDecimals", 1.125},
    {"NegativeOneAndAQuarter", -1.25},
    {"PennyBelowTie", 2.675},
    {"JustAboveOneDecimal", 1.005},
    {"SmallNegativeRoundsToZero", -0.04},
    {"SmallNegativeAtTwoDecimals", -0.004},
    {"NegativeNinetyNineHundredths", -0.99},
    {"SteamFlow", 14.04},
    {"FeedFlowLessOffset", 13.75},
    {"Frequency", 60.01},
    {"GeneratorVolts", 21.97},
    {"Period", 74.75},
    {"PressurePsig", 1005.2345},
    {"Temperature", 547.9999999999},
    {"Level", 195.0},
    {"SumThatIsNotThreeTenths", 0.1 + 0.2},
    {"Int16Top", 32767},
    {"Int16Bottom", -32768},
    {"NegativeWhole", -80},
    {"OneThousand", 1000},
    {"SRMTop", 1e6},
    {"RoundsUpToAMillion", 999500},
    {"ScientificCarry", 9.995e5},
    {"ScientificNegative", -3.6e-3},
    {"TinyCountRate", 1.291829e-18},
    {"BelowFixedNotation", 2e-6},
    {"SmallestFixedNotation", 1e-5},
    {"SmallFixedNotation", 5e-5},
    {"SmallFixedNegative", -1.5e-5},
    {"SmallFixedDigits", 9.99e-5},
    {"Denormal", 5e-324},
    {"FifteenDigits", 123456789012345.67},
    {"JustBelowFifteenDigitLimit", 999999999999999.9},
    {"FifteenDigitLimit", 1e15},
    {"BeyondFifteenDigits", 1e20},
    {"Huge", 1e300},
    {"NegativeHuge", -1e300},
    {"Largest", std::numeric_limits<double>::max()},
    {"NegativeLargest", -std::numeric_limits<double>::max()},
    {"LastSecondOfTheDay", 86399.99},
    {"Midnight", 86400},
    {"NextDayPlusAMinute", 86400 + 61},
    {"OneSecondBeforeMidnight", -1},
    {"HalfAnHourBeforeMidnight", -1800.5},
    {"TwoDaysBack", -2 * 86400 - 3600},
    {"Infinity", kInf},
    {"NegativeInfinity", -kInf},
    {"NaN", kNaN},
    {"NegativeNaN", -kNaN},
};

class FormatMatchesPrintf : public ::testing::TestWithParam<std::tuple<FormatUnderTest, EdgeValue>> {};

TEST_P(FormatMatchesPrintf, EdgeValue) {
  const auto& [format, edge] = GetParam();
  // Values no clock reaches, NaN among them, are only checked to read as midnight through the key.
  if (!ReferenceDefined(format.format, edge.value)) {
    EXPECT_EQ(ThroughKey(format.format, edge.value), "00:00:00")
        << "no clock reaches it: it reads as midnight";
    return;
  }
  // Both the direct formatter and the key path must give the reference text.
  EXPECT_EQ(FormatNumber(format.format, edge.value), format.reference(edge.value));
  EXPECT_EQ(ThroughKey(format.format, edge.value), format.reference(edge.value));
}

INSTANTIATE_TEST_SUITE_P(Format, FormatMatchesPrintf,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::ValuesIn(kEdgeValues)),
                         [](const ::testing::TestParamInfo<FormatMatchesPrintf::ParamType>& info) {
                           // Test names join the format and the value, e.g. Fixed1_PennyBelowTie.
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Many values of every magnitude, and the ties of one and two decimals.
std::vector<double> SweepValues() {
  std::vector<double> values;
  // A fixed seed gives the same sweep on every run.
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  for (int i = 0; i < 20000; ++i) {
    // Mantissas in [1, 10) times powers of ten from -20 to 20, alternating in sign, cover
    // magnitudes from 1e-20 up to just below 1e21.
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    values.push_back(i % 2 == 0 ? value : -value);
  }
  // Each of the 8001 values of k adds an eighth (ties at two decimals such as 1.125), a hundredth,
  // a twentieth and a half-integer. These are the ties that tell half-away-from-zero apart from
  // other rounding.
  for (int k = -4000; k <= 4000; ++k) {
    values.push_back(k / 8.0);
    values.push_back(k / 100.0);
    values.push_back(k * 0.05);
    values.push_back(k + 0.5);
  }
  return values;
}

class FormatSweep : public ::testing::TestWithParam<FormatUnderTest> {};

TEST_P(FormatSweep, EveryTextMatchesPrintf) {
  const FormatUnderTest& format = GetParam();
  int mismatches = 0;
  for (double value : SweepValues()) {
    if (!ReferenceDefined(format.format, value)) continue;
    const std::string expected = format.reference(value);
    const std::string text = ThroughKey(format.format, value);
    // Only the first ten mismatches are reported, but the count covers every one.
    if (text != expected && ++mismatches <= 10) {
      // Hexfloat prints the exact bits of the failing value.
      ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " (" << value << "): \""
                    << text << "\" instead of \"" << expected << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Format, FormatSweep, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatUnderTest>& info) {
                           return info.param.name;
                         });

// ---- The texts themselves, as the panel shows them ----

struct FormatCase {
  const char* name;
  // std::function lets each row name any of the free formatting functions.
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
                             FormatCase{"ScientificThreeDigitExponent", FormatScientific, 1e100, "1.00E+100"},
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
                             FormatCase{"NumberBelowFixed", NumberText, 2e-6, "2E-06"},
                             // Time of day: seconds not rounded up, wrapping at midnight both ways.
                             FormatCase{"TimeMidnight", TimeOfDayText, 0, "00:00:00"},
                             FormatCase{"TimeNotRoundedUp", TimeOfDayText, 12 * 3600 + 34 * 60 + 56.9,
                                        "12:34:56"},
                             FormatCase{"TimeLastSecond", TimeOfDayText, 86399.99, "23:59:59"},
                             FormatCase{"TimeWrapsAtMidnight", TimeOfDayText, 86400, "00:00:00"},
                             FormatCase{"TimeNextDay", TimeOfDayText, 86400 + 61, "00:01:01"},
                             FormatCase{"TimeBeforeMidnight", TimeOfDayText, -1, "23:59:59"},
                             FormatCase{"TimeBeyondAnyClockIsMidnight", TimeOfDayText, 1e300, "00:00:00"},
                             FormatCase{"TimeOfNaNIsMidnight", TimeOfDayText, kNaN, "00:00:00"}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(Format, TwoDigitNotchesMatchPrintf) {
  // Negative values, one- and two-digit values and the 16-bit limits test both the padding rule
  // and the sign.
  for (int value : {-100, -10, -5, -1, 0, 1, 8, 9, 10, 48, 99, 100, 32767, -32768}) {
    EXPECT_EQ(TwoDigits(value), reference::TwoDigits(value)) << "value " << value;
  }
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(8), "08");
  EXPECT_EQ(TwoDigits(48), "48");
}

// A key stands for every value that shows the same text, so a caption is formatted once for them all.
TEST(Format, ValuesWithTheSameTextShareTheirKey) {
  // 547.01 and 547.99 share the whole part 547, and so one key.
  EXPECT_EQ(FormatKey(NumberFormat::Int, 547.01), FormatKey(NumberFormat::Int, 547.99));
  // 14.04 and 13.96 both round to 14.0.
  EXPECT_EQ(FormatKey(NumberFormat::Fixed1, 14.04), FormatKey(NumberFormat::Fixed1, 13.96));
  // 74.5 and 75.49 both round to 75.
  EXPECT_EQ(FormatKey(NumberFormat::Hashes, 74.5), FormatKey(NumberFormat::Hashes, 75.49));
  // Both fall within the same second, 01:00:00.
  EXPECT_EQ(FormatKey(NumberFormat::TimeOfDay, 3600.2), FormatKey(NumberFormat::TimeOfDay, 3600.9));
  // A day later wraps to the same second, so the key follows the shown text, not the value.
  EXPECT_EQ(FormatKey(NumberFormat::TimeOfDay, 86400 + 3600.5), FormatKey(NumberFormat::TimeOfDay, 3600));
  // 548.0 starts a new whole part and so needs a new key.
  EXPECT_NE(FormatKey(NumberFormat::Int, 547.99), FormatKey(NumberFormat::Int, 548.0));
}

}  // namespace
}  // namespace oxa
