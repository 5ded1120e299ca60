// Int16 and Number: rounding of stored doubles (halves to even), saturation at the 16-bit range, and
// whether a number remembers being whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/numbers.h"

namespace oxa {
namespace {

// One stored double and the int its Int16 must hold.
struct StoreCase {
  const char* name;
  double stored;
  int expected;
};

class Int16StoreTest : public ::testing::TestWithParam<StoreCase> {};

// The constructor, assignment and RoundToInt16 must agree on every case.
TEST_P(Int16StoreTest, DoubleRoundsHalfToEvenAndSaturates) {
  const StoreCase& c = GetParam();
  Int16 constructed(c.stored);
  EXPECT_EQ(static_cast<int>(constructed), c.expected);
  Int16 assigned;
  assigned = c.stored;
  EXPECT_EQ(static_cast<int>(assigned), c.expected);
  EXPECT_EQ(RoundToInt16(c.stored), c.expected);
}

// Infinities saturate to the range ends, and NaN becomes 0. 32767.5 would round to the even 32768
// but is clamped to 32767.
constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Numbers, Int16StoreTest,
    ::testing::Values(StoreCase{"HalfDownToEven", 2.5, 2}, StoreCase{"HalfUpToEven", 3.5, 4},
                      StoreCase{"NegativeHalfToEven", -2.5, -2}, StoreCase{"NegativeHalfUpToEven", -3.5, -4},
                      StoreCase{"HalfToZero", 0.5, 0}, StoreCase{"NegativeHalfToZero", -0.5, 0},
                      StoreCase{"OneAndAHalf", 1.5, 2}, StoreCase{"BelowHalf", 2.4999, 2},
                      StoreCase{"AboveHalf", 2.5001, 3}, StoreCase{"LargestExact", 32767.0, 32767},
                      StoreCase{"JustAboveLargest", 32767.4, 32767},
                      StoreCase{"HalfAboveLargest", 32767.5, 32767}, StoreCase{"FarAbove", 40000.0, 32767},
                      StoreCase{"Huge", 1e300, 32767}, StoreCase{"PlusInfinity", kInf, 32767},
                      StoreCase{"SmallestExact", -32768.0, -32768},
                      StoreCase{"HalfBelowSmallest", -32768.5, -32768}, StoreCase{"FarBelow", -1e9, -32768},
                      StoreCase{"MinusInfinity", -kInf, -32768},
                      StoreCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

TEST(Numbers, IntegerStoresSaturateInsteadOfWrapping) {
  // 40000 is clamped to 32767 rather than wrapping to -25536. 5000000000LL, which is wider than
  // int, is clamped the same way.
  Int16 v = 40000;
  EXPECT_EQ(v, 32767);
  v = -40000;
  EXPECT_EQ(v, -32768);
  v = 5000000000LL;
  EXPECT_EQ(v, 32767);
  v = static_cast<short>(-7);
  EXPECT_EQ(v, -7);
  // Raw() gives the stored short directly.
  EXPECT_EQ(v.Raw(), -7);
}

TEST(Numbers, CounterStopsAtTheEndsOfTheRange) {
  Int16 counter = 32766;
  counter += 1;
  EXPECT_EQ(counter, 32767);
  counter += 1;
  EXPECT_EQ(counter, 32767);
  // counter + 1 is computed as the int 32768, and storing it back is clamped to 32767.
  counter = counter + 1;  // the driver's form: an int sum stored back
  EXPECT_EQ(counter, 32767);
  Int16 low = -32767;
  low -= 5;
  EXPECT_EQ(low, -32768);
}

TEST(Numbers, NumberRemembersAWholeAssignment) {
  // A default Number is whole and zero.
  Number n;
  EXPECT_TRUE(n.IsWhole());
  EXPECT_EQ(n.Value(), 0.0);
  n = 195;
  EXPECT_TRUE(n.IsWhole());
  EXPECT_EQ(n.Value(), 195.0);
  // Number records the type it was assigned from: int 195 and long 10000000 are whole, while
  // double 195.0 is not.
  n = 195.0;  // a computed value stays a double even when integral
  EXPECT_FALSE(n.IsWhole());
  n = 1.291829e-18;
  EXPECT_FALSE(n.IsWhole());
  EXPECT_EQ(static_cast<double>(n), 1.291829e-18);
  n = 10000000L;
  EXPECT_TRUE(n.IsWhole());
  EXPECT_EQ(n.Value(), 1e7);
}

}  // namespace
}  // namespace oxa
