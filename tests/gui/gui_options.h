// The options of a controller under test: the built program's data folder, the virtual clock, a screen
// of the given size, no sound.
#pragma once

#include <QRect>
#include <QSize>

#include "ui/controller.h"

namespace oxa::testing {

inline oxa::ui::Controller::Options VirtualOptions(QSize screen = QSize(1024, 768)) {
  oxa::ui::Controller::Options options;
  options.dataDir = OXA_GUI_DATA_DIR;
  options.virtualClock = true;
  options.screen = QRect(QPoint(0, 0), screen);
  options.sound = false;
  return options;
}

}  // namespace oxa::testing
