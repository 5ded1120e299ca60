#include "ui/mirror_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMoveEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "core/actions.h"
#include "core/placement.h"

namespace oxa::ui {

namespace {

constexpr double kTwipsPerPixel = 15;
// The screen that the models' window positions refer to, in twips: 1024 x 768 pixels.
constexpr double kNominalScreenWidthTwips = 1024 * kTwipsPerPixel;
constexpr double kNominalScreenHeightTwips = 768 * kTwipsPerPixel;

const Declaration* DeclarationOf(std::string_view name) {
  for (const Declaration& d : Declarations()) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

QString ShortName(std::string_view qualified) {
  const auto dot = qualified.find('.');
  const std::string_view shortName = dot == std::string_view::npos ? qualified : qualified.substr(dot + 1);
  return QString::fromUtf8(shortName.data(), static_cast<qsizetype>(shortName.size()));
}

bool HasMenuChildren(ControlId menu, std::string_view window) {
  const std::string_view name = ControlName(menu);
  for (ControlId id : DeclaredControlsOf(window)) {
    if (LayoutOf(id).kind == ControlKind::Menu && LayoutOf(id).parent == name) return true;
  }
  return false;
}

}  // namespace

MirrorWindow::MirrorWindow(ControlId window, const ViewState& view, const InputSink& sink)
    : QWidget(nullptr), window_(window), view_(view), sink_(sink) {
  declaration_ = DeclarationOf(ControlName(window));
  setObjectName(ShortName(ControlName(window)));
  Qt::WindowFlags flags = Qt::Window;
  if (declaration_->toolWindow) {
    // Small windows have no close command in their title bar. They stay above the window they are shown
    // over (the controller makes it their transient parent), not above other programs' windows.
    flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  }
  if (declaration_->frameless) flags |= Qt::FramelessWindowHint;
  if (declaration_->backdrop) {
    // A backdrop hides the desktop behind the program's windows: it lies below all of them and takes no
    // input and no focus.
    flags |= Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnBottomHint;
    setEnabled(false);
  }
  setWindowFlags(flags);
  // A modal window holds every other window of the program until it closes, as the core holds their input.
  if (declaration_->modal) setWindowModality(Qt::ApplicationModal);
  Build();
  ApplyAll();
}

void MirrorWindow::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const std::string_view windowName = ControlName(window_);
  // The menu bar, when the window declares menus.
  for (ControlId id : DeclaredControlsOf(windowName)) {
    const ControlLayout& l = LayoutOf(id);
    if (l.kind != ControlKind::Menu) continue;
    if (menuBar_ == nullptr) {
      menuBar_ = new QMenuBar(this);
      layout->setMenuBar(menuBar_);
    }
    const QString name = ShortName(ControlName(id));
    QMenu* parentMenu = nullptr;
    if (!l.parent.empty()) {
      const auto it = menus_.find(ControlHandle(l.parent));
      if (it != menus_.end()) parentMenu = it->second;
    }
    if (HasMenuChildren(id, windowName)) {
      QMenu* menu = parentMenu != nullptr ? parentMenu->addMenu(QString()) : menuBar_->addMenu(QString());
      menu->setObjectName(name);
      menu->menuAction()->setObjectName(name);
      menus_[id] = menu;
      actions_[id] = menu->menuAction();
      continue;
    }
    QAction* action =
        parentMenu != nullptr ? parentMenu->addAction(QString()) : menuBar_->addAction(QString());
    action->setObjectName(name);
    actions_[id] = action;
    connect(action, &QAction::triggered, this, [this, id] {
      if (sink_) sink_(id, {InputEvent::Kind::Click, MouseButton::Left, {}});
    });
  }
  canvas_ = new QWidget(this);
  canvas_->setAutoFillBackground(true);
  canvas_->installEventFilter(this);
  layout->addWidget(canvas_);

  // One widget per control, inside its frame.
  for (ControlId id : DeclaredControlsOf(windowName)) {
    const ControlLayout& l = LayoutOf(id);
    QWidget* parent = canvas_;
    if (!l.parent.empty()) {
      const auto it = controls_.find(ControlHandle(l.parent));
      if (it != controls_.end()) parent = it->second->widget();
    }
    ControlWidget* widget = nullptr;
    switch (l.kind) {
      case ControlKind::Frame:
        widget = new FrameWidget(id, sink_, parent);
        break;
      case ControlKind::Indicator:
        widget = new IndicatorWidget(id, sink_, parent);
        break;
      case ControlKind::Label:
        // A report that is printed in columns needs a fixed-pitch font.
        widget = new LabelWidget(id, sink_, parent, ControlName(id) == "frmRodPattern.Printout");
        break;
      case ControlKind::Button:
        widget = new ButtonWidget(id, sink_, parent);
        break;
      case ControlKind::Shape:
        widget = new ShapeWidget(id, sink_, parent);
        break;
      case ControlKind::List:
        widget = new ListWidget(id, sink_, parent);
        break;
      case ControlKind::TextBox:
        if (l.multiLine) {
          widget = new TextAreaWidget(id, sink_, parent);
        } else {
          widget = new TextBoxWidget(id, sink_, parent);
        }
        break;
      case ControlKind::CheckBox:
        widget = new CheckBoxWidget(id, sink_, parent);
        break;
      case ControlKind::OptionButton:
        widget = new CheckBoxWidget(id, sink_, parent, true);
        break;
      case ControlKind::Image:
        widget = new ImageWidget(id, sink_, parent);
        break;
      case ControlKind::RichText:
        widget = new RichTextWidget(id, sink_, parent);
        break;
      case ControlKind::Window:
      case ControlKind::Menu:
        break;
    }
    if (widget == nullptr) continue;
    widget->widget()->setObjectName(ShortName(ControlName(id)));
    controls_[id] = widget;
  }
  // The decorations, under the frame they belong to; shapes drawn over them stay on top.
  for (const StaticItem& item : StaticItems()) {
    if (item.window != windowName) continue;
    QWidget* parent = canvas_;
    if (!item.parent.empty()) {
      const auto it = controls_.find(ControlHandle(item.parent));
      if (it != controls_.end()) parent = it->second->widget();
    }
    auto* decoration = new StaticWidget(item, view_, parent);
    decoration->lower();
    statics_.push_back(decoration);
  }
}

QWidget* MirrorWindow::widgetOf(ControlId id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second->widget();
}

QAction* MirrorWindow::actionOf(ControlId id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void MirrorWindow::ApplyMenu(ControlId id) {
  QAction* action = actionOf(id);
  if (action == nullptr) return;
  const Control& c = view_.Get(id);
  action->setText(QString::fromStdString(c.caption));
  action->setVisible(c.visible);
  action->setEnabled(c.enabled);
}

void MirrorWindow::Apply(ControlId id) {
  if (id == window_) {
    const Control& w = view_.Get(id);
    setWindowTitle(QString::fromStdString(w.caption));
    QPalette palette = canvas_->palette();
    palette.setColor(QPalette::Window, ToQColor(w.backColor));
    canvas_->setPalette(palette);
    return;
  }
  if (actions_.count(id) != 0) {
    ApplyMenu(id);
    return;
  }
  const auto it = controls_.find(id);
  if (it == controls_.end()) return;
  const Control& c = view_.Get(id);
  Control& shown = shown_[id];
  if (shown == c && it->second->widget()->isVisible() == c.visible) return;
  const bool moved =
      shown.left != c.left || shown.top != c.top || shown.width != c.width || shown.height != c.height;
  shown = c;
  it->second->Apply(c);
  if (moved) PlaceControl(id);
  it->second->widget()->setVisible(c.visible);
  // The synchroscope dial follows its indicator.
  for (StaticWidget* decoration : statics_) {
    if (decoration->item().kind == StaticKind::Synchroscope && decoration->followed() == id)
      decoration->update();
  }
}

void MirrorWindow::ApplyAll() {
  Relayout();
  Apply(window_);
  for (const auto& [id, action] : actions_) ApplyMenu(id);
  for (const auto& [id, widget] : controls_) Apply(id);
}

void MirrorWindow::PlaceControl(ControlId id) {
  const auto it = controls_.find(id);
  if (it == controls_.end()) return;
  const Control& c = view_.Get(id);
  QWidget* widget = it->second->widget();
  const bool onCanvas = widget->parentWidget() == canvas_;
  const double x = c.left / kTwipsPerPixel * scale_ + (onCanvas ? offset_.x() : 0);
  const double y = c.top / kTwipsPerPixel * scale_ + (onCanvas ? offset_.y() : 0);
  const double right = (c.left + c.width) / kTwipsPerPixel * scale_ + (onCanvas ? offset_.x() : 0);
  const double bottom = (c.top + c.height) / kTwipsPerPixel * scale_ + (onCanvas ? offset_.y() : 0);
  widget->setGeometry(
      QRect(QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))),
            QPoint(static_cast<int>(std::lround(right)) - 1, static_cast<int>(std::lround(bottom)) - 1)));
}

// One scale for both directions keeps the design's proportions; the design area is centred.
void MirrorWindow::Relayout() {
  const double designWidth = declaration_->width / kTwipsPerPixel;
  const double designHeight = declaration_->height / kTwipsPerPixel;
  const QSize size = canvas_->size();
  if (designWidth <= 0 || designHeight <= 0 || size.isEmpty()) return;
  const double oldScale = scale_;
  const QPointF oldOffset = offset_;
  scale_ = std::min(size.width() / designWidth, size.height() / designHeight);
  // Centred across; the panel's design starts right under its menu bar, so that no empty band separates
  // them (what is left of the height lies below it).
  const bool topAligned = declaration_->placement == WindowPlacement::Maximised && !declaration_->backdrop;
  offset_ = QPointF((size.width() - designWidth * scale_) / 2,
                    topAligned ? 0.0 : (size.height() - designHeight * scale_) / 2);
  for (const auto& [id, widget] : controls_) {
    widget->SetScale(scale_);
    widget->Apply(view_.Get(id));
    PlaceControl(id);
  }
  for (StaticWidget* decoration : statics_) {
    const StaticItem& item = decoration->item();
    const bool onCanvas = decoration->parentWidget() == canvas_;
    const double x = item.left / kTwipsPerPixel * scale_ + (onCanvas ? offset_.x() : 0);
    const double y = item.top / kTwipsPerPixel * scale_ + (onCanvas ? offset_.y() : 0);
    decoration->setGeometry(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                            static_cast<int>(std::lround(item.width / kTwipsPerPixel * scale_)),
                            static_cast<int>(std::lround(item.height / kTwipsPerPixel * scale_)));
    decoration->SetScale(scale_);
    decoration->update();
  }
  for (const auto& [widget, rect] : overlays_) {
    widget->setGeometry(QRectF(rect.x() * scale_ + offset_.x(), rect.y() * scale_ + offset_.y(),
                               rect.width() * scale_, rect.height() * scale_)
                            .toRect());
    widget->setFont(DesignFont(7.5, scale_));
  }
  if (onRelayout && (scale_ != oldScale || offset_ != oldOffset)) onRelayout();
}

void MirrorWindow::AddOverlay(QWidget* widget, const QRectF& designRect) {
  widget->setParent(canvas_);
  overlays_.emplace_back(widget, designRect);
  Relayout();
  widget->show();
}

QPoint MirrorWindow::DesignToGlobal(double leftTwips, double topTwips) const {
  const QPointF local(leftTwips / kTwipsPerPixel * scale_ + offset_.x(),
                      topTwips / kTwipsPerPixel * scale_ + offset_.y());
  return canvas_->mapToGlobal(local.toPoint());
}

QMargins MirrorWindow::FrameMargins() const {
  if (declaration_->frameless) return {};
  // The largest frame seen so far stands for the window manager's frames; before any, a generous
  // estimate of a title bar and borders.
  static QMargins seen(8, 40, 8, 8);
  if (const QWindow* handle = windowHandle(); handle != nullptr && isVisible()) {
    const QMargins real = handle->frameMargins();
    if (!real.isNull()) {
      seen = QMargins(std::max(seen.left(), real.left()), std::max(seen.top(), real.top()),
                      std::max(seen.right(), real.right()), std::max(seen.bottom(), real.bottom()));
      return real;
    }
  }
  return seen;
}

void MirrorWindow::ShowOn(const QRect& area, const MirrorWindow* panel, bool managed) {
  const Control& w = view_.Get(window_);
  if (declaration_->placement == WindowPlacement::Maximised) {
    const bool wasVisible = isVisible();
    // A maximised window that has been on screen has the size its window manager gave it, shown or
    // hidden. Asked for another, some window managers ignore the request without a word, and the window
    // would be laid out for a size it does not have (its bottom cut off). The first time, the area puts
    // it on the right screen.
    if (!managed || declaration_->backdrop || !maximisedOnce_) setGeometry(area);
    if (declaration_->backdrop) {
      // A backdrop stays below every other window of the program.
      if (!isVisible()) show();
      lower();
      return;
    }
    // Maximised by the window manager, so that the frame and the title bar stay inside the free area.
    // Raised only when it comes up: raising it again could lift it over its own small windows.
    if (managed) {
      showMaximized();
      maximisedOnce_ = true;
    } else if (!wasVisible) {
      show();
    }
    if (!wasVisible) raise();
    return;
  }
  QRect target;
  if (declaration_->placement == WindowPlacement::ScreenShare) {
    target.setSize(QSize(static_cast<int>(area.width() * declaration_->screenWidthShare),
                         static_cast<int>(area.height() * declaration_->screenHeightShare)));
  } else {
    target.setSize(QSize(static_cast<int>(declaration_->width / kTwipsPerPixel),
                         static_cast<int>(declaration_->height / kTwipsPerPixel)));
  }
  if (w.left != 0 || w.top != 0) {
    if (panel != nullptr && panel->isVisible()) {
      // A place beside a frame of the panel: on the panel as it is drawn.
      target.moveTopLeft(panel->DesignToGlobal(w.left, w.top));
    } else {
      // Twips of a 1024 x 768 screen.
      target.moveTopLeft(
          QPoint(area.left() + static_cast<int>(w.left / kNominalScreenWidthTwips * area.width()),
                 area.top() + static_cast<int>(w.top / kNominalScreenHeightTwips * area.height())));
    }
  } else {
    target.moveCenter(area.center());
  }
  // Wholly inside the free area, frame included: the least move, and a window too large for the area is
  // made to fit (its contents scale with it).
  const QMargins frame = FrameMargins();
  target.setSize(target.size().boundedTo(area.size().shrunkBy(frame)));
  const ScreenRect outer = KeepInside(ToScreenRect(target.marginsAdded(frame)), ToScreenRect(area));
  target.moveTopLeft(QPoint(outer.left + frame.left(), outer.top + frame.top()));
  setGeometry(target);
  if (!isVisible()) show();
  raise();
}

void MirrorWindow::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const bool escape = event->key() == Qt::Key_Escape;
  if (!enter && !escape) {
    QWidget::keyPressEvent(event);
    return;
  }
  for (const auto& [id, widget] : controls_) {
    const ControlLayout& l = LayoutOf(id);
    if (!(enter ? l.defaultButton : l.cancelButton)) continue;
    const Control& c = view_.Get(id);
    if (!c.visible || !c.enabled) continue;
    if (sink_) sink_(id, {InputEvent::Kind::Click, MouseButton::Left, {}});
    return;
  }
  QWidget::keyPressEvent(event);
}

void MirrorWindow::closeEvent(QCloseEvent* event) {
  // The models decide what closing a window means; the window never just disappears.
  event->ignore();
  if (declaration_->toolWindow) return;
  const ActionRegistry& registry = Actions();
  const ControlActions* actions = registry.Find(ControlName(window_));
  if (actions != nullptr && actions->unload && sink_)
    sink_(window_, {InputEvent::Kind::Unload, MouseButton::Left, {}});
}

void MirrorWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (onRelayout && isVisible()) onRelayout();
}

bool MirrorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvas_ && event->type() == QEvent::Resize) Relayout();
  return QWidget::eventFilter(watched, event);
}

}  // namespace oxa::ui
