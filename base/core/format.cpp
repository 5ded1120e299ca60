#include "core/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace oxa {

namespace {

// Whole numbers below this magnitude convert to a 64-bit integer exactly.
constexpr double kInt64Limit = 9.0e18;

// Infinities and NaNs as printf writes them: "inf", "-inf", "nan", "-nan", or in capitals for %E.
std::string_view NonFinite(double value, bool capitals) {
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    if (capitals) return negative ? "-NAN" : "NAN";
    return negative ? "-nan" : "nan";
  }
  if (capitals) return negative ? "-INF" : "INF";
  return negative ? "-inf" : "inf";
}

char Digit(unsigned value) {
  return static_cast<char>('0' + value);
}

// Writes characters into a TextBuffer and hands out the text written.
class Writer {
 public:
  explicit Writer(TextBuffer& buffer)
      : first_(buffer.data()), end_(buffer.data()), last_(first_ + buffer.size()) {}

  // A whole number (an integral double, not a negative zero) as plain digits, as "%.0f" writes it.
  void Whole(double whole) {
    if (std::fabs(whole) < kInt64Limit) {
      end_ = std::to_chars(end_, last_, static_cast<long long>(whole)).ptr;
    } else {
      end_ = std::to_chars(end_, last_, whole, std::chars_format::fixed, 0).ptr;
    }
  }
  // "%.<decimals>f"; a negative count of decimals means six, as in printf.
  void Fixed(double value, int decimals) {
    end_ = std::to_chars(end_, last_, value, std::chars_format::fixed, decimals < 0 ? 6 : decimals).ptr;
  }
  // "%.<decimals>e".
  void Scientific(double value, int decimals) {
    end_ = std::to_chars(end_, last_, value, std::chars_format::scientific, decimals).ptr;
  }
  // "%.<digits>g".
  void General(double value, int digits) {
    end_ = std::to_chars(end_, last_, value, std::chars_format::general, digits).ptr;
  }

  // Position of the exponent mark 'e', or nullptr.
  char* Exponent() const {
    char* e = std::find(first_, end_, 'e');
    return e == end_ ? nullptr : e;
  }
  // Drops trailing zeros of the decimals ending at `end`, and the point if nothing is left after it.
  static char* TrimDecimals(char* first, char* end) {
    while (end > first && end[-1] == '0') --end;
    if (end > first && end[-1] == '.') --end;
    return end;
  }
  void TrimDecimals() { end_ = TrimDecimals(first_, end_); }
  // Drops the trailing zeros of the mantissa and writes the exponent as "E+xx".
  void TrimMantissa() {
    char* e = Exponent();
    char* mantissaEnd = TrimDecimals(first_, e);
    const std::size_t exponentLength = static_cast<std::size_t>(end_ - (e + 1));
    std::memmove(mantissaEnd + 1, e + 1, exponentLength);
    *mantissaEnd = 'E';
    end_ = mantissaEnd + 1 + exponentLength;
  }
  void Clear() { end_ = first_; }

  std::string_view Text() const { return {first_, static_cast<std::size_t>(end_ - first_)}; }

 private:
  char* first_;
  char* end_;
  char* last_;
};

// The shortest decimal form: whole numbers as digits, others with up to 15 significant digits in fixed
// notation from 1e-5 to below 1e15, in exponent form outside.
std::string_view NumberFormText(double value, TextBuffer& buffer) {
  if (!std::isfinite(value)) return NonFinite(value, false);
  if (value == 0.0) return "0";
  Writer out(buffer);
  const double magnitude = std::fabs(value);
  if (value == std::floor(value) && magnitude < 1e15) {
    out.Whole(value);
    return out.Text();
  }
  if (magnitude >= 1e-5 && magnitude < 1e15) {
    out.General(value, 15);
    const char* e = out.Exponent();
    if (e == nullptr) return out.Text();
    // 15 significant digits give an exponent here for 1e-5 .. 1e-4 (and for a value that rounds up to
    // 1e15): the same digits in fixed notation instead.
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), out.Text().data() + out.Text().size(), exponent);
    out.Clear();
    out.Fixed(value, 14 - exponent);
    out.TrimDecimals();
    return out.Text();
  }
  out.Scientific(value, 14);  // d.ddddddddddddddE+xx
  out.TrimMantissa();
  return out.Text();
}

}  // namespace

std::string_view FormatText(NumberFormat format, double key, TextBuffer& buffer) {
  Writer out(buffer);
  switch (format) {
    case NumberFormat::Scientific: {
      if (!std::isfinite(key)) return NonFinite(key, true);
      out.Scientific(key, 2);
      *out.Exponent() = 'E';
      return out.Text();
    }
    case NumberFormat::Hashes:
      if (std::isnan(key) || key == 0.0) return "";
      if (std::isinf(key)) return NonFinite(key, false);
      out.Whole(key);
      return out.Text();
    case NumberFormat::Fixed1:
    case NumberFormat::Fixed2:
      if (!std::isfinite(key)) return NonFinite(key, false);
      out.Fixed(key, format == NumberFormat::Fixed1 ? 1 : 2);
      return out.Text();
    case NumberFormat::Int:
      if (!std::isfinite(key)) return NonFinite(key, false);
      out.Whole(key);
      return out.Text();
    case NumberFormat::Number:
      return NumberFormText(key, buffer);
    case NumberFormat::TimeOfDay: {
      const auto seconds = static_cast<unsigned>(key);  // 0 .. 86399
      const unsigned hours = seconds / 3600;
      const unsigned minutes = seconds / 60 % 60;
      const unsigned secs = seconds % 60;
      const char text[8] = {Digit(hours / 10),   Digit(hours % 10),   ':',
                            Digit(minutes / 10), Digit(minutes % 10), ':',
                            Digit(secs / 10),    Digit(secs % 10)};
      std::copy(std::begin(text), std::end(text), buffer.begin());
      return {buffer.data(), sizeof text};
    }
  }
  return {};
}

std::string FormatNumber(NumberFormat format, double value) {
  TextBuffer buffer;
  return std::string(FormatText(format, FormatKey(format, value), buffer));
}

std::string TwoDigits(int value) {
  char buffer[16];
  char* end = buffer;
  if (value >= 0 && value < 10) *end++ = '0';
  end = std::to_chars(end, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace oxa
