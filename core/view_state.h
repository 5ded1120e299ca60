// View state: what the models and handlers write to windows, kept as data so that the headless runner
// and the tests see exactly what the GUI shows. The GUI is a thin view that mirrors it.
//
// Controls are addressed by window and control name, "frmPanel.lblSRM"; members of control arrays carry
// their index, "frmRodSelect.Command1(0)"; a window itself is addressed by its own name, "frmPanel".
// Geometry is in twips (1/1440 inch) relative to the containing frame or window.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace oxa {

using Color = std::uint32_t;

constexpr Color Rgb(unsigned r, unsigned g, unsigned b) {
  return (r << 16) | (g << 8) | b;
}

// Colours. The two system colours are markers that the GUI maps to the desktop palette.
inline constexpr Color kButtonFace = 0x8000000Fu;            // system button face
inline constexpr Color kWindowBackground = 0x80000005u;      // system window background
inline constexpr Color kSelectedColor = Rgb(255, 255, 128);  // lit or selected button
inline constexpr Color kWhite = Rgb(255, 255, 255);
inline constexpr Color kBlack = Rgb(0, 0, 0);
inline constexpr Color kRed = Rgb(255, 0, 0);
inline constexpr Color kYellow = Rgb(255, 255, 0);
inline constexpr Color kBlue = Rgb(0, 0, 255);
inline constexpr Color kDarkBlue = Rgb(0, 0, 128);
inline constexpr Color kPanelGrey = Rgb(64, 64, 64);

struct Control {
  std::string caption;
  Color foreColor = kBlack;
  Color backColor = kButtonFace;
  bool visible = true;
  bool enabled = true;
  double left = 0, top = 0, width = 0, height = 0;  // twips
  std::vector<std::string> items;                   // list boxes
  int listIndex = -1;                               // selected list line, -1 none
};

class ViewState {
 public:
  ViewState();  // every declared control with its design-time look

  // The control of that name. A name that is not declared is created (and remembered, so tests can
  // report a misspelt name) rather than failing in the middle of a tick.
  Control& operator[](std::string_view name);
  const Control* Find(std::string_view name) const;
  bool IsDeclared(std::string_view name) const { return declared_.count(std::string(name)) != 0; }
  const std::set<std::string>& Undeclared() const { return undeclared_; }
  const std::map<std::string, Control, std::less<>>& All() const { return controls_; }

  // Puts every declared control of `window` ("frmECCS") back to its design-time look, as unloading a
  // window does.
  void ResetWindow(std::string_view window);

  // List box helpers: insert at the top and select it, as the alarm list does.
  void InsertTop(std::string_view listName, std::string line);

 private:
  std::map<std::string, Control, std::less<>> controls_;
  std::map<std::string, Control, std::less<>> design_;
  std::set<std::string> declared_;
  std::set<std::string> undeclared_;
};

// "name(index)" for members of a control array.
std::string Indexed(std::string_view name, int index);

}  // namespace oxa
