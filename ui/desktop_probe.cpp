/*
 * Writes a text snapshot of the program's visible top-level windows, their named controls and menu
 * entries, and a log of the input it has seen, to the file named by OXA_DESKTOP_PROBE. An
 * application-wide event filter watches windows being shown, hidden, moved, resized and activated,
 * button releases in windows other than MirrorWindows, and key presses. Every change or logged
 * input calls WindowsChanged, which starts a zero-interval single-shot timer, so a burst of events
 * leads to a single Write on a later turn of the event loop. Write builds the lines again, window
 * lines first and then every input logged so far, and replaces the file through QSaveFile only
 * when the text differs from what it last wrote.
 */
#include "ui/desktop_probe.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QWidget>

#include "ui/mirror_window.h"

namespace oxa::ui {

namespace {

// Kinds not listed here are logged as "other".
const char* KindName(InputEvent::Kind kind) {
  switch (kind) {
    case InputEvent::Kind::MouseDown:
      return "mousedown";
    case InputEvent::Kind::MouseUp:
      return "mouseup";
    case InputEvent::Kind::Click:
      return "click";
    case InputEvent::Kind::Change:
      return "change";
    case InputEvent::Kind::Choose:
      return "choose";
    case InputEvent::Kind::Unload:
      return "unload";
  }
  return "other";
}

// A name without blanks, so that a line splits into its fields at blanks.
QString Token(QString text) {
  // For example, "&Save  file" becomes "Save_file". An empty name becomes "-", so every line keeps
  // its number of fields.
  text.remove(QLatin1Char('&'));
  text = text.simplified();
  text.replace(QLatin1Char(' '), QLatin1Char('_'));
  return text.isEmpty() ? QStringLiteral("-") : text;
}

// A window's name: its object name (the declared window name for the program's own windows).
QString WindowName(const QWidget* window) {
  const QString name = window->objectName();
  // A window with no object name goes by its class name.
  return Token(name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name);
}

QString RectText(const QRect& r) {
  return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect GlobalRect(const QWidget* widget, const QRect& local) {
  // Only the top-left corner is mapped to screen coordinates; the size stays the same.
  return QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The entries of a menu bar or an open menu, as controls of `window`.
void AddMenuEntries(QStringList& lines, const QString& window, const QWidget* menuWidget) {
  const auto* bar = qobject_cast<const QMenuBar*>(menuWidget);
  const auto* menu = qobject_cast<const QMenu*>(menuWidget);
  if (bar == nullptr && menu == nullptr) return;
  for (QAction* action : menuWidget->actions()) {
    // Hidden actions, separators and unnamed actions are not listed, and neither is an action
    // whose geometry is empty.
    if (!action->isVisible() || action->isSeparator() || action->objectName().isEmpty()) continue;
    const QRect local = bar != nullptr ? bar->actionGeometry(action) : menu->actionGeometry(action);
    if (local.isEmpty()) continue;
    lines << QStringLiteral("control %1 %2 %3")
                 .arg(window, Token(action->objectName()), RectText(GlobalRect(menuWidget, local)));
  }
}

}  // namespace

std::unique_ptr<DesktopProbe> DesktopProbe::FromEnvironment() {
  const QString path = qEnvironmentVariable("OXA_DESKTOP_PROBE");
  // When the variable is unset, no probe is made.
  if (path.isEmpty()) return nullptr;
  return std::make_unique<DesktopProbe>(path);
}

DesktopProbe::DesktopProbe(QString path) : path_(std::move(path)) {
  pending_.setSingleShot(true);
  pending_.setInterval(0);
  connect(&pending_, &QTimer::timeout, this, &DesktopProbe::Write);
  // The filter is application-wide, so it also sees windows the program did not build itself, such
  // as message boxes and the viewers.
  qApp->installEventFilter(this);
  // Schedules the first snapshot.
  WindowsChanged();
}

void DesktopProbe::Received(ControlId id, const InputEvent& event) {
  const std::string_view name = ControlName(id);
  Log(QStringLiteral("input %1 %2")
          .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
               QLatin1String(KindName(event.kind))));
}

void DesktopProbe::Log(const QString& line) {
  // Inputs pile up for the probe's whole life, and every write includes all of them.
  inputs_ << line;
  WindowsChanged();
}

void DesktopProbe::WindowsChanged() {
  // When a write is already pending, this event joins it.
  if (!pending_.isActive()) pending_.start();
}

bool DesktopProbe::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
      // Only top-level windows change the snapshot.
      if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) WindowsChanged();
      break;
    case QEvent::MouseButtonRelease: {
      // Buttons of windows that are not the program's own (message boxes, the viewers): the program's
      // windows report their controls' input themselves.
      auto* button = qobject_cast<QAbstractButton*>(watched);
      if (button == nullptr || dynamic_cast<MirrorWindow*>(button->window()) != nullptr) break;
      // A release outside the button is not a click, so it is not logged.
      if (!button->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) break;
      const QString name =
          button->objectName().isEmpty() ? Token(button->text()) : Token(button->objectName());
      Log(QStringLiteral("input %1.%2 click").arg(WindowName(button->window()), name));
      break;
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      // A key press propagates from the focus widget up to its window, and a key that a shortcut takes
      // (Esc closing a viewer) arrives only as its override: each press logged once, for its window.
      auto* key = static_cast<QKeyEvent*>(event);
      const auto* widget = qobject_cast<QWidget*>(watched);
      // Skips the same event object seen again with the same timestamp, as happens while it
      // propagates to a parent. Also skips any later event with the same nonzero timestamp, such
      // as the key press that follows its override. Zero timestamps are matched by object only.
      if (widget == nullptr ||
          (static_cast<const void*>(key) == lastKeyEvent_ && key->timestamp() == lastKeyTime_) ||
          (key->timestamp() != 0 && key->timestamp() == lastKeyTime_))
        break;
      lastKeyEvent_ = key;
      lastKeyTime_ = key->timestamp();
      Log(QStringLiteral("input %1 key %2")
              .arg(WindowName(widget->window()), Token(QKeySequence(key->key()).toString())));
      break;
    }
    default:
      break;
  }
  // Only observes: each event goes on to its normal handling.
  return QObject::eventFilter(watched, event);
}

QStringList DesktopProbe::Lines() const {
  QStringList lines;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Hidden windows and the desktop widget are left out.
    if (!window->isVisible() || window->windowType() == Qt::Desktop) continue;
    const QString name = WindowName(window);
    lines << QStringLiteral("window %1 %2 0x%3")
                 .arg(name, RectText(window->geometry()), QString::number(window->internalWinId(), 16));
    AddMenuEntries(lines, name, window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (!child->isVisible() || child->isWindow()) continue;
      QString childName = child->objectName();
      // A menu bar's entries are listed as controls of its window; if the bar has a name, it is
      // also listed as a control.
      if (qobject_cast<QMenuBar*>(child) != nullptr) AddMenuEntries(lines, name, child);
      // Buttons of the toolkit's own windows (a message box's OK) go by their caption.
      if (const auto* button = qobject_cast<QAbstractButton*>(child);
          button != nullptr && childName.isEmpty())
        childName = button->text();
      // Unnamed widgets, and widgets with the toolkit's internal "qt_" names, are left out.
      if (childName.isEmpty() || childName.startsWith(QLatin1String("qt_"))) continue;
      lines << QStringLiteral("control %1 %2 %3")
                   .arg(name, Token(childName), RectText(GlobalRect(child, child->rect())));
    }
  }
  // The input log follows all the window lines.
  lines << inputs_;
  return lines;
}

void DesktopProbe::Write() {
  const QString text = Lines().join(QLatin1Char('\n')) + QLatin1Char('\n');
  // Unchanged text is not written again.
  if (text == written_) return;
  QSaveFile file(path_);
  // If the open or the write fails, written_ keeps its old text, so the next Write tries again.
  if (!file.open(QIODevice::WriteOnly)) return;
  const QByteArray bytes = text.toUtf8();
  // The file on disk is replaced only when commit succeeds.
  if (file.write(bytes) != bytes.size() || !file.commit()) return;
  written_ = text;
}

}  // namespace oxa::ui
