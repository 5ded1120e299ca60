// Where a window goes on the screen: inside the free area of the screen, and clear of what the trainee must
// see. Pure geometry in screen pixels, shared by the desktop program and its tests.
#pragma once

#include <vector>

namespace oxa {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int right() const { return left + width; }  // one past the last column
  int bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool Intersects(const ScreenRect& other) const {
    return !empty() && !other.empty() && left < other.right() && other.left < right() &&
           top < other.bottom() && other.top < bottom();
  }
  bool Contains(const ScreenRect& other) const {
    return other.left >= left && other.top >= top && other.right() <= right() && other.bottom() <= bottom();
  }
  bool operator==(const ScreenRect&) const = default;
};

// Moves `window` the least distance that puts it wholly inside `area`; a window larger than the area is
// aligned with its top left corner (so that its title bar stays reachable).
ScreenRect KeepInside(const ScreenRect& window, const ScreenRect& area);

// A place for `window` (its size kept) inside `area` that covers none of `keepClear`, as near as possible to
// where it asks to be: the place asked for when it is clear, else the nearest clear place beside one of the
// rectangles or at a corner of the area, else the place that covers the least of them.
ScreenRect PlaceClear(const ScreenRect& window, const ScreenRect& area,
                      const std::vector<ScreenRect>& keepClear);

}  // namespace oxa
