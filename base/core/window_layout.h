// The design of every window: which controls it has, what they look like when the window loads, and where
// they sit. One table, read by the view state (the design-time look and the geometry that the models read
// back) and by the GUI (one widget per declared control, placed and scaled from here).
//
// Geometry is in twips (1/1440 inch) at the window's design size, relative to the containing frame or
// window. The GUI scales positions and fonts together with the window.
#pragma once

#include <string>
#include <vector>

#include "core/view_state.h"

namespace oxa {

// How a top-level window sits on the screen.
enum class WindowPlacement : std::uint8_t {
  Maximised,    // fills the screen's work area (the panel)
  ScreenShare,  // a share of the screen's width and height
  Fixed,        // its design size, placed by its left and top (models move some of these)
};

struct Declaration {
  std::string name;  // qualified: "frmPanel.lblSRM"; a window: "frmPanel"
  ControlKind kind = ControlKind::Label;
  std::string caption;
  bool visible = true;
  std::string parent;  // qualified name of the containing frame; empty: the window
  double left = 0, top = 0, width = 0, height = 0;  // twips; a window's width and height are its design size
  double screenWidthShare = 0, screenHeightShare = 0;  // ScreenShare windows: 0..1 of the screen
  double fontPoints = 0;                               // 0: the kind's design font
  int align = 0;                                       // -1 left, 0 centre, 1 right
  bool bold = true;                                    // the font is bold
  WindowPlacement placement = WindowPlacement::Fixed;  // windows only
  bool toolWindow = false;                             // windows only: small, top-most, no close command
  bool frameless = false;                              // windows only: no border and no title bar
  bool sizable = false;   // windows only: the user may resize it; its contents keep their proportions
  bool backdrop = false;  // windows only: a full-screen backdrop below the others, taking no input
  // Windows only: the window this one is shown over and stays above (empty: none, or the panel for a
  // small window shown while the panel is up), and whether it holds every other window of the program
  // while it is shown (no input reaches another window until it closes).
  std::string owner;
  bool modal = false;
  bool defaultButton = false;     // buttons: Enter on the window presses it while it is shown
  bool cancelButton = false;      // buttons: Esc on the window presses it while it is shown
  bool multiLine = false;         // text boxes: several lines, word-wrapped, scrolled when longer
  bool readOnly = false;          // text boxes: shows text, takes no typing
  bool passwordMask = false;      // text boxes: shows a '*' per character; the view holds only the mask
  int maxLength = 0;              // text boxes: the most characters typed; 0 no limit
  Color foreColor = 0xFFFFFFFFu;  // set: overrides the kind's design colour
  Color backColor = 0xFFFFFFFFu;
};

// Decorations that are not controls: unit tags, captions beside indicators, the bar scales and the
// synchroscope dial. They never change, so they have no place in the view state.
enum class StaticKind : std::uint8_t {
  Text,          // `text` in white
  HScale,        // tick marks across the width, labels "a|b|c" spaced evenly below them
  VScale,        // tick marks down the height, labels spaced evenly from top to bottom
  Synchroscope,  // a dial whose pointer follows the degrees shown by `text` (a control name)
};

struct StaticItem {
  std::string window;
  std::string parent;  // qualified frame name; empty: the window
  StaticKind kind;
  std::string text;
  double left, top, width, height;  // twips
  double fontPoints = 7.5;
  int align = 0;
};

const std::vector<Declaration>& Declarations();
const std::vector<StaticItem>& StaticItems();

// The kind's design font size in points.
double DesignFontPoints(ControlKind kind);

}  // namespace oxa
