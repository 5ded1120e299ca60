#include "ui/viewer_placement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>

namespace oxa::ui {

namespace {

// The position in [low, high - length] nearest to `position`; `low` when the range is too short.
int ClampSpan(int position, int length, int low, int high) {
  return std::max(low, std::min(position, high - length));
}

// `window` moved the least distance into `area` (x + width <= area's x + width and alike), its size kept.
QRect MoveInto(const QRect& window, const QRect& area) {
  return QRect(ClampSpan(window.x(), window.width(), area.x(), area.x() + area.width()),
               ClampSpan(window.y(), window.height(), area.y(), area.y() + area.height()), window.width(),
               window.height());
}

}  // namespace

QRect PrimaryScreenArea() {
  const QScreen* primary = QGuiApplication::primaryScreen();
  return primary != nullptr ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect ClientArea(const QRect& screen) {
  return screen.marginsRemoved(kFrameAllowance);
}

QRect PredictedFrame(const QRect& window) {
  return window.marginsAdded(kFrameAllowance);
}

QRect FitOnScreen(const QRect& window, const QRect& screen) {
  const QRect area = ClientArea(screen);
  const QSize size = window.size().boundedTo(area.size()).expandedTo(QSize(1, 1));
  return MoveInto(QRect(window.topLeft(), size), area);
}

QRect PlaceClearOf(const QRect& window, const QRect& screen, const QRect& keepClear) {
  const QRect placed = FitOnScreen(window, screen);
  if (keepClear.isEmpty()) return placed;
  // The client area must keep out of `keepClear` grown by the frame that will surround the client area:
  // the frame's right border and bottom border on the left and top, its left border and title bar on the
  // right and bottom.
  const QRect blocked = keepClear.marginsAdded(QMargins(kFrameAllowance.right(), kFrameAllowance.bottom(),
                                                        kFrameAllowance.left(), kFrameAllowance.top()));
  if (!placed.intersects(blocked)) return placed;

  // The four sides of the blocked rectangle, each as the client area left free there.
  const QRect area = ClientArea(screen);
  const int areaRight = area.x() + area.width();    // one past the last column
  const int areaBottom = area.y() + area.height();  // one past the last row
  const int blockedRight = blocked.x() + blocked.width();
  const int blockedBottom = blocked.y() + blocked.height();
  const std::array<QRect, 4> sides = {
      QRect(area.x(), area.y(), blocked.x() - area.x(), area.height()),          // left
      QRect(blockedRight, area.y(), areaRight - blockedRight, area.height()),    // right
      QRect(area.x(), area.y(), area.width(), blocked.y() - area.y()),           // above
      QRect(area.x(), blockedBottom, area.width(), areaBottom - blockedBottom),  // below
  };

  // The side where the window keeps the most of its area; a side narrower or lower than the smallest
  // size only when no side has room for it.
  const auto keptArea = [&](const QRect& side) {
    const QSize size = placed.size().boundedTo(side.size());
    return side.isEmpty() ? -1LL : static_cast<long long>(size.width()) * size.height();
  };
  const auto roomy = [](const QRect& side) {
    return side.width() >= kMinViewerSize.width() && side.height() >= kMinViewerSize.height();
  };
  const QRect* best = nullptr;
  for (const QRect& side : sides) {
    if (best == nullptr || (roomy(side) && !roomy(*best)) ||
        (roomy(side) == roomy(*best) && keptArea(side) > keptArea(*best)))
      best = &side;
  }
  const QSize size = placed.size().boundedTo(best->size()).expandedTo(kMinViewerSize);
  return FitOnScreen(MoveInto(QRect(placed.topLeft(), size), *best), screen);
}

}  // namespace oxa::ui
