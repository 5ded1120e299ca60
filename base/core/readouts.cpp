/*
 * Fills two panel labels from the simulation state: the selected rod's notch, and a clock that
 * shows the objective clock texts while ObjectiveNumber is nonzero and the scheduler's time of day
 * otherwise. FormatClockFrom splits a count of seconds into hour, minute and second fields and
 * their padded texts, which ShowClock only reads, so it must run first for the objective clock to
 * be current.
 */
#include "core/readouts.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/format.h"

namespace oxa {

namespace {
// A value 0..9 reads " 0d"; a larger one a blank and its digits (the sign position of a positive
// number); hours of ten or more get one blank more.
std::string ClockText(double value, bool hours) {
  const long whole = static_cast<long>(value);
  // For example, 5 gives " 05", minutes 45 give " 45", hours 12 give "  12", and -3 gives " -3".
  std::string text = whole >= 0 && whole <= 9 ? " 0" : (hours && whole >= 10 ? "  " : " ");
  char digits[24];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, whole).ptr);
  return text;
}
}  // namespace

void ShowSelectedRodPosition(Sim& sim) {
  static const ControlId kPosition = ControlHandle("frmPanel.lblPosition");
  const int rod = sim.state.SelectedRod;
  // Rods are numbered 1 to kRodCount, and any other selection blanks the label.
  if (rod < 1 || rod > kRodCount) {
    sim.view.SetCaption(kPosition, "");
    return;
  }
  sim.view.SetCaption(kPosition, TwoDigits(sim.state.RodPosition[rod]));
}

void ShowClock(Sim& sim) {
  static const ControlId kTime = ControlHandle("frmPanel.lblTime");
  const PlantState& s = sim.state;
  if (s.ObjectiveNumber != 0) {
    sim.view.SetCaption(kTime, s.ClockHoursText + ":" + s.ClockMinutesText + ":" + s.ClockSecondsText);
  } else {
    sim.view.SetNumberCaption(kTime, NumberFormat::TimeOfDay, sim.scheduler.GetClock().TimeOfDay());
  }
}

void FormatClockFrom(PlantState& s, double seconds) {
  const double t = std::floor(seconds);
  s.ClockHours = t >= 3600 ? static_cast<int>(std::floor(t / 3600)) : 0;
  // For example, 3725.4 seconds gives t 3725, hours 1, minutes floor(2.08) = 2, and seconds 3725 -
  // 3600 - 120 = 5.
  s.ClockMinutes = static_cast<int>(std::floor(60 * (t / 3600 - s.ClockHours)));
  s.ClockSeconds = static_cast<int>(t - 3600 * s.ClockHours - 60 * s.ClockMinutes);
  // The floating-point minutes step can floor one minute short and leave 60 seconds, so this
  // carries the excess into minutes and then hours.
  if (s.ClockSeconds == 60) {
    s.ClockMinutes = static_cast<int>(s.ClockMinutes) + 1;
    s.ClockSeconds = 0;
    if (s.ClockMinutes == 60) {
      s.ClockHours = static_cast<int>(s.ClockHours) + 1;
      s.ClockMinutes = 0;
    }
  }
  s.ClockHoursText = ClockText(s.ClockHours, true);
  s.ClockMinutesText = ClockText(s.ClockMinutes, false);
  s.ClockSecondsText = ClockText(s.ClockSeconds, false);
}

}  // namespace oxa
