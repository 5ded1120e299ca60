/*
 * Keeps one process-wide registry that maps control names to integer handles, built on first use
 * from the declaration table, and implements ViewState on top of it. The registry gives declared
 * controls the handles 0..N-1, with their layout and design-time look, and appends any other name
 * the first time it is requested. Each ViewState copies the declared design looks when constructed
 * and grows its per-handle arrays as new handles are written. Every written handle is recorded
 * once in a change list, which the GUI drains with TakeChanges.
 */
#include "core/view_state.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "core/window_layout.h"

namespace oxa {

namespace {

// Each kind first sets its default colours; a colour in the declaration other than 0xFFFFFFFF then
// overrides that default. Windows start hidden whatever the declaration's visible flag says, and
// they keep left and top at 0. Every kind takes its width and height from the declaration.
Control Designed(const Declaration& d) {
  Control c;
  c.caption = d.caption;
  c.visible = d.visible;
  switch (d.kind) {
    case ControlKind::Window:
      c.visible = false;
      c.backColor = kPanelGrey;
      break;
    case ControlKind::Frame:
      c.foreColor = kWhite;
      c.backColor = kPanelGrey;
      break;
    case ControlKind::Indicator:
      c.foreColor = kRed;
      c.backColor = kBlack;
      break;
    case ControlKind::Label:
      c.foreColor = kBlack;
      c.backColor = kWindowBackground;
      break;
    case ControlKind::Button:
    case ControlKind::Menu:
      c.backColor = kButtonFace;
      break;
    case ControlKind::Shape:
      c.backColor = kBlue;
      break;
    case ControlKind::List:
      c.foreColor = kWhite;
      c.backColor = kPanelGrey;
      break;
    case ControlKind::TextBox:
      c.backColor = kWhite;
      break;
    case ControlKind::RichText:
      c.backColor = kWhite;
      break;
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::Image:
      break;
  }
  if (d.foreColor != 0xFFFFFFFFu) c.foreColor = d.foreColor;
  if (d.backColor != 0xFFFFFFFFu) c.backColor = d.backColor;
  if (d.kind != ControlKind::Window) {
    c.left = d.left;
    c.top = d.top;
  }
  c.width = d.width;
  c.height = d.height;
  return c;
}

// Lets both maps be searched with a string_view without building a std::string; std::string keys
// hash the same way because they convert to string_view.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Names and handles of every control of the process. Declared controls come first, in table order; a
// name that is not declared is appended the first time anyone asks for it. Names live in a deque so that
// the views handed out stay valid while it grows.
class Registry {
 public:
  // Declarations get their handles in table order, so declared_ marks the boundary between
  // declared and undeclared handles, and layouts_ and design_ hold entries only for declared ones.
  // A control belongs to the part of its name before the first dot, so "frmPanel.lblSRM" is filed
  // under "frmPanel". The bare byWindow_[d.name] creates an empty entry, so a window with no
  // controls still has a list.
  Registry() {
    const std::vector<Declaration>& table = Declarations();
    declared_ = table.size();
    for (const Declaration& d : table) {
      const ControlId id = Append(d.name);
      ControlLayout layout;
      layout.kind = d.kind;
      layout.parent = d.parent;
      layout.fontPoints = d.fontPoints;
      layout.align = d.align;
      layout.bold = d.bold;
      layout.defaultButton = d.defaultButton;
      layout.cancelButton = d.cancelButton;
      layout.multiLine = d.multiLine;
      layout.readOnly = d.readOnly;
      layout.passwordMask = d.passwordMask;
      layout.maxLength = d.maxLength;
      layout.owner = d.owner;
      layout.modal = d.modal;
      layouts_.push_back(std::move(layout));
      design_.push_back(Designed(d));
      if (d.kind == ControlKind::Window) {
        windows_.push_back(id);
        byWindow_[d.name];
      } else {
        byWindow_[d.name.substr(0, d.name.find('.'))].push_back(id);
      }
    }
  }

  // Appends an unknown name, so this changes the registry even when it is called only to read;
  // Lookup is the form that never creates a name.
  ControlId Resolve(std::string_view name) {
    const auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    return Append(std::string(name));
  }
  const ControlId* Lookup(std::string_view name) const {
    const auto it = ids_.find(name);
    return it == ids_.end() ? nullptr : &it->second;
  }
  // A handle beyond the registry reads as an empty name rather than failing.
  std::string_view Name(ControlId id) const { return id < names_.size() ? std::string_view(names_[id]) : ""; }
  std::size_t Count() const { return names_.size(); }
  std::size_t Declared() const { return declared_; }
  // at() throws for an undeclared handle, since layouts_ and design_ hold declared controls only.
  const ControlLayout& Layout(ControlId id) const { return layouts_.at(id); }
  const Control& Design(ControlId id) const { return design_.at(id); }
  const std::vector<ControlId>& Windows() const { return windows_; }
  const std::vector<ControlId>& ControlsOf(std::string_view window) const {
    static const std::vector<ControlId> kNone;
    const auto it = byWindow_.find(window);
    return it == byWindow_.end() ? kNone : it->second;
  }

 private:
  // The id is the name's position in names_, so handles are dense from 0 and Name(id) is a direct
  // index.
  ControlId Append(std::string name) {
    const auto id = static_cast<ControlId>(names_.size());
    names_.push_back(std::move(name));
    ids_.emplace(names_.back(), id);
    return id;
  }

  std::deque<std::string> names_;
  std::unordered_map<std::string_view, ControlId, StringHash, std::equal_to<>> ids_;
  std::size_t declared_ = 0;
  std::vector<ControlLayout> layouts_;
  std::vector<Control> design_;
  std::vector<ControlId> windows_;
  std::unordered_map<std::string, std::vector<ControlId>, StringHash, std::equal_to<>> byWindow_;
};

// Created on the first call; every ViewState and every handle lookup share this one instance.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

ControlId ControlHandle(std::string_view name) {
  return TheRegistry().Resolve(name);
}
std::string_view ControlName(ControlId id) {
  return TheRegistry().Name(id);
}
std::size_t ControlHandleCount() {
  return TheRegistry().Count();
}
std::size_t DeclaredControlCount() {
  return TheRegistry().Declared();
}
const ControlLayout& LayoutOf(ControlId id) {
  return TheRegistry().Layout(id);
}
const std::vector<ControlId>& DeclaredControlsOf(std::string_view window) {
  return TheRegistry().ControlsOf(window);
}
const std::vector<ControlId>& DeclaredWindows() {
  return TheRegistry().Windows();
}
const Control& DesignOf(ControlId id) {
  return TheRegistry().Design(id);
}

// For example, Indexed("frmRodSelect.Command1", 0) gives "frmRodSelect.Command1(0)".
std::string Indexed(std::string_view name, int index) {
  std::string out(name);
  out += '(';
  out += std::to_string(index);
  out += ')';
  return out;
}

// Each member is resolved through ControlHandle, so a member that is not declared is registered
// here; first 1 with count 3 gives the handles of name(1), name(2) and name(3).
std::vector<ControlId> ControlArrayHandles(std::string_view name, int first, int count) {
  std::vector<ControlId> handles;
  for (int i = first; i < first + count; ++i) handles.push_back(ControlHandle(Indexed(name, i)));
  return handles;
}

// Only declared handles are filled, all present and unchanged. A handle appended to the registry
// later enters this view through Grow on its first write. reserve covers only the handles already
// registered at this point.
ViewState::ViewState() {
  const Registry& registry = TheRegistry();
  const std::size_t declared = registry.Declared();
  controls_.reserve(registry.Count());
  for (ControlId id = 0; id < declared; ++id) controls_.push_back(registry.Design(id));
  present_.assign(declared, 1);
  changed_.assign(declared, 0);
  shown_.assign(declared, ShownNumber{});
}

// Grows every per-handle array together so that id fits. The new slots are absent and unchanged,
// so the Touch that follows adds the written control and queues it.
void ViewState::Grow(ControlId id) {
  controls_.resize(id + 1);
  present_.resize(id + 1, 0);
  changed_.resize(id + 1, 0);
  shown_.resize(id + 1);
}

// Handles at or above the declared count belong to names not in the table; their names are kept so
// that Undeclared() can report them.
void ViewState::Add(ControlId id) {
  present_[id] = 1;
  if (id >= DeclaredControlCount()) undeclared_.insert(std::string(ControlName(id)));
}

Control& ViewState::operator[](std::string_view name) {
  return (*this)[ControlHandle(name)];
}

const Control& ViewState::Blank() {
  static const Control blank;
  return blank;
}

// Uses Lookup rather than ControlHandle, so a read never registers a name. A name this view has
// never written reads as null even when it is registered.
const Control* ViewState::Find(std::string_view name) const {
  const ControlId* id = TheRegistry().Lookup(name);
  if (id == nullptr || *id >= present_.size() || !present_[*id]) return nullptr;
  return &controls_[*id];
}

// True only for handles below the declared count; an undeclared name that has been registered
// still reads false.
bool ViewState::IsDeclared(std::string_view name) const {
  const ControlId* id = TheRegistry().Lookup(name);
  return id != nullptr && *id < DeclaredControlCount();
}

// key is already the FormatKey of the value, and FormatText renders it into a local buffer. The
// key is stored last because Touch and SetCaption both clear the shown key; storing it afterwards
// marks it valid again.
void ViewState::ShowNumber(ControlId id, NumberFormat format, double key) {
  TextBuffer buffer;
  const std::string_view text = FormatText(format, key, buffer);
  if (Holds(id) && controls_[id].caption.size() == text.size()) {
    // A new number mostly keeps the length of the old one (the clock's seconds): its digits are replaced
    // in place.
    std::string& caption = controls_[id].caption;
    // Text of equal length is copied over the existing caption, and a change is marked only when
    // the bytes differ; for example "12:05:09" after "12:05:08" rewrites one digit.
    if (!std::equal(text.begin(), text.end(), caption.begin())) {
      Touch(id);
      std::copy(text.begin(), text.end(), caption.begin());
    }
  } else {
    SetCaption(id, text);
  }
  shown_[id] = ShownNumber{key, format, true};
}

// Skips controls that are already queued, so each handle appears once; newly marked ones follow
// any earlier changes, in handle order.
void ViewState::MarkAllChanged() {
  for (ControlId id = 0; id < controls_.size(); ++id) {
    if (present_[id] && !changed_[id]) {
      changed_[id] = 1;
      changes_.push_back(id);
    }
  }
}

// The swap hands over the list and leaves changes_ empty. Clearing the flags lets each handle be
// queued again by its next write.
std::vector<ControlId> ViewState::TakeChanges() {
  std::vector<ControlId> taken;
  taken.swap(changes_);
  for (ControlId id : taken) changed_[id] = 0;
  return taken;
}

// Assigns through operator[], so each reset control is marked changed even when it already had its
// design look.
void ViewState::ResetWindow(std::string_view window) {
  for (ControlId id : DeclaredControlsOf(window)) {
    (*this)[id] = DesignOf(id);
  }
}

// Goes through operator[] so that the list is marked changed. The new line becomes index 0 and is
// selected, and the older lines each move down one.
void ViewState::InsertTop(ControlId listId, std::string line) {
  Control& list = (*this)[listId];
  list.items.push_front(std::move(line));
  list.listIndex = 0;
}

}  // namespace oxa
