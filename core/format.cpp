/*
 * Turns numbers and seconds of the day into the panel's texts. Each value goes through snprintf
 * into a 64-byte buffer; the fixed and whole-number formats round half away from zero first, so
 * 2.5 shows as "3". A negative zero is turned into a plain zero so that it never prints as "-0".
 */
#include "core/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace oxa {

namespace {
std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// Rounds half away from zero at `decimals` places; removes a negative zero.
double RoundAway(double value, int decimals) {
  // Example: RoundAway(-0.04, 1) gives round(-0.4) / 10 = -0.0, which compares equal to 0.0, so
  // 0.0 is returned and FormatFixed1 prints "0.0" rather than "-0.0".
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  return rounded == 0.0 ? 0.0 : rounded;
}
}  // namespace

std::string FormatScientific(double value) {
  if (!std::isfinite(value)) return Printf("%.2E", value);
  return Printf("%.2E", value);
}

std::string FormatHashes(double value) {
  // NaN gives an empty text, and infinities give "inf" or "-inf". For finite values, 0.4 rounds to
  // 0 and gives "", while -0.5 rounds to -1 and gives "-1".
  if (!std::isfinite(value)) return std::isnan(value) ? "" : (value > 0 ? "inf" : "-inf");
  const double rounded = RoundAway(value, 0);
  if (rounded == 0.0) return "";
  return Printf("%.0f", rounded);
}

std::string FormatFixed1(double value) {
  return Printf("%.1f", RoundAway(value, 1));
}
std::string FormatFixed2(double value) {
  return Printf("%.2f", RoundAway(value, 2));
}

std::string IntText(double value) {
  if (!std::isfinite(value)) return Printf("%g", value);
  const double whole = std::floor(value);
  // floor turns -2.5 into -3. Only an input of -0.0 floors to -0.0, and the check prints that as
  // "0".
  return Printf("%.0f", whole == 0.0 ? 0.0 : whole);
}

std::string NumberText(double value) {
  if (!std::isfinite(value)) return Printf("%g", value);
  if (value == 0.0) return "0";
  // Whole numbers below 1e15 print with no decimals: 105.0 gives "105".
  if (value == std::floor(value) && std::fabs(value) < 1e15) return Printf("%.0f", value);
  // Up to 15 significant digits; exponent form below 1e-5 or from 1e15, as "1.291829E-18".
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e-5 && magnitude < 1e15) {
    std::string text = Printf("%.15g", value);
    const auto e = text.find('e');
    if (e == std::string::npos) return text;
    // %g writes 1e-5 .. 1e-4 as "5e-05": the same 15 significant digits in fixed notation instead.
    const int decimals = 14 - std::atoi(text.c_str() + e + 1);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }
  // Example: 1.291829e-18 becomes "1.29182900000000E-18", which trims to "1.291829E-18". 1e20
  // trims to "1" and gives "1E+20".
  std::string text = Printf("%.14E", value);  // d.ddddddddddddddE+xx
  const auto e = text.find('E');
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e);  // E+xx or E-xx
  while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
  if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
  return mantissa + exponent;
}

std::string TwoDigits(int value) {
  char buffer[16];
  // Negative values are printed unpadded: 8 gives "08", -3 gives "-3".
  std::snprintf(buffer, sizeof buffer, value >= 0 ? "%02d" : "%d", value);
  return buffer;
}

std::string TimeOfDayText(double secondsSinceMidnight) {
  long total = static_cast<long>(std::floor(secondsSinceMidnight));
  // The remainder keeps the sign in C++, so negative times are wrapped forward. -0.5 floors to -1
  // and becomes 86399, "23:59:59". 90000 becomes 3600, "01:00:00".
  total %= 86400;
  if (total < 0) total += 86400;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
  return buffer;
}

}  // namespace oxa
