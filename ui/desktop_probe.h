// An opt-in view of the program's windows for the desktop test, which drives the program with real X input
// and needs to know where its controls are: the controls are drawn inside the top-level windows and are no
// X windows of their own.
//
// Active only when the environment variable OXA_DESKTOP_PROBE names a file. After every change applied to
// the windows, and whenever a window is shown, hidden, moved or resized, that file is rewritten (a new file,
// then renamed) with one line per visible window, one per visible control of it, and one per input the
// program has received since it started, oldest first:
//
//   window frmSplashReg 232 194 560 380 0x1a00007     name, x y width height (global pixels), X window
//   control frmSplashReg cmdEnter 244 514 170 44       window, control, x y width height (global pixels)
//   input frmSplashReg.cmdEnter click                  what the program received
//
// Menu entries are controls too (their rectangle in the menu bar or the open menu). A typed text is
// logged as a change of its box, never with the text. The probe decides nothing and changes nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

#include "core/view_state.h"
#include "ui/widgets.h"

class QWidget;

namespace oxa::ui {

class DesktopProbe final : public QObject {
 public:
  // The probe the environment asks for, or nullptr when OXA_DESKTOP_PROBE is not set.
  static std::unique_ptr<DesktopProbe> FromEnvironment();

  explicit DesktopProbe(QString path);

  // A control's input, as the windows report it to the controller.
  void Received(ControlId id, const InputEvent& event);
  // The windows have changed: the file is rewritten once the event loop is idle.
  void WindowsChanged();

  // The lines the file holds now (for tests).
  QStringList Lines() const;
  QString path() const { return path_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Log(const QString& line);
  void Write();

  QString path_;
  QStringList inputs_;
  QTimer pending_;
  QString written_;  // the file's last contents, so that an unchanged view is not rewritten
  // A key press is seen once per widget it propagates to: the last one logged.
  const void* lastKeyEvent_ = nullptr;
  unsigned long lastKeyTime_ = 0;
};

}  // namespace oxa::ui
