// Number and time texts as the panel shows them.
//
// Each format is a pure function of a key: the number that decides the text (the whole part for Int, the
// value rounded to one decimal for "#0.0", the value itself for "scientific"). Equal keys give equal
// texts, so a caption that shows a number formats again only when its key changes
// (ViewState::SetNumberCaption). Texts are written with std::to_chars into a caller's buffer; they are
// byte for byte the texts of C's printf conversions named below, in the "C" locale.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace oxa {

enum class NumberFormat : std::uint8_t {
  // "scientific": two decimals and a signed exponent of at least two digits, "1.00E+06" (printf "%.2E").
  Scientific,
  // "####": whole number, rounded half away from zero, with a minus sign when negative; an empty text
  // when it rounds to 0.
  Hashes,
  // "#0.0" and "#0.00": fixed decimals, at least one integer digit, rounded half away from zero; never a
  // negative zero.
  Fixed1,
  Fixed2,
  // The whole part (rounded down, toward minus infinity) as plain digits: Int(x).
  Int,
  // A number in its shortest decimal form, as a caption shows an assigned number: "105", "87.12",
  // "1.291829E-18". Up to 15 significant digits; exponent form below 1e-5 and from 1e15.
  Number,
  // Time of day as "HH:MM:SS" (24-hour clock) from seconds since midnight; the seconds are not rounded up
  // and the clock wraps at midnight in both directions.
  TimeOfDay,
};

// Room for the longest text of any format: a double in fixed notation has up to 309 integer digits.
using TextBuffer = std::array<char, 352>;

namespace format_detail {
// Rounds half away from zero at 1 / scale (scale 1, 10 or 100); removes a negative zero.
inline double RoundAway(double value, double scale) {
  const double rounded = std::round(value * scale) / scale;
  return rounded == 0.0 ? 0.0 : rounded;
}
}  // namespace format_detail

// The number that decides the text of `value` in `format`. Inline: the tick path calls it for every
// indicator, with a format known where it is called.
inline double FormatKey(NumberFormat format, double value) {
  using format_detail::RoundAway;
  switch (format) {
    case NumberFormat::Scientific:
    case NumberFormat::Number:
      return value;
    case NumberFormat::Hashes:
      return std::isfinite(value) ? RoundAway(value, 1) : value;
    case NumberFormat::Fixed1:
      return RoundAway(value, 10);
    case NumberFormat::Fixed2:
      return RoundAway(value, 100);
    case NumberFormat::Int: {
      if (!std::isfinite(value)) return value;
      const double whole = std::floor(value);
      return whole == 0.0 ? 0.0 : whole;
    }
    case NumberFormat::TimeOfDay: {
      // Whole seconds since midnight, 0 .. 86399; a value beyond any clock reads as midnight.
      constexpr long long kSecondsPerDay = 86400;
      const double whole = std::floor(value);
      if (!(std::fabs(whole) < 9.0e18)) return 0.0;
      long long seconds = static_cast<long long>(whole) % kSecondsPerDay;
      if (seconds < 0) seconds += kSecondsPerDay;
      return static_cast<double>(seconds);
    }
  }
  return value;
}
// The text of a key (a value returned by FormatKey for the same format), written into `buffer` or, for
// constant texts such as "inf", pointing to static storage.
std::string_view FormatText(NumberFormat format, double key, TextBuffer& buffer);
// The text of `value` in `format`.
std::string FormatNumber(NumberFormat format, double value);

inline std::string FormatScientific(double value) {
  return FormatNumber(NumberFormat::Scientific, value);
}
inline std::string FormatHashes(double value) {
  return FormatNumber(NumberFormat::Hashes, value);
}
inline std::string FormatFixed1(double value) {
  return FormatNumber(NumberFormat::Fixed1, value);
}
inline std::string FormatFixed2(double value) {
  return FormatNumber(NumberFormat::Fixed2, value);
}
inline std::string IntText(double value) {
  return FormatNumber(NumberFormat::Int, value);
}
inline std::string NumberText(double value) {
  return FormatNumber(NumberFormat::Number, value);
}
inline std::string TimeOfDayText(double secondsSinceMidnight) {
  return FormatNumber(NumberFormat::TimeOfDay, secondsSinceMidnight);
}

// A notch as two digits: "00", "08", "48"; a negative value as plain digits with its sign.
std::string TwoDigits(int value);

}  // namespace oxa
