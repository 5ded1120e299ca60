#include "core/placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace oxa {

namespace {

std::int64_t CoveredArea(const ScreenRect& window, const std::vector<ScreenRect>& keepClear) {
  std::int64_t area = 0;
  for (const ScreenRect& r : keepClear) {
    const int w = std::min(window.right(), r.right()) - std::max(window.left, r.left);
    const int h = std::min(window.bottom(), r.bottom()) - std::max(window.top, r.top);
    if (w > 0 && h > 0) area += static_cast<std::int64_t>(w) * h;
  }
  return area;
}

std::int64_t SquaredDistance(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t dx = a.left - b.left;
  const std::int64_t dy = a.top - b.top;
  return dx * dx + dy * dy;
}

}  // namespace

ScreenRect KeepInside(const ScreenRect& window, const ScreenRect& area) {
  ScreenRect placed = window;
  placed.left = std::max(area.left, std::min(window.left, area.right() - window.width));
  placed.top = std::max(area.top, std::min(window.top, area.bottom() - window.height));
  return placed;
}

ScreenRect PlaceClear(const ScreenRect& window, const ScreenRect& area,
                      const std::vector<ScreenRect>& keepClear) {
  const ScreenRect asked = KeepInside(window, area);
  if (CoveredArea(asked, keepClear) == 0) return asked;
  // Candidates: beside each rectangle (left, right, above, below, keeping the other coordinate asked for),
  // and the four corners of the area; each moved inside the area.
  std::vector<ScreenRect> candidates;
  const auto add = [&](int left, int top) {
    ScreenRect c = window;
    c.left = left;
    c.top = top;
    candidates.push_back(KeepInside(c, area));
  };
  for (const ScreenRect& r : keepClear) {
    add(r.left - window.width, asked.top);
    add(r.right(), asked.top);
    add(asked.left, r.top - window.height);
    add(asked.left, r.bottom());
    // Beside it and level with it, for when the asked row or column is blocked elsewhere.
    add(r.left - window.width, r.top);
    add(r.right(), r.top);
    add(r.left, r.top - window.height);
    add(r.left, r.bottom());
  }
  add(area.left, area.top);
  add(area.right() - window.width, area.top);
  add(area.left, area.bottom() - window.height);
  add(area.right() - window.width, area.bottom() - window.height);
  // The clear candidate nearest to the place asked for; failing that, the one that covers the least.
  ScreenRect best = asked;
  std::int64_t bestCovered = CoveredArea(asked, keepClear);
  std::int64_t bestDistance = 0;
  for (const ScreenRect& c : candidates) {
    const std::int64_t covered = CoveredArea(c, keepClear);
    const std::int64_t distance = SquaredDistance(c, asked);
    if (covered < bestCovered || (covered == bestCovered && distance < bestDistance)) {
      best = c;
      bestCovered = covered;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace oxa
