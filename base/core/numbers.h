// Numeric value types of the plant state record.
//
// Int16: a 16-bit signed integer. Storing a double rounds to the nearest integer, halves to even
// (2.5 -> 2, 3.5 -> 4). A value outside -32768..32767 saturates at the nearest end instead of being
// undefined or wrapping, so a counter such as TickCount stops at 32767 and every comparison against it
// stays meaningful. NaN stores as 0.
//
// Number: a numeric value that remembers whether it was last assigned a whole number (an integer
// expression) or a double (a computed value). Arithmetic reads it as a double. A snapshot writes a whole
// number as a 16-bit or 32-bit integer and anything else as a double.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace oxa {

// Rounds to the nearest integer, halves to even, saturating at the 16-bit range; NaN gives 0.
inline int16_t RoundToInt16(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 32767.0) return 32767;
  if (value <= -32768.0) return -32768;
  return static_cast<int16_t>(std::nearbyint(value));  // default FE_TONEAREST: halves to even
}

inline int16_t SaturateToInt16(long long value) {
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int16_t>(value);
}

class Int16 {
 public:
  constexpr Int16() = default;
  Int16(int value) : value_(SaturateToInt16(value)) {}  // NOLINT: implicit like the original type
  Int16(double value) : value_(RoundToInt16(value)) {}  // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, int>) Int16(T value)
      : value_(SaturateToInt16(static_cast<long long>(value))) {}  // NOLINT

  Int16& operator=(int value) {
    value_ = SaturateToInt16(value);
    return *this;
  }
  Int16& operator=(double value) {
    value_ = RoundToInt16(value);
    return *this;
  }
  template <std::integral T>
  requires(!std::same_as<T, int>) Int16& operator=(T value) {
    value_ = SaturateToInt16(static_cast<long long>(value));
    return *this;
  }
  Int16& operator+=(int delta) { return *this = static_cast<int>(value_) + delta; }
  Int16& operator-=(int delta) { return *this = static_cast<int>(value_) - delta; }

  constexpr operator int() const { return value_; }  // NOLINT
  constexpr int16_t Raw() const { return value_; }

 private:
  int16_t value_ = 0;
};

class Number {
 public:
  constexpr Number() = default;
  Number(int value) : value_(value), whole_(true) {}      // NOLINT
  Number(double value) : value_(value), whole_(false) {}  // NOLINT
  template <std::integral T>
  requires(!std::same_as<T, int>) Number(T value)
      : value_(static_cast<double>(value)), whole_(true) {}  // NOLINT

  Number& operator=(int value) { return *this = Number(value); }
  Number& operator=(double value) { return *this = Number(value); }
  template <std::integral T>
  requires(!std::same_as<T, int>) Number& operator=(T value) { return *this = Number(value); }

  constexpr operator double() const { return value_; }  // NOLINT
  constexpr double Value() const { return value_; }
  // True when the value came from an integer expression and is integral.
  constexpr bool IsWhole() const { return whole_; }

 private:
  double value_ = 0.0;
  bool whole_ = true;
};

}  // namespace oxa
