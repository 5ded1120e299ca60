// One top-level window of the program, built from the layout table: a widget per declared control, named
// after it (object name "cmdRodOut", the window "frmPanel"), the decorations, and the window's menu bar.
// It shows what the view state says and reports the user's input; positions and fonts scale together with
// the window, as one design drawn at any size.
#pragma once

#include <QMenuBar>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "core/placement.h"
#include "core/view_state.h"
#include "core/window_layout.h"
#include "ui/widgets.h"

class QAction;
class QMenu;

namespace oxa::ui {

inline ScreenRect ToScreenRect(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}
inline QRect ToQRect(const ScreenRect& r) {
  return {r.left, r.top, r.width, r.height};
}

class MirrorWindow final : public QWidget {
 public:
  MirrorWindow(ControlId window, const ViewState& view, const InputSink& sink);

  ControlId windowId() const { return window_; }
  const Declaration& declaration() const { return *declaration_; }
  QMenuBar* menuBar() const { return menuBar_; }
  QWidget* canvas() const { return canvas_; }

  // Applies a changed control of this window (or the window itself).
  void Apply(ControlId id);
  // Applies every control, as after loading.
  void ApplyAll();
  // Shows the window inside `area` (the screen's free area) as its placement says: maximised, a share of
  // the area, or at the place the view state gives. A place the models give is in twips of the panel's
  // design, so it follows `panel` (when shown) wherever the panel's scaled and centred design lies. The
  // window, frame included, is then moved the least distance that keeps it wholly inside `area`.
  // `managed`: the area is the real screen's, so a maximised window is maximised by the window manager
  // (which keeps its frame inside the area); otherwise it is given the area itself (a screen of a given
  // size: screenshots, tests).
  void ShowOn(const QRect& area, const MirrorWindow* panel, bool managed);
  // The point of the screen at `leftTwips`, `topTwips` of this window's design.
  QPoint DesignToGlobal(double leftTwips, double topTwips) const;
  // The frame the window manager puts around this window: as seen once it has been mapped, an estimate
  // before (nothing for a borderless window).
  QMargins FrameMargins() const;
  // Widget pixels per design pixel at the window's present size.
  double scale() const { return scale_; }
  // The widget of a control of this window, or nullptr.
  QWidget* widgetOf(ControlId id) const;
  QAction* actionOf(ControlId id) const;
  // Called when the design's scale or place on the screen changes (the window was resized or moved; a
  // window manager may say where it put a window only after it is shown).
  std::function<void()> onRelayout;
  // Places a widget of the GUI's own (not a control) on the canvas at `designRect` (design pixels).
  void AddOverlay(QWidget* widget, const QRectF& designRect);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void Relayout();
  void PlaceControl(ControlId id);
  void ApplyMenu(ControlId id);

  ControlId window_;
  const Declaration* declaration_ = nullptr;
  const ViewState& view_;
  const InputSink& sink_;
  QMenuBar* menuBar_ = nullptr;
  QWidget* canvas_ = nullptr;
  double scale_ = 1;
  QPointF offset_;              // of the design area inside the canvas, in widget pixels
  bool maximisedOnce_ = false;  // a maximised window has been handed to the window manager
  std::map<ControlId, ControlWidget*> controls_;
  std::map<ControlId, Control>
      shown_;  // what each widget shows now, so that a write of the same look is free
  std::map<ControlId, QAction*> actions_;
  std::map<ControlId, QMenu*> menus_;
  std::vector<StaticWidget*> statics_;
  std::vector<std::pair<QWidget*, QRectF>> overlays_;
};

}  // namespace oxa::ui
