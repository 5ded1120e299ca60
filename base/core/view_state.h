// View state: what the models and handlers write to windows, kept as data so that the headless runner
// and the tests see exactly what the GUI shows. The GUI is a thin view that mirrors it.
//
// Controls are addressed by window and control name, "frmPanel.lblSRM"; members of control arrays carry
// their index, "frmRodSelect.Command1(0)"; a window itself is addressed by its own name, "frmPanel".
// Geometry is in twips (1/1440 inch) relative to the containing frame or window.
//
// Every name has a process-wide integer handle (`ControlId`), resolved once: the declared controls get
// theirs from the declaration table, a name that is not declared gets one the first time it is used. The
// tick path keeps handles in statics and reaches a control by index, without building or comparing
// strings. Every mutable access marks the control changed; the GUI takes the changes once per turn of its
// event loop and applies only those (the change feed).
#pragma once

#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/format.h"
#include "core/list_lines.h"

namespace oxa {

using Color = std::uint32_t;
using ControlId = std::uint32_t;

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

// What a control is on screen; the GUI makes one widget of this kind per declared control.
enum class ControlKind : std::uint8_t {
  Window,        // a top-level window
  Frame,         // a captioned group box
  Indicator,     // framed digits, red on black
  Label,         // plain text
  Button,        // push button whose background colour can be set
  Shape,         // filled rectangle (bar graphs)
  List,          // list box
  TextBox,       // single-line text entry
  Menu,          // menu item of the window's menu bar
  CheckBox,      // a box with its caption beside it; Control::checked
  OptionButton,  // a round button with its caption beside it; Control::checked (one of a group)
  Image,         // a picture that the view draws; the caption names it ("reactor", "plant")
  RichText,      // read-only rich text: the caption holds a page as HTML (see core/rich_text.h)
};

struct Control {
  std::string caption;
  Color foreColor = kBlack;
  Color backColor = kButtonFace;
  bool visible = true;
  bool enabled = true;
  double left = 0, top = 0, width = 0, height = 0;  // twips
  ListLines items;                                  // list boxes, top line first
  int listIndex = -1;                               // selected list line, -1 none
  bool checked = false;                             // check boxes

  bool operator==(const Control&) const = default;
};

// Where a declared control sits and how it is drawn at design size. One table in the core holds these for
// every window, so the models that read geometry back (bar frames, pop-up placement) and the GUI agree.
struct ControlLayout {
  ControlKind kind = ControlKind::Label;
  std::string parent;     // qualified name of the containing frame or window
  double fontPoints = 0;  // 0: the kind's design font
  bool bold = true;
  int align = 0;               // -1 left, 0 centre, 1 right
  bool defaultButton = false;  // Enter on the window presses it while it is shown
  bool cancelButton = false;   // Esc on the window presses it while it is shown
  // Text boxes: several lines with word wrap; read-only (the user reads it, types nothing); a masked box
  // (its caption holds one '*' per character typed, never the text); the most characters it takes (0:
  // no limit).
  bool multiLine = false;
  bool readOnly = false;
  bool passwordMask = false;
  int maxLength = 0;
  // Windows: the window it is shown over (empty: none) and whether it holds the program's input while
  // it is shown.
  std::string owner;
  bool modal = false;
};

// Process-wide handles.
ControlId ControlHandle(std::string_view name);
std::string_view ControlName(ControlId id);
std::size_t ControlHandleCount();
// The declared controls: their handles are 0 .. DeclaredControlCount() - 1.
std::size_t DeclaredControlCount();
const ControlLayout& LayoutOf(ControlId id);  // declared controls only
// Declared controls of a window (the window itself excluded), in declaration order.
const std::vector<ControlId>& DeclaredControlsOf(std::string_view window);
// Declared windows, in declaration order.
const std::vector<ControlId>& DeclaredWindows();
// The design-time look of a declared control.
const Control& DesignOf(ControlId id);

class ViewState {
 public:
  ViewState();  // every declared control with its design-time look

  // The control of that name or handle, for writing: marks it changed. A name that is not declared is
  // created (and remembered, so tests can report a misspelt name) rather than failing in a tick.
  Control& operator[](std::string_view name);
  Control& operator[](ControlId id) {
    if (id >= controls_.size()) Grow(id);
    Touch(id);
    return controls_[id];
  }
  // Reading, without marking a change. Get of a handle this view has never seen reads a blank control.
  const Control& Get(ControlId id) const { return id < controls_.size() ? controls_[id] : Blank(); }
  const Control* Find(std::string_view name) const;
  bool IsDeclared(std::string_view name) const;
  const std::set<std::string>& Undeclared() const { return undeclared_; }

  // Every control this view holds, `fn(name, control)` in handle order.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (ControlId id = 0; id < controls_.size(); ++id) {
      if (present_[id]) fn(ControlName(id), controls_[id]);
    }
  }

  // Change-checking writers: mark the control changed only when the value differs.
  void SetCaption(ControlId id, std::string_view text) {
    if (!Holds(id) || controls_[id].caption != text) (*this)[id].caption.assign(text);
  }
  void SetForeColor(ControlId id, Color color) { Set(id, &Control::foreColor, color); }
  void SetBackColor(ControlId id, Color color) { Set(id, &Control::backColor, color); }
  void SetVisible(ControlId id, bool visible) { Set(id, &Control::visible, visible); }
  void SetEnabled(ControlId id, bool enabled) { Set(id, &Control::enabled, enabled); }
  void SetLeft(ControlId id, double left) { Set(id, &Control::left, left); }
  void SetTop(ControlId id, double top) { Set(id, &Control::top, top); }
  void SetWidth(ControlId id, double width) { Set(id, &Control::width, width); }
  void SetHeight(ControlId id, double height) { Set(id, &Control::height, height); }
  // The caption shows `value` in `format`. The view remembers the key of the number each caption shows
  // (see FormatKey) and formats only when the key differs, so an indicator whose text cannot have changed
  // costs a comparison. Any other write to the control forgets the key.
  void SetNumberCaption(ControlId id, NumberFormat format, double value) {
    const double key = FormatKey(format, value);
    if (!Holds(id) || !shown_[id].Is(format, key)) ShowNumber(id, format, key);
  }

  // The change feed: handles changed since the last call, each once, in the order of their first change.
  std::vector<ControlId> TakeChanges();
  bool HasChanges() const { return !changes_.empty(); }
  // Marks every control this view holds changed, as when the whole view has been replaced.
  void MarkAllChanged();

  // Puts every declared control of `window` ("frmECCS") back to its design-time look, as unloading a
  // window does.
  void ResetWindow(std::string_view window);

  // List box helpers: insert at the top and select it, as the alarm list does.
  void InsertTop(ControlId list, std::string line);
  void InsertTop(std::string_view listName, std::string line) {
    InsertTop(ControlHandle(listName), std::move(line));
  }

 private:
  // The number a caption shows, as a key of its format; `valid` is false when the caption was written
  // any other way since.
  struct ShownNumber {
    double key = 0.0;
    NumberFormat format = NumberFormat::Int;
    bool valid = false;

    // Compared bit for bit: equal bits are the same number, and a NaN key matches itself.
    bool Is(NumberFormat f, double k) const {
      return valid && format == f && std::bit_cast<std::uint64_t>(key) == std::bit_cast<std::uint64_t>(k);
    }
  };

  bool Holds(ControlId id) const { return id < controls_.size() && present_[id]; }
  static const Control& Blank();
  template <class T>
  void Set(ControlId id, T Control::*field, T value) {
    if (!Holds(id) || controls_[id].*field != value) (*this)[id].*field = value;
  }
  void ShowNumber(ControlId id, NumberFormat format, double key);
  void Grow(ControlId id);
  void Touch(ControlId id) {
    if (!changed_[id]) {
      changed_[id] = 1;
      changes_.push_back(id);
    }
    if (!present_[id]) Add(id);
    shown_[id].valid = false;
  }
  // Takes a control into this view; remembers a name that is not declared.
  void Add(ControlId id);

  std::vector<Control> controls_;
  std::vector<std::uint8_t> present_;  // 1 when this view holds the control
  std::vector<std::uint8_t> changed_;  // 1 while the control is in changes_
  std::vector<ShownNumber> shown_;     // per control
  std::vector<ControlId> changes_;
  std::set<std::string> undeclared_;
};

// "name(index)" for members of a control array.
std::string Indexed(std::string_view name, int index);
// Handles of the members name(first) .. name(first + count - 1) of a control array, element k for
// name(first + k).
std::vector<ControlId> ControlArrayHandles(std::string_view name, int first, int count);

}  // namespace oxa
