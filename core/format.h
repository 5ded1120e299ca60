// Number and time texts as the panel shows them.
#pragma once

#include <string>

namespace oxa {

// Named format "scientific": two decimals and a signed exponent of at least two digits, "1.00E+06".
std::string FormatScientific(double value);
// Format "####": whole number, rounded half away from zero, with a minus sign when negative; an empty
// text when it rounds to 0.
std::string FormatHashes(double value);
// Format "#0.0" and "#0.00": fixed decimals, at least one integer digit, rounded half away from zero.
std::string FormatFixed1(double value);
std::string FormatFixed2(double value);
// The whole part (rounded down, toward minus infinity) as plain digits: Int(x).
std::string IntText(double value);
// A number in its shortest decimal form, as a caption shows an assigned number: "105", "87.12",
// "1.291829E-18".
std::string NumberText(double value);
// A notch as two digits: "00", "08", "48".
std::string TwoDigits(int value);
// Time of day as "HH:MM:SS" (24-hour clock) from seconds since midnight.
std::string TimeOfDayText(double secondsSinceMidnight);

}  // namespace oxa
