/*
 * Builds, once, the table of every window, control and menu the program shows, plus a separate
 * list of painted texts and scales. Sizes are written in design pixels and stored in twips. A
 * Builder remembers the window declared last, qualifies each later control's name with it and
 * appends to a vector reserved in advance, so helpers can keep and edit the references they get
 * back. Build lays out the panel, start-up and menu windows, then the certification windows, then
 * attaches owner and modal flags from a fixed table, throwing logic_error on a missing window or
 * an overfull table. Declarations and StaticItems expose the results, and DesignFontPoints gives a
 * default font size per kind.
 */
#include "core/window_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/core_map.h"

namespace oxa {

namespace {

// The tables below are written in design pixels (1/96 inch, 15 twips) for legibility; they are stored in
// twips.
constexpr double kTwipsPerPixel = 15;

// Only name, kind, caption and visibility are set here; every other field keeps whatever default
// Declaration itself gives it, and callers overwrite what they need. The name is stored exactly as
// given, so callers pass either a bare window name or a control name already qualified with its
// window.
Declaration Declare(std::string name, ControlKind kind, std::string caption, bool visible) {
  Declaration d;
  d.name = std::move(name);
  d.kind = kind;
  d.caption = std::move(caption);
  d.visible = visible;
  return d;
}

// The most declarations the table may hold. The builder reserves room for them at once, so that a
// reference to a declaration stays valid while later ones are added (the windows below keep several).
constexpr std::size_t kMaxDeclarations = 4096;

// Collects declarations and static items in call order. The window named by the last Window call
// owns every later control and static item, so a window's controls must be added after its Window
// call and before the next one.
class Builder {
 public:
  // While the count stays within kMaxDeclarations, push_back never reallocates, so a reference
  // returned by Add stays valid across later Add calls. The frmObjective tag and number labels
  // rely on this: both are added first and edited afterwards through references and pointers.
  Builder() { declarations.reserve(kMaxDeclarations); }
  // Public so Build can push the rod buttons directly with positions already in twips, bypassing
  // Add's pixel scaling.
  std::vector<Declaration> declarations;
  // Painted unit tags, captions and scales, kept apart from the controls; StaticItems hands out
  // this list.
  std::vector<StaticItem> statics;

  // A window `w` x `h` design pixels.
  void Window(const char* name, const char* caption, WindowPlacement placement, double w, double h, bool tool,
              Color back = kPanelGrey, double widthShare = 0, double heightShare = 0) {
    // Set first, so every later Add, Text and Scale prefixes names with this window until the next
    // Window call.
    window_ = name;
    // A window keeps its bare name, with no prefix, and always starts hidden; SetWindowRelations
    // looks windows up by that bare name.
    Declaration d = Declare(name, ControlKind::Window, caption, false);
    // For example a width of 640 design pixels is stored as 640 × 15 = 9600 twips.
    d.width = w * kTwipsPerPixel;
    d.height = h * kTwipsPerPixel;
    // Fixed and Maximised windows leave both shares at 0; only the ScreenShare calls pass
    // fractions such as 0.9.
    d.screenWidthShare = widthShare;
    d.screenHeightShare = heightShare;
    d.placement = placement;
    d.toolWindow = tool;
    d.backColor = back;
    declarations.push_back(std::move(d));
  }
  // Marks the window just declared as borderless, or as a backdrop (borderless too).
  void Frameless() { declarations.back().frameless = true; }
  // Like Frameless, this edits declarations.back(), so it must follow the Window call directly,
  // before any control is added, or it marks that control instead.
  void Sizable() { declarations.back().sizable = true; }
  // Sets both flags, so a backdrop never needs a separate Frameless call.
  void Backdrop() {
    declarations.back().frameless = true;
    declarations.back().backdrop = true;
  }

  // Qualifies the name with the current window: window "frmPanel" and name "lblTime" give
  // "frmPanel.lblTime". An empty name gives just the window and a dot, which the indexed loops
  // then overwrite. The returned reference points at the stored element and stays valid while the
  // table is within its reservation.
  Declaration& Add(ControlKind kind, const char* name, const char* caption, const char* parent, double x,
                   double y, double w, double h, bool visible = true) {
    Declaration d = Declare(window_ + "." + name, kind, caption, visible);
    // An empty parent places the control directly on the window. Any other parent is qualified the
    // same way, so it must name a control of the current window.
    if (parent[0] != '\0') d.parent = window_ + "." + parent;
    // Position and size go from design pixels to twips: x = 8 becomes 120.
    d.left = x * kTwipsPerPixel;
    d.top = y * kTwipsPerPixel;
    d.width = w * kTwipsPerPixel;
    d.height = h * kTwipsPerPixel;
    declarations.push_back(std::move(d));
    // back() is the element just stored, not the moved-from local, so edits made through the
    // returned reference land in the table.
    return declarations.back();
  }
  Declaration& Frame(const char* name, const char* caption, double x, double y, double w, double h,
                     bool visible = true) {
    // Frames are always given an empty parent here, so this helper never nests a frame inside
    // another frame.
    return Add(ControlKind::Frame, name, caption, "", x, y, w, h, visible);
  }
  Declaration& Indicator(const char* name, const char* caption, const char* parent, double x, double y,
                         double w, double h, bool visible = true) {
    return Add(ControlKind::Indicator, name, caption, parent, x, y, w, h, visible);
  }
  Declaration& Button(const char* name, const char* caption, const char* parent, double x, double y, double w,
                      double h, bool visible = true) {
    return Add(ControlKind::Button, name, caption, parent, x, y, w, h, visible);
  }
  Declaration& Shape(const char* name, const char* parent, double x, double y, double w, double h,
                     Color color) {
    // Shapes always start visible with an empty caption; only the fill colour is set beyond a
    // plain Add.
    Declaration& d = Add(ControlKind::Shape, name, "", parent, x, y, w, h);
    d.backColor = color;
    return d;
  }
  Declaration& Label(const char* name, const char* caption, const char* parent, double x, double y, double w,
                     double h, bool visible = true) {
    return Add(ControlKind::Label, name, caption, parent, x, y, w, h, visible);
  }
  Declaration& Menu(const char* name, const char* caption, const char* parent) {
    // Menus carry no geometry. A non-empty parent such as "mnuNone" is qualified to that window's
    // menu, making the entry its child.
    return Add(ControlKind::Menu, name, caption, parent, 0, 0, 0, 0);
  }

  // A white text: a unit tag or a caption beside an indicator.
  void Text(const char* parent, const char* text, double x, double y, double w, double h, int align = -1,
            double points = 7.5) {
    // Unlike a control, a static item stores the window name and the qualified parent (or an empty
    // parent) as separate fields. Position and size are scaled to twips, while the point size is
    // kept as given.
    statics.push_back(StaticItem{window_, Qualified(parent), StaticKind::Text, text, x * kTwipsPerPixel,
                                 y * kTwipsPerPixel, w * kTwipsPerPixel, h * kTwipsPerPixel, points, align});
  }
  // The labels text carries the scale's marks separated by '|', for example "0|25|50|75|100|125".
  // Font size is fixed at 6.5 points and align at 0 for every scale.
  void Scale(StaticKind kind, const char* parent, const char* labels, double x, double y, double w,
             double h) {
    statics.push_back(StaticItem{window_, Qualified(parent), kind, labels, x * kTwipsPerPixel,
                                 y * kTwipsPerPixel, w * kTwipsPerPixel, h * kTwipsPerPixel, 6.5, 0});
  }

 private:
  // An empty parent stays empty, so items placed straight on a window carry no parent.
  std::string Qualified(const char* parent) const { return parent[0] == '\0' ? "" : window_ + "." + parent; }
  // Empty until the first Window call; a control added before any window would get a name starting
  // with a bare ".".
  std::string window_;
};

// ---- Certification: sign-in, certification screen, objectives, score screen, written exam, results ----

constexpr Color kMenuBlue = Rgb(0, 0, 192);

// A text on a window's or frame's blue: `points` in `color`.
Declaration& BlueText(Builder& b, const char* name, const char* caption, double x, double y, double w,
                      double h, double points, Color color, bool visible = true) {
  // These labels never take a parent, so they sit on the window rather than in a frame. The back
  // colour is always kMenuBlue, whatever colour the window has.
  Declaration& d = b.Label(name, caption, "", x, y, w, h, visible);
  d.fontPoints = points;
  d.foreColor = color;
  d.backColor = kMenuBlue;
  return d;
}

// A read-only text box; several lines when `lines`.
Declaration& ReadOnlyBox(Builder& b, const char* name, double x, double y, double w, double h, bool lines,
                         double points, int align = -1) {
  // Read-only boxes always get black text and no parent; align defaults to -1, the same default
  // Text uses.
  Declaration& d = b.Add(ControlKind::TextBox, name, "", "", x, y, w, h);
  d.readOnly = true;
  d.multiLine = lines;
  d.fontPoints = points;
  d.align = align;
  d.foreColor = kBlack;
  return d;
}

// A question with YES and NO (`no` names the NO button) on a small blue window.
void YesNoWindow(Builder& b, const char* window, const char* first, const char* second, const char* no) {
  // Every yes/no window is the same 480 x 170 tool window on kMenuBlue. Only the two texts and the
  // NO button's name change: YES is always cmdYes, while frmExitMessageObjective passes cmdN and
  // the others pass cmdNo.
  b.Window(window, "OXA", WindowPlacement::Fixed, 480, 170, true, kMenuBlue);
  BlueText(b, "Label1", first, 16, 16, 448, 26, 10.5, kWhite);
  BlueText(b, "Label2", second, 16, 50, 448, 26, 10.5, kWhite);
  // Two 110 px buttons at 110 and 260 leave a 40 px gap, centred on the 480 px window.
  b.Button("cmdYes", "YES", "", 110, 110, 110, 36);
  b.Button(no, "NO", "", 260, 110, 110, 36);
}

// An end-of-run message: two texts, no buttons.
void EndMessageWindow(Builder& b, const char* window, const char* first, const char* second) {
  // Both labels are painted this dark red too, so they merge with the window; the second line is
  // yellow and slightly smaller.
  const Color back = Rgb(128, 0, 0);
  b.Window(window, "OXA", WindowPlacement::Fixed, 420, 140, true, back);
  Declaration& what = b.Label("Label1", first, "", 10, 24, 400, 36);
  what.backColor = back;
  what.foreColor = kWhite;
  what.fontPoints = 13.5;
  Declaration& next = b.Label("Label2", second, "", 10, 76, 400, 30);
  next.backColor = back;
  next.foreColor = kYellow;
  next.fontPoints = 12;
}

// The two result windows of the examinations, laid out alike.
void ResultWindow(Builder& b, const char* window) {
  // frmCongratsSim and frmCongratsWritten are both built here, so their controls have the same
  // names and places, differing only in the window prefix.
  b.Window(window, "OXA OPERATOR CERTIFICATION", WindowPlacement::Fixed, 600, 480, true, kMenuBlue);
  b.Add(ControlKind::RichText, "rtbCongrats", "", "", 20, 16, 560, 260);
  const char* pairs[][2] = {
      {"lblLabel1", "lblLabelA"}, {"lblLabel2", "lblLabelB"}, {"lblLabel3", "lblLabelC"}};
  // Three rows 34 px apart, at 292, 326 and 360. Each pair puts a white caption at x 20 and a
  // yellow value at x 356 on the same 28 px row.
  double y = 292;
  for (const auto& pair : pairs) {
    // BlueText returns the stored declaration, so align can be set in the same expression.
    BlueText(b, pair[0], "", 20, y, 330, 28, 12, kWhite).align = 1;
    BlueText(b, pair[1], "", 356, y, 224, 28, 12, kYellow).align = -1;
    y += 34;
  }
  // SAVE SCORE and CONTINUE share one rectangle at 40,406. SAVE SCORE starts hidden and CONTINUE
  // visible, so only CONTINUE appears until something changes their visibility.
  b.Button("cmdSaveScore", "SAVE SCORE ", "", 40, 406, 240, 44, false).fontPoints = 10.5;
  b.Button("cmdContinue", "CONTINUE", "", 40, 406, 240, 44).fontPoints = 10.5;
  b.Button("cmdDontSave", "DON'T SAVE SCORE", "", 320, 406, 240, 44).fontPoints = 10.5;
}

// Appends the certification windows to the builder in a fixed order and does nothing else. Build
// must call it before SetWindowRelations, because several of these windows are listed in
// kWindowRelations.
void BuildCertificationWindows(Builder& b) {
  using K = ControlKind;
  using P = WindowPlacement;

  // The sign-in window: LOGIN lists the students, REGISTER takes a new one; a password either way.
  b.Window("frmStudent", "OBJECTIVE RESULTS", P::Fixed, 640, 500, true, kMenuBlue);
  // Every text on this window is a BlueText, so it sits on the window's kMenuBlue whatever its own
  // colour.
  BlueText(b, "lblTitle", "REACTOR OPERATOR CERTIFICATION", 20, 16, 600, 34, 16.5, kYellow);
  BlueText(b, "Label2", "STUDENT LOGIN", 20, 54, 600, 26, 12, kWhite);
  // Alternative steps share places on this window: lblSelectName and lblEnterName at 40,88,
  // lstStudents and txtAcceptName at 120,142, and cmdSubmitName and cmdSignIn at 235,334. Each of
  // these starts hidden, so on opening only the title, the STUDENT LOGIN line and EXIT are
  // visible.
  BlueText(b, "lblReturningQuestion", "CLICK LOGIN OR, IF YOU ARE A NEW STUDENT, CLICK REGISTER", 40, 110,
           560, 50, 10.5, kWhite, false);
  b.Button("cmdLogin", "LOGIN", "", 130, 180, 170, 42, false).fontPoints = 10.5;
  b.Button("cmdNoReturning", "REGISTER", "", 340, 180, 170, 42, false).fontPoints = 10.5;
  BlueText(
      b, "lblSelectName",
      "HIGHLIGHT YOUR NAME AND CLICK SELECT.  IF YOUR NAME DOES NOT APPEAR, CLICK EXIT THEN REGISTER AS NEW "
      "STUDENT.",
      40, 88, 560, 48, 9.75, kWhite, false);
  Declaration& list = b.Add(K::List, "lstStudents", "", "", 120, 142, 400, 210, false);
  list.fontPoints = 10.5;
  list.foreColor = kBlack;
  list.backColor = kWhite;
  b.Button("cmdSelectName", "SELECT", "", 235, 364, 170, 40, false).fontPoints = 10.5;
  BlueText(b, "lblEnterName", "ENTER YOUR NAME AS YOU WANT IT TO APPEAR ON YOUR CERTIFICATE AND CLICK SUBMIT",
           40, 88, 560, 48, 9.75, kWhite, false);
  Declaration& name = b.Add(K::TextBox, "txtAcceptName", "", "", 120, 142, 400, 32, false);
  name.fontPoints = 12;
  // Names typed here are capped at 24 characters.
  name.maxLength = 24;
  BlueText(b, "lblWelcome", "", 40, 142, 560, 32, 13.5, kYellow, false);
  BlueText(b, "lblPasswordPrompt", "", 40, 190, 560, 44, 9.75, kWhite, false);
  BlueText(b, "lblPasswordTag", "PASSWORD", 100, 244, 170, 28, 9.75, kWhite, false).align = 1;
  BlueText(b, "lblPasswordAgainTag", "PASSWORD AGAIN", 100, 282, 170, 28, 9.75, kWhite, false).align = 1;
  // Each pair deduces as pair<const char*, double>. Both boxes mask what is typed, accept up to 64
  // characters and start hidden, 38 px apart, beside their tags.
  for (const auto& [box, y] : {std::pair{"txtPassword", 242.0}, std::pair{"txtPasswordAgain", 280.0}}) {
    Declaration& d = b.Add(K::TextBox, box, "", "", 280, y, 240, 32, false);
    d.passwordMask = true;
    d.maxLength = 64;
    d.fontPoints = 12;
  }
  b.Button("cmdSubmitName", "SUBMIT", "", 235, 334, 170, 42, false).fontPoints = 10.5;
  b.Button("cmdSignIn", "SIGN IN", "", 235, 334, 170, 42, false).fontPoints = 10.5;
  // CONTINUE and EXIT take the bottom corners: 20 + 170 = 190 and 450 + 170 = 620 of the 640 px
  // width. CONTINUE starts hidden.
  b.Button("cmdContinue", "CONTINUE", "", 20, 440, 170, 42, false).fontPoints = 10.5;
  b.Button("cmdExit", "EXIT", "", 450, 440, 170, 42).fontPoints = 10.5;

  // The certification screen: the record, the two examinations and the status.
  b.Window("frmCertification", "OBJECTIVE RESULTS", P::Fixed, 640, 530, true, kMenuBlue);
  BlueText(b, "lblTitle", "REACTOR OPERATOR CERTIFICATION", 20, 14, 600, 34, 16.5, kYellow);
  BlueText(b, "Label4", "STUDENT", 20, 56, 600, 20, 9, kWhite);
  BlueText(b, "lblWelcome", "", 20, 76, 600, 32, 13.5, kWhite);
  // One row per examination gives the frame, its button and its two value labels. The frames are
  // placed at x 20 and 330, so the two 290 px frames sit side by side with 20 px between them.
  const struct {
    const char* frame;
    const char* caption;
    const char* button;
    const char* score;
    const char* date;
    double x;
  } exams[] = {{"Frame2", "SIMULATOR EXAM", "cmdSimExam", "lblSimScore", "lblSimDate", 20},
               {"Frame1", "WRITTEN EXAM", "cmdWritten", "lblWrittenScore", "lblWrittenDate", 330}};
  for (const auto& e : exams) {
    Declaration& frame = b.Frame(e.frame, e.caption, e.x, 122, 290, 196);
    frame.backColor = kMenuBlue;
    frame.fontPoints = 10.5;
    // Passing e.frame as the parent qualifies it to, for example, "frmCertification.Frame2", so
    // the button and the labels below are placed inside that frame.
    b.Button(e.button, "TAKE EXAM", e.frame, 20, 28, 250, 40).fontPoints = 10.5;
    // SCORE and DATE are static texts rather than controls, at 9 points with align 0.
    b.Text(e.frame, "SCORE", 20, 78, 250, 16, 0, 9);
    b.Text(e.frame, "DATE", 20, 130, 250, 16, 0, 9);
    // Each value sits 18 px under its caption: the score at 96 and the date at 148, both white
    // boxes with dark blue 12-point text.
    for (const auto& [label, y] : {std::pair{e.score, 96.0}, std::pair{e.date, 148.0}}) {
      Declaration& value = b.Label(label, "", e.frame, 20, y, 250, 30);
      value.backColor = kWhite;
      value.foreColor = kDarkBlue;
      value.fontPoints = 12;
    }
  }
  BlueText(b, "Label1", "CURRENT STATUS", 20, 332, 600, 20, 9, kWhite);
  Declaration& status = b.Label("lblCertification", "", "", 60, 352, 520, 34);
  status.backColor = kWhite;
  status.foreColor = kDarkBlue;
  status.fontPoints = 12;
  BlueText(b, "Label3", "  OVERALL SCORE", 20, 396, 600, 20, 9, kWhite);
  Declaration& overall = b.Label("lblOverallScore", "", "", 220, 416, 200, 34);
  overall.backColor = kWhite;
  overall.foreColor = kDarkBlue;
  overall.fontPoints = 12;
  // CLEAR ALL EXAM DATA starts hidden; HELP and EXIT are visible.
  b.Button("cmdClearExams", "CLEAR ALL EXAM DATA", "", 20, 470, 230, 42, false).fontPoints = 10.5;
  b.Button("cmdInstructions", "HELP", "", 300, 470, 140, 42).fontPoints = 10.5;
  b.Button("cmdExit", "EXIT", "", 480, 470, 140, 42).fontPoints = 10.5;
  // kWindowRelations makes this question modal over frmCertification.
  YesNoWindow(b, "frmExitMessageClearExam", "THIS ACTION WILL RESET YOUR EXAM SCORES TO ZERO.",
              "ARE YOU SURE YOU WANT TO CLEAR YOUR EXAM DATA?", "cmdNo");
  ResultWindow(b, "frmCongratsSim");
  ResultWindow(b, "frmCongratsWritten");

  // The objective window and the panel's objective pop-up.
  b.Window("frmObjective", "OXA OPERATOR CERTIFICATION", P::Fixed, 760, 580, true, kDarkBlue);
  {
    // The heading label spans the 760 px window less 20 px margins, in yellow 20-point text on the
    // window's dark blue.
    Declaration& heading = b.Label("Label1", "OXA OPERATOR CERTIFICATION ", "", 20, 16, 720, 40);
    heading.fontPoints = 20;
    heading.foreColor = kYellow;
    heading.backColor = kDarkBlue;
    Declaration& tag = b.Label("lblObjectiveNumTag", "OBJECTIVE NO.", "", 160, 64, 300, 32);
    tag.align = 1;
    Declaration& number = b.Label("lblObjectiveNum", "", "", 468, 64, 120, 32);
    number.align = -1;
    // Pointers let one loop style both labels; they remain valid because the table has not
    // reallocated since the labels were added.
    for (Declaration* d : {&tag, &number}) {
      d->fontPoints = 15;
      d->foreColor = kWhite;
      d->backColor = kDarkBlue;
    }
    b.Add(K::RichText, "rtbObjective", "", "", 40, 106, 680, 380);
    b.Button("cmdExit", "EXIT CERTIFICATION", "", 40, 506, 280, 48).fontPoints = 10.5;
    b.Button("cmdContinue", "CONTINUE", "", 440, 506, 280, 48).fontPoints = 10.5;
  }
  // This pop-up reuses the control names lblObjectiveNumTag and lblObjectiveNum from frmObjective.
  // Because the qualified names carry different window prefixes, they do not clash.
  b.Window("frmPopObjective", "OBJECTIVE", P::Fixed, 440, 330, true, kWhite);
  {
    Declaration& tag = b.Label("lblObjectiveNumTag", "OBJECTIVE NO.", "", 10, 8, 200, 26);
    tag.align = 1;
    Declaration& number = b.Label("lblObjectiveNum", "", "", 216, 8, 80, 26);
    number.align = -1;
    for (Declaration* d : {&tag, &number}) {
      d->fontPoints = 12;
      d->foreColor = kDarkBlue;
      d->backColor = kWhite;
    }
    b.Add(K::RichText, "rtbPopObjective", "", "", 10, 40, 420, 280);
  }
  // Unlike the other yes/no windows, this window's NO button is named cmdN.
  YesNoWindow(b, "frmExitMessageObjective", "ALL POINTS WILL BE LOST.",
              "ARE YOU SURE YOU WANT TO EXIT THE EXAM?", "cmdN");
  // kWindowRelations makes all three end messages modal over frmPanel.
  EndMessageWindow(b, "frmScramMessageCert", "REACTOR SCRAM", "EXITING EXAMINATION");
  EndMessageWindow(b, "frmOutofPhaseMessageCert", "TURBINE GENERATOR TRIP", "EXITING EXAMINATION");
  EndMessageWindow(b, "frmPointsZeroMessage", "ALL OBJECIVE POINTS LOST", "EXITING CERTIFICATION");

  // The score screen.
  b.Window("frmScore", "OXA OPERATOR CERIFICATION", P::Fixed, 900, 600, true, kDarkBlue);
  {
    // The title label reuses the name lblObjectiveNum and spans the 900 px window less 20 px
    // margins.
    Declaration& heading = b.Label("lblObjectiveNum", "", "", 20, 16, 860, 40);
    heading.fontPoints = 20;
    heading.foreColor = kYellow;
    heading.backColor = kDarkBlue;
    // Each tuple deduces as (const char*, const char*, double); the captions at y 76 and 170 head
    // txtDuration and txtResults.
    for (const auto& [name, caption, y] :
         {std::tuple{"Label2", "TIME IN OBJECTIVE", 76.0}, std::tuple{"Label1", "EXIT PARAMETERS", 170.0}}) {
      Declaration& label = b.Label(name, caption, "", 40, y, 380, 26);
      label.fontPoints = 12;
      label.foreColor = kWhite;
      label.backColor = kDarkBlue;
      label.align = -1;
    }
    // txtDuration is a single line. The three results boxes allow several lines, and the
    // right-hand pair are given align 0.
    ReadOnlyBox(b, "txtDuration", 40, 104, 380, 40, false, 13.5);
    ReadOnlyBox(b, "txtResults", 40, 198, 380, 300, true, 12);
    ReadOnlyBox(b, "txtResults2", 460, 76, 400, 210, true, 12, 0);
    ReadOnlyBox(b, "txtResults3", 460, 300, 400, 198, true, 12, 0);
    b.Button("cmdExit", "EXIT", "", 40, 528, 240, 48).fontPoints = 10.5;
    b.Button("cmdContinue", "CONTINUE", "", 620, 528, 240, 48).fontPoints = 10.5;
  }
  YesNoWindow(b, "frmExitMessageScore", "ALL POINTS WILL BE LOST.", "ARE YOU SURE YOU WANT TO EXIT THE EXAM?",
              "cmdNo");

  // The written examination.
  b.Window("frmExam", "OXA OPERATOR CERTIFICATION", P::Fixed, 1000, 680, true, kMenuBlue);
  {
    BlueText(b, "Label1", "OPERATOR CERTIFICATION WRITTEN EXAM", 20, 8, 960, 34, 16.5, kYellow);
    BlueText(b, "Label11", "STUDENT", 20, 46, 300, 18, 9, kWhite);
    BlueText(b, "Label12", "EXAM BANK", 330, 46, 110, 18, 9, kWhite);
    Declaration& student = b.Label("lblWelcome", "", "", 20, 64, 300, 28);
    Declaration& bank = b.Label("lblBank", "", "", 330, 64, 110, 28);
    for (Declaration* d : {&student, &bank}) {
      d->backColor = kWhite;
      d->foreColor = kDarkBlue;
      d->fontPoints = 12;
    }
    BlueText(b, "lblQuestionNum", "", 460, 62, 380, 32, 13.5, kWhite);
    ReadOnlyBox(b, "txtQuestion", 20, 102, 820, 160, true, 11);
    // Four answer rows 78 px apart: k = 1 starts at y 272 and k = 4 at 272 + 234 = 506. Each
    // option button sits 20 px below its row's top, with the 70 px answer box beside it.
    for (int k = 1; k <= 4; ++k) {
      const double y = 272 + 78 * (k - 1);
      // Added with an empty name, which yields "frmExam."; the next line replaces it with the
      // indexed name. The caption's temporary digit string outlives the call, so Declare takes it
      // intact.
      Declaration& option = b.Add(K::OptionButton, "", std::to_string(k).c_str(), "", 20, y + 20, 48, 30);
      // Option buttons and answer boxes are indexed 1 to 4, while the question-number labels below
      // are indexed 0 to 19.
      option.name = Indexed("frmExam.Option1", k);
      option.foreColor = kWhite;
      option.backColor = kMenuBlue;
      option.fontPoints = 12;
      Declaration& answer = ReadOnlyBox(b, "", 72, y, 768, 70, true, 10.5);
      answer.name = Indexed("frmExam.txtAnswer", k);
    }
    // Twenty question numbers in two columns of ten: i / 10 picks the column and i % 10 the row.
    // For i = 13 that gives x 860 + 62 = 922 and y 102 + 99 = 201, with caption "14".
    for (int i = 0; i < 20; ++i) {
      const double x = 860 + 62 * (i / 10);
      const double y = 102 + 33 * (i % 10);
      // Each number starts red on white; its caption is i + 1, while its index is i.
      Declaration& index = b.Label("", std::to_string(i + 1).c_str(), "", x, y, 56, 28);
      index.name = Indexed("frmExam.Label8", i);
      index.foreColor = kRed;
      index.backColor = kWhite;
      index.fontPoints = 12;
    }
    // The instructions box sits under the number grid, whose last row ends at 102 + 297 + 28 = 427
    // px.
    ReadOnlyBox(b, "txtInstructions", 848, 442, 140, 140, true, 8.25, 0);
    BlueText(b, "Label9",
             "UNANSWERED QUESTIONS IN RED.  CLICK ON THE QUESTION NUMBER OR PREV - NEXT BUTTON TO ADVANCE",
             20, 586, 820, 36, 9, kWhite)
        .align = -1;
    // The '&' before a letter marks that letter as the button's access key.
    b.Button("cmdBack", "&PREV", "", 20, 624, 140, 44).fontPoints = 10.5;
    b.Button("cmdNext", "&NEXT", "", 170, 624, 140, 44).fontPoints = 10.5;
    b.Button("cmdLockIn", "LOCK-IN ANSWERS", "", 330, 624, 230, 44).fontPoints = 10.5;
    // Label3 starts empty, in yellow 13.5 points, between LOCK-IN ANSWERS and EXIT.
    BlueText(b, "Label3", "", 580, 630, 260, 32, 13.5, kYellow);
    b.Button("cmdExit", "EXIT", "", 860, 624, 120, 44).fontPoints = 10.5;
  }
  // The fixed line above the message that lock-in writes into lblIncomplete: both are read.
  b.Window("frmExitMessageLockin", "OXA", P::Fixed, 480, 190, true, kMenuBlue);
  BlueText(b, "lblMustComplete", "YOU MUST FIRST COMPLETE ALL QUESTIONS OR EXIT THE EXAM.", 16, 14, 448, 48,
           10.5, kWhite);
  BlueText(b, "lblIncomplete", "", 16, 68, 448, 48, 10.5, kWhite);
  // OK is this window's only button and the default one.
  b.Button("cmdOK", "OK", "", 185, 130, 110, 36).defaultButton = true;
  // Laid out by hand rather than with YesNoWindow: 520 x 190, with a taller first line and its
  // buttons at 130 and 280.
  b.Window("frmExitMessageExam", "OXA", P::Fixed, 520, 190, true, kMenuBlue);
  BlueText(b, "Label1", "YOUR EXAM IS NOT COMPLETE OR YOUR ANSWERS HAVE NOT BEEN LOCKED IN.", 16, 16, 488, 52,
           10.5, kWhite);
  BlueText(b, "Label2", "ARE YOU SURE YOU WANT TO EXIT?", 16, 74, 488, 26, 10.5, kWhite);
  b.Button("cmdYes", "YES", "", 130, 130, 110, 36);
  b.Button("cmdNo", "NO", "", 280, 130, 110, 36);
}

// Which window each window is shown over, and which windows hold the others while they are up. A small
// window stays above its owner; a modal one also takes every input of the program until it closes (its
// owner and everything else wait). The end-of-objective messages are modal: while one is up the run is
// over and the panel takes nothing more.
struct WindowRelation {
  // The bare window name that receives owner and modal.
  const char* window;
  // The bare name of the owning window; empty for windows shown over no other window.
  const char* owner;
  bool modal;
};
// Every window named here must be declared by Build, or SetWindowRelations throws. Names are
// matched exactly, so a window and its owner must be spelled as in their Window calls.
constexpr WindowRelation kWindowRelations[] = {
    {"frmResolutionLowTerminateMessage", "", true},
    {"frmAbout", "frmSplashReg", true},
    {"frmWelcomeOXA", "", true},
    {"frmDeleteICMessage", "frmCustomIC", true},
    {"frmPopSnapIC", "frmPanel", true},
    {"frmRodSelect", "frmPanel", false},
    {"frmRodPattern", "frmPanel", false},
    {"frmECCS", "frmPanel", false},
    {"frmPopTutorial", "frmPanel", false},
    {"frmPopObjective", "frmPanel", false},
    {"frmScramMessageCert", "frmPanel", true},
    {"frmOutofPhaseMessageCert", "frmPanel", true},
    {"frmPointsZeroMessage", "frmPanel", true},
    {"frmExitMessageObjective", "frmObjective", true},
    {"frmExitMessageScore", "frmScore", true},
    {"frmExitMessageClearExam", "frmCertification", true},
    {"frmExitMessageLockin", "frmExam", true},
    {"frmExitMessageExam", "frmExam", true},
};

// For each relation, a linear search finds the first Window declaration with that bare name and
// sets owner and modal on it. The kind test skips controls, whose names are always qualified
// anyway. Entries apply in table order, so a window listed twice keeps the later entry.
void SetWindowRelations(std::vector<Declaration>& declarations) {
  for (const WindowRelation& relation : kWindowRelations) {
    const auto it = std::find_if(declarations.begin(), declarations.end(), [&relation](const Declaration& d) {
      return d.kind == ControlKind::Window && d.name == relation.window;
    });
    // A missing window throws logic_error from Build, which surfaces on the first call to
    // Declarations or StaticItems, since both run Build.
    if (it == declarations.end()) throw std::logic_error(std::string("no window ") + relation.window);
    it->owner = relation.owner;
    it->modal = relation.modal;
  }
}

// clang-format off
Builder Build() {
  // Declares the windows in this order: panel, rod select, rod pattern, ECCS, start-up screens,
  // main menu, tutorial and demonstration menus, custom IC windows, the lesson pop-up, then the
  // certification windows. Relations are attached after that, and the count is checked last.
  Builder b;
  using K = ControlKind;
  using P = WindowPlacement;

  // ---- The control panel: 1024 x 700 design pixels, maximised ----
  b.Window("frmPanel", "  OXA NUCLEAR PLANT SIMULATOR", P::Maximised, 1024, 700, false);
  // Top row.
  b.Frame("fraICName", "INITIALIZATION CONDITION", 4, 4, 300, 48);
  // The panel is Maximised, not a tool window, on the default panel grey, with a design size of
  // 1024 x 700 px (15360 x 10500 twips). Top-row indicators sit 8 px inside their 48 px frames.
  b.Indicator("lblICName", "", "fraICName", 8, 16, 284, 26);
  b.Frame("fraTime", "TIME", 308, 4, 150, 48);
  b.Indicator("lblTime", "", "fraTime", 8, 16, 134, 26);
  // The SCORE frame and its indicator both start hidden.
  b.Frame("fraScore", "SCORE", 462, 4, 100, 48, false);
  b.Indicator("lblScore", "", "fraScore", 8, 16, 84, 26, false);
  // SHOW OBJECTIVE and ECCS share one rectangle at 570,10 and both start hidden.
  Declaration& objective = b.Button("cmdObjective", "SHOW OBJECTIVE", "", 570, 10, 130, 36, false);
  objective.defaultButton = true;  // Enter and Esc show and hide the objective
  objective.cancelButton = true;
  b.Button("cmdECCS", "ECCS", "", 570, 10, 130, 36, false);
  // EXIT SIMULATOR ends at 866 + 154 = 1020 px, 4 px inside the 1024 px design width.
  b.Button("cmdExitSim", "EXIT SIMULATOR", "", 866, 10, 154, 36);

  // Vessel: pressure, temperature and wide-range level.
  b.Frame("fraRPVPress", " RPV PRESS ", 4, 58, 120, 105);
  // Each vessel frame holds its indicator at 8,34 and its unit text at 86,44, in frames 109 px
  // apart.
  b.Indicator("LBLrpvpRESS", "0", "fraRPVPress", 8, 34, 74, 36);
  b.Text("fraRPVPress", "PSI", 86, 44, 32, 16);
  b.Frame("fraRPVTemp", " RPV TEMP ", 4, 167, 120, 105);
  b.Indicator("lblRPVTemp", "0", "fraRPVTemp", 8, 34, 74, 36);
  b.Text("fraRPVTemp", "DEG", 86, 44, 32, 16);
  b.Frame("fraRPVLevelWR", " RPV LEVEL ", 4, 276, 120, 105);
  b.Indicator("lblRPVLevelWR", "0", "fraRPVLevelWR", 8, 34, 74, 36);
  b.Text("fraRPVLevelWR", "IN", 86, 44, 32, 16);
  // Narrow-range level bar: 81 x 321 pixels (1215 x 4815 twips); the model sets the shapes' top and height
  // on a scale from 0.07 to 0.924 of the frame's height.
  b.Frame("fraRPVLevelNR", " RPV LEVEL ", 128, 58, 81, 321);
  // Worked numbers: 22.47 / 321 = 0.07 and (22.47 + 274.13) / 321 = 296.6 / 321 ≈ 0.924, so both
  // shapes and the scale span exactly that range. The yellow top shape starts with height 0, and
  // the blue bottom shape fills the whole span.
  b.Shape("shaRPVLevelTop", "fraRPVLevelNR", 10, 22.47, 26, 0, kYellow);
  b.Shape("shaRPVLevelBottom", "fraRPVLevelNR", 10, 22.47, 26, 274.13, kBlue);
  // Seven marks, from 220 at the top down to 160, over the same 274.13 px span as the bar.
  b.Scale(StaticKind::VScale, "fraRPVLevelNR", "220|210|200|190|180|170|160", 38, 22.47, 40, 274.13);
  b.Text("fraRPVLevelNR", "IN", 40, 300, 36, 16, 0);

  // Level control.
  b.Frame("fraLevelControl", "LEVEL CONTROL", 213, 58, 200, 323);
  b.Text("fraLevelControl", "STEAMFLOW", 8, 20, 184, 14);
  b.Indicator("lblSteamFlow", "0.0", "fraLevelControl", 8, 36, 110, 32);
  b.Text("fraLevelControl", "MLB/HR", 122, 44, 70, 16);
  b.Text("fraLevelControl", "FEED FLOW", 8, 84, 184, 14);
  b.Indicator("lblFeedFlow", "0.0", "fraLevelControl", 8, 100, 110, 32);
  b.Text("fraLevelControl", "MLB/HR", 122, 108, 70, 16);
  b.Text("fraLevelControl", "LEVEL SETPOINT", 8, 150, 184, 14);
  b.Indicator("lblLevelSetpoint", "", "fraLevelControl", 8, 166, 84, 34);
  // RAISE and LOWER are 20 px tall each, at 162 and 184, beside the 34 px setpoint indicator.
  b.Button("cmdLevelSetRaise", "RAISE", "fraLevelControl", 100, 162, 92, 20);
  b.Button("cmdLevelSetLower", "LOWER", "fraLevelControl", 100, 184, 92, 20);
  b.Text("fraLevelControl", "FEED PUMPS", 8, 226, 184, 14);
  b.Indicator("lblFeedPumps", "0", "fraLevelControl", 8, 242, 84, 34);
  b.Button("cmdStartFP", "START", "fraLevelControl", 100, 238, 92, 20);
  b.Button("cmdStopFP", "STOP", "fraLevelControl", 100, 260, 92, 20);

  // Alarm list.
  b.Frame("fraAlarmDisplay", "ALARM MESSAGE DISPLAY", 417, 58, 331, 323);
  // The alarm list fills its frame less a 6 px side margin: 6 + 319 + 6 = 331.
  b.Add(K::List, "lstAlarmDisplay", "", "fraAlarmDisplay", 6, 18, 319, 299).fontPoints = 8;

  // Rods, mode switch and scram.
  b.Frame("fraRodControl", " ROD CONTROL ", 752, 58, 268, 124);
  b.Text("fraRodControl", "  SELECTED ROD", 8, 18, 90, 14, 0);
  b.Indicator("lblSelected", "", "fraRodControl", 8, 34, 90, 32);
  b.Text("fraRodControl", "POSITION", 104, 18, 70, 14, 0);
  b.Indicator("lblPosition", "", "fraRodControl", 104, 34, 70, 32);
  b.Text("fraRodControl", "ROD GROUP", 180, 18, 80, 14, 0);
  b.Indicator("lblGroupNum", "", "fraRodControl", 180, 34, 80, 32);
  b.Button("cmdRodIn", "IN", "fraRodControl", 8, 78, 80, 36);
  b.Button("cmdRodOut", "OUT", "fraRodControl", 94, 78, 80, 36);
  b.Button("cmdSelect", "ROD SELECT", "fraRodControl", 180, 78, 80, 36);
  b.Frame("fraReactorMode", " REACTOR MODE", 752, 186, 268, 70);
  b.Button("cmdRun", "RUN", "fraReactorMode", 8, 24, 80, 36);
  b.Button("cmdStartup", "STARTUP", "fraReactorMode", 94, 24, 80, 36);
  b.Button("cmdShutdown", "SHUTDOWN", "fraReactorMode", 180, 24, 80, 36);
  // MANUAL SCRAM sits directly on the window rather than in a frame: 232 x 110 px, red, with white
  // 12-point text.
  Declaration& scram = b.Button("cmdManualScram", "MANUAL SCRAM", "", 770, 266, 232, 110);
  scram.backColor = kRed;
  scram.foreColor = kWhite;
  scram.fontPoints = 12;

  // Nuclear instruments: three bar frames of 240 x 100 pixels (3600 x 1500 twips); the model sets the bar
  // shapes' left and width on a scale from 0.032 to 0.966 of the frame's width.
  b.Frame("fraSRM", " SRM ", 4, 386, 240, 100);
  b.Indicator("lblSRM", "", "fraSRM", 8, 20, 96, 28);
  b.Text("fraSRM", "CPS", 106, 26, 34, 16);
  b.Text("fraSRM", "PERIOD", 144, 6, 60, 12, 0);
  b.Indicator("lblPeriod", "", "fraSRM", 144, 20, 60, 28);
  b.Text("fraSRM", "SEC", 206, 26, 32, 16);
  // Worked numbers: 7.68 / 240 = 0.032 and (7.68 + 224.16) / 240 = 231.84 / 240 = 0.966, the range
  // named above. The yellow and blue shapes start with the same rectangle.
  b.Shape("shaSRMLeft", "fraSRM", 7.68, 54, 224.16, 14, kYellow);
  b.Shape("shaSRMRight", "fraSRM", 7.68, 54, 224.16, 14, kBlue);
  // The scale spans the same 224.16 px as the bar.
  b.Scale(StaticKind::HScale, "fraSRM", "|1|2|3|4|5|6", 7.68, 68, 224.16, 22);
  b.Text("fraSRM", "10^", 8, 82, 30, 12);

  b.Frame("fraIRM", " IRM ", 4, 490, 240, 100);
  b.Indicator("lblIRM", "", "fraIRM", 8, 20, 70, 28);
  b.Text("fraIRM", " %", 80, 26, 24, 16);
  b.Text("fraIRM", "RANGE", 108, 6, 48, 12, 0);
  b.Indicator("lblRange", "", "fraIRM", 108, 20, 48, 28);
  b.Button("cmdIRMRaise", "UP", "fraIRM", 164, 14, 70, 18);
  b.Button("cmdIRMLower", "DOWN", "fraIRM", 164, 34, 70, 18);
  b.Shape("shaIRMLeft", "fraIRM", 7.68, 54, 224.16, 12, kYellow);
  b.Shape("shaIRMRight", "fraIRM", 7.68, 54, 224.16, 12, kBlue);
  // IRM has two scales stacked at 66 and 82 px, over the same span as the bar.
  b.Scale(StaticKind::HScale, "fraIRM", "0|10|20|30|40", 7.68, 66, 224.16, 16);
  b.Scale(StaticKind::HScale, "fraIRM", "0|25|50|75|100|125", 7.68, 82, 224.16, 16);

  b.Frame("fraAPRM", " APRM ", 4, 594, 240, 100);
  b.Indicator("lblAPRM", "", "fraAPRM", 8, 20, 70, 28);
  b.Text("fraAPRM", " %", 80, 26, 24, 16);
  b.Text("fraAPRM", "CORE FLOW", 116, 6, 70, 12, 0);
  b.Indicator("lblCoreFlow", "", "fraAPRM", 116, 20, 70, 28);
  b.Text("fraAPRM", " %", 188, 26, 24, 16);
  b.Shape("shaAPRMLeft", "fraAPRM", 7.68, 54, 224.16, 14, kYellow);
  b.Shape("shaAPRMRight", "fraAPRM", 7.68, 54, 224.16, 14, kBlue);
  b.Scale(StaticKind::HScale, "fraAPRM", "0|25|50|75|100|125", 7.68, 68, 224.16, 22);

  // SRM detector drive and recirculation.
  b.Frame("fraSRMDetector", " SRM DETECTOR", 248, 386, 240, 100);
  b.Indicator("lblSRMPos", "", "fraSRMDetector", 10, 24, 80, 32);
  b.Text("fraSRMDetector", "% W/D", 94, 32, 50, 16);
  b.Button("cmdSRMWithdraw", "OUT", "fraSRMDetector", 150, 18, 80, 32);
  b.Button("cmdSRMInsert", "IN", "fraSRMDetector", 150, 56, 80, 32);
  b.Frame("fraRecirc", " RECIRCULATION CONTROL ", 492, 386, 256, 100);
  b.Text("fraRecirc", " PUMP SPEED", 10, 18, 100, 12);
  b.Indicator("lblRecircSpeed", "", "fraRecirc", 10, 34, 80, 32);
  b.Text("fraRecirc", " %", 92, 42, 24, 16);
  b.Button("cmdRecircSpeedInc", "RAISE", "fraRecirc", 150, 18, 96, 32);
  b.Button("cmdRecircSpeedDec", "LOWER", "fraRecirc", 150, 56, 96, 32);
  b.Frame("fraMSIV", " MSIV", 752, 386, 268, 100);
  b.Button("cmdMSIVOpen", "OPEN", "fraMSIV", 16, 32, 112, 44);
  b.Button("cmdMSIVClose", "CLOSE", "fraMSIV", 140, 32, 112, 44);

  // Turbine generator.
  b.Frame("fraGovControl", " TURBINE GENERATOR ", 248, 490, 500, 204);
  b.Text("fraGovControl", "SPEED / LOAD", 8, 18, 110, 12, 0);
  b.Indicator("lblSpeedLoad", "0", "fraGovControl", 8, 32, 110, 34);
  // The RPM tag is a real Label control rather than a static text, styled like the static unit
  // tags: align -1, white on panel grey.
  Declaration& rpmTag = b.Add(K::Label, "lblRPMTag", "RPM", "fraGovControl", 120, 42, 40, 16);
  rpmTag.align = -1;
  rpmTag.foreColor = kWhite;  // a unit tag on the panel
  rpmTag.backColor = kPanelGrey;
  b.Text("fraGovControl", "GOV / LOAD SET", 168, 18, 110, 12, 0);
  b.Indicator("lblLoadSet", "0", "fraGovControl", 168, 32, 90, 34);
  b.Text("fraGovControl", "%", 262, 42, 20, 16);
  b.Text("fraGovControl", "BYPASS VALVES", 300, 18, 110, 12, 0);
  b.Indicator("lblBypassPos", "0", "fraGovControl", 300, 32, 90, 34);
  b.Text("fraGovControl", "%", 394, 42, 20, 16);
  b.Text("fraGovControl", "  RUNUP RATE", 8, 90, 114, 12, 0);
  b.Button("cmdRateFast", "FAST", "fraGovControl", 8, 106, 114, 36);
  b.Button("cmdRateSlow", "SLOW", "fraGovControl", 8, 146, 114, 36);
  b.Text("fraGovControl", "  TERM SPEED", 130, 90, 114, 12, 0);
  b.Button("cmdTermSpeed1800", "1800 RPM", "fraGovControl", 130, 106, 114, 36);
  b.Button("cmdTermSpeed900", "900 RPM", "fraGovControl", 130, 146, 114, 36);
  b.Text("fraGovControl", "GOV / LOAD SET", 252, 90, 114, 12, 0);
  b.Button("cmdLoadRaise", "RAISE", "fraGovControl", 252, 106, 114, 36);
  b.Button("cmdLoadLower", "LOWER", "fraGovControl", 252, 146, 114, 36);
  b.Text("fraGovControl", "GEN BKR", 374, 90, 114, 12, 0);
  b.Button("cmdBreakerClose", "CLOSE", "fraGovControl", 374, 106, 114, 36);
  b.Button("cmdBreakerOpen", "OPEN", "fraGovControl", 374, 146, 114, 36);

  // Generator: synchroscope, volts and frequency.
  b.Frame("fraGenSynch", " GEN SYNCH ", 752, 490, 150, 204);
  // For the synchroscope, the labels field carries the qualified name of the indicator below it
  // rather than marks.
  b.Scale(StaticKind::Synchroscope, "fraGenSynch", "frmPanel.lblGenSynch", 15, 18, 120, 120);
  b.Indicator("lblGenSynch", "360", "fraGenSynch", 30, 152, 70, 32);
  b.Text("fraGenSynch", "DEG", 104, 160, 40, 16);
  b.Frame("fraGenVolts", " GEN VOLTS ", 906, 490, 114, 100);
  b.Indicator("lblGenVolts", "0", "fraGenVolts", 8, 32, 70, 34);
  b.Text("fraGenVolts", "KV", 82, 42, 28, 16);
  b.Frame("fraGenFreq", " GEN FREQ ", 906, 594, 114, 100);
  b.Indicator("lblGenFreq", "0", "fraGenFreq", 8, 32, 70, 34);
  b.Text("fraGenFreq", "HZ", 82, 42, 28, 16);

  // Menu bar.
  b.Menu("mnuSaveIC", "Save As New IC     ", "");
  b.Menu("mnuNone", "&Help", "");
  b.Menu("mnuHelp", "OXA Help System", "mnuNone");
  b.Menu("mnuMap", "Print/View Power to Flow Operating Map", "mnuNone");
  b.Menu("mnuSheet", "Print/View Rod Sequence Checkoff Sheet", "mnuNone");
  b.Menu("mnuGettingStarted", "Print/View Getting Started Guide", "mnuNone");
  b.Menu("mnuKestrow", "", "mnuNone");

  // ---- Rod selection: 0.9 of the screen, dark blue; the 185 rod buttons stand on the core grid ----
  b.Window("frmRodSelect", "  Control Rod Select Panel", P::ScreenShare, 1000, 560, true, kDarkBlue, 0.9, 0.9);
  // The rod buttons: rod n (index n - 1) at left 480 + 720 (X - 2) / 4 and top 720 + 480 (59 - Y) / 4
  // twips, 612 x 372 twips, for its column X and row Y; a 15 x 15 grid with the corners empty.
  for (int rod = 1; rod <= 185; ++rod) {
    // Declared directly rather than through Add, so the position below is already in twips and is
    // not multiplied by 15. Indexed gets rod - 1, so rod 1 has index 0 and rod 185 index 184.
    Declaration d = Declare(Indexed("frmRodSelect.Command1", rod - 1), K::Button, "", true);
    // For column X = 10 and row Y = 31: left = 480 + 720 × 8 / 4 = 1920 twips and top = 720 + 480
    // × 28 / 4 = 4080 twips. A step of 4 in X moves 720 twips past a 612-twip button, and a step
    // of 4 in Y moves 480 twips past a 372-twip one, leaving 108 twips between buttons either way.
    d.left = 480 + 720.0 * (RodColumn(rod) - 2) / 4;
    d.top = 720 + 480.0 * (59 - RodRow(rod)) / 4;
    d.width = 612;
    d.height = 372;
    d.fontPoints = 6.75;
    b.declarations.push_back(std::move(d));
  }
  // The side buttons start at x 800 px, to the right of the rod grid.
  b.Button("cmdNextRodWD", "NEXT ROD WITHDRAW", "", 800, 48, 170, 44);
  b.Button("cmdNextRodINS", "NEXT ROD INSERT", "", 800, 104, 170, 44);
  // CANCEL SELECT is this window's cancel button.
  b.Button("cmdCancelSelect", "CANCEL SELECT", "", 800, 160, 170, 44).cancelButton = true;
  b.Button("cmdRodPattern", "ROD PATTERN", "", 800, 216, 170, 44);
  // The error label starts hidden, in red 12-point text on the window's dark blue.
  Declaration& error = b.Label("lblSelectError", "", "", 780, 290, 210, 60, false);
  error.foreColor = kRed;
  error.backColor = kDarkBlue;
  error.fontPoints = 12;

  // ---- Rod pattern report: 0.7 of the screen's width and 0.8 of its height, white ----
  b.Window("frmRodPattern", "Control Rod Pattern", P::ScreenShare, 700, 570, true, kWhite, 0.7, 0.8);
  Declaration& printout = b.Label("Printout", "", "", 16, 12, 660, 500);
  printout.fontPoints = 9;
  printout.align = -1;
  printout.backColor = kWhite;
  b.Button("cmdDone", "DONE", "", 16, 524, 120, 34);

  // ---- Emergency core cooling: 53 % x 38 % of the screen, a tool window on dark blue ----
  b.Window("frmECCS", "EMERGENCY CORE COOLING SYSTEMS", P::ScreenShare, 530, 285, true, kDarkBlue, 0.53, 0.38);
  // One column per system. open and closed are null for systems without injection-valve lamps, and
  // the loop then skips those two labels and the INJ VLV tag.
  struct EccsColumn {
    const char* status;
    const char* flow;
    const char* name;
    const char* open;
    const char* closed;
    double x;
  };
  // Columns sit 108 px apart at 12, 120, 228 and 336, each 96 px wide.
  const EccsColumn columns[] = {
      {"lblLPCIStatus", "lblLPCIFlow", "LPCI", "lblLPCIOpen", "lblLPCIClosed", 12},
      {"lblCSSStatus", "lblCSSFlow", "CORE SPRAY", "lblCSSOpen", "lblCSSClosed", 120},
      {"lblHPCIStatus", "lblHPCIFlow", "HPCI", nullptr, nullptr, 228},
      {"lblRCICStatus", "lblRCICFlow", "RCIC", nullptr, nullptr, 336},
  };
  // Per column: status at y 12, name at 44, flow at 70, FLOW tag at 102; where valve lamps exist,
  // they go at 128 with the INJ VLV tag at 152.
  for (const EccsColumn& c : columns) {
    b.Indicator(c.status, "STDBY", "", c.x, 12, 96, 30).fontPoints = 10.5;
    // An empty parent places the static text on the window itself, which Qualified stores as no
    // parent.
    b.Text("", c.name, c.x, 44, 96, 16, 0, 10.5);
    b.Indicator(c.flow, "0", "", c.x, 70, 96, 30).fontPoints = 10.5;
    b.Text("", "FLOW", c.x, 102, 96, 16, 0, 10.5);
    if (c.open != nullptr) {
      b.Label(c.open, "OPEN", "", c.x, 128, 46, 22).fontPoints = 7.5;
      // CLOSED sits 50 px right of OPEN, both 46 px wide, filling the 96 px column with 4 px
      // between them.
      b.Label(c.closed, "CLOSED", "", c.x + 50, 128, 46, 22).fontPoints = 7.5;
      b.Text("", "INJ VLV", c.x, 152, 96, 14, 0);
    }
  }
  // The SRV indicator forms a fifth column at 444, 76 px wide, ending 10 px inside the 530 px
  // window.
  b.Indicator("lblSRVPosition", "CLSD", "", 444, 12, 76, 30).fontPoints = 10.5;
  b.Text("", "SRV", 444, 44, 76, 16, 0, 10.5);
  b.Button("cmdSmallBreak", "SMALL STEAMLINE BREAK", "", 12, 190, 168, 40);
  b.Button("cmdSORV", "STUCK OPEN RELIEF VALVE", "", 186, 190, 168, 40);
  b.Button("cmdDBA", "LARGE BREAK (DBA)", "", 360, 190, 160, 40);
  b.Button("cmdExit", "CLOSE PANEL", "", 186, 240, 168, 34);

  // ---- Start-up: the title screen, the About box and the welcome screen ----
  b.Window("frmBlankSplash", "   OXA PLANT SIMULATOR", P::Maximised, 1024, 700, false, kDarkBlue);
  // Backdrop also sets frameless, so this maximised dark-blue window has no border.
  b.Backdrop();
  // 7200 / 15 = 480 and 4665 / 15 = 311 px; Window multiplies back by 15, so the stored size is
  // 7200 x 4665 twips.
  b.Window("frmResolutionLowTerminateMessage", "OXA", P::Fixed, 7200 / kTwipsPerPixel, 4665 / kTwipsPerPixel,
           true, Rgb(0, 0, 192));
  // Frameless must follow the Window call directly, because it edits declarations.back().
  b.Frameless();
  {
    Declaration& note = b.Label("Label1", "NOTE", "", 20, 16, 440, 30);
    note.fontPoints = 16.5;
    note.foreColor = kYellow;
    Declaration& low = b.Label("Label3",
                               "YOUR SCREEN RESOLUTION APPEARS TO BE TOO LOW.  A MINIMUM OF 1024 x 768 IS REQUIRED.  "
                               "PLEASE EXIT AND ADJUST YOUR SCREEN RESOLUTION (1280 X 1024 RECOMMENDED) AND RESTART "
                               "THE PROGRAM.",
                               "", 20, 56, 440, 86);
    Declaration& sure = b.Label("Label2",
                                "IF YOU ARE SURE THAT YOU HAVE THE REQUIRED, MINIMUM SCREEN RESOLUTION, AND THIS "
                                "MESSAGE HAS APPEARED IN ERROR, OR IF YOU CHOOSE TO OPERATE THE PROGRAM AT LOW "
                                "SCREEN RESOLUTION, CLICK CONTINUE TO LAUNCH THE PROGRAM.",
                                "", 20, 148, 440, 86);
    for (Declaration* text : {&low, &sure}) {
      text->fontPoints = 9.75;
      text->foreColor = kWhite;
    }
    // Each of the three texts gets the window's blue: the NOTE heading in yellow at 16.5 points,
    // the two notices in white at 9.75.
    for (Declaration* text : {&note, &low, &sure}) text->backColor = Rgb(0, 0, 192);
    b.Button("cmdYes", "EXIT AND ADJUST", "", 40, 252, 180, 40).fontPoints = 10.5;
    b.Button("cmdContinue", "CONTINUE", "", 260, 252, 180, 40).fontPoints = 10.5;
  }
  // The splash window has an empty caption and no frame; its content sits in a white Frame1 inset
  // 12 px, with the three buttons below it.
  b.Window("frmSplashReg", "", P::Fixed, 560, 380, true, kDarkBlue);
  b.Frameless();
  {
    b.Frame("Frame1", "", 12, 12, 536, 292).backColor = kWhite;
    // The image key goes in the caption field; the same two keys, "reactor" and "plant", recur in
    // later windows.
    b.Add(K::Image, "Image1", "reactor", "Frame1", 16, 20, 120, 200);
    b.Add(K::Image, "Image2", "plant", "Frame1", 400, 20, 120, 200);
    Declaration& title = b.Label("Label2", "", "Frame1", 140, 40, 256, 70);
    title.fontPoints = 36;
    title.foreColor = kDarkBlue;
    title.backColor = kWhite;
    Declaration& subtitle = b.Label("Label1", "", "Frame1", 140, 120, 256, 60);
    subtitle.fontPoints = 13.5;
    subtitle.foreColor = kDarkBlue;
    subtitle.backColor = kWhite;
    Declaration& web = b.Label("Label3", "", "Frame1", 16, 246, 504, 24);
    web.fontPoints = 9;
    web.foreColor = kBlack;
    web.backColor = kWhite;
    b.Button("cmdEnter", "ENTER", "", 12, 320, 170, 44).fontPoints = 10.5;
    b.Button("cmdAbout", "ABOUT OXA", "", 195, 320, 170, 44).fontPoints = 10.5;
    b.Button("cmdExit", "EXIT OXA", "", 378, 320, 170, 44).fontPoints = 10.5;
  }
  b.Window("frmAbout", " About OXA", P::Fixed, 440, 250, true, kButtonFace);
  {
    b.Add(K::Image, "Image1", "reactor", "", 16, 16, 80, 130);
    Declaration& title = b.Label("lblTitle", "OXA Reactor Simulator ", "", 110, 16, 314, 28);
    title.fontPoints = 13.5;
    title.align = -1;
    b.Label("lblVersion", "", "", 110, 50, 314, 22).align = -1;
    Declaration& legal = b.Label("lblCopyright", "", "", 110, 80, 314, 44);
    legal.align = -1;
    // Only lblCopyright and lblDescription here are given bold = false.
    legal.bold = false;
    // The maker's web site address, which the contact lines below refer to.
    b.Label("lblWebAddress", "", "", 110, 126, 314, 20).align = -1;
    Declaration& contact = b.Label("lblDescription", "", "", 16, 150, 408, 44);
    contact.align = -1;
    contact.bold = false;
    b.Button("cmdOK", "OK", "", 330, 204, 94, 32).defaultButton = true;
  }
  b.Window("frmWelcomeOXA", "  OXA SIMULATOR TUTORIAL", P::Fixed, 640, 470, true, Rgb(0, 0, 192));
  {
    // The lambda captures the builder by reference and always places the text at x 20, 380 px
    // wide, on the window's blue.
    const auto text = [&b](const char* name, const char* caption, double y, double h, double points, Color color) {
      Declaration& d = b.Label(name, caption, "", 20, y, 380, h);
      d.fontPoints = points;
      d.foreColor = color;
      d.backColor = Rgb(0, 0, 192);
    };
    text("Label5", "WELCOME TO OXA", 16, 34, 18, kYellow);
    text("Label1",
         "BEFORE STARTING THE PROGRAM,  YOU MAY WANT TO PRINT THE FOLLOWING DOCUMENTS IF YOU DON'T ALREADY HAVE "
         "THEM (ADOBE ACROBAT PDF FORMAT).",
         60, 70, 10.5, kWhite);
    b.Button("cmdGettingStarted", "OXA GETTING STARTED GUIDE", "", 40, 140, 340, 36).fontPoints = 9;
    b.Button("cmdRodSequence", "CONTROL ROD SEQUENCE CHECKOFF SHEET", "", 40, 184, 340, 36).fontPoints = 9;
    b.Button("cmdP2FlowMap", "POWER TO FLOW OPERATING MAP", "", 40, 228, 340, 36).fontPoints = 9;
    text("Label4",
         "THESE DOCUMENTS CAN ALSO BE ACCESSED FROM WITHIN THE PROGRAM BY CLICKING ON HELP AT THE TOP OF THE "
         "REACTOR CONTROL PANEL.",
         276, 70, 10.5, kWhite);
    // Image2 is inset 4 px on each side of Frame1: 208 - 8 = 200 and 300 - 8 = 292.
    b.Frame("Frame1", "", 412, 60, 208, 300).backColor = Rgb(0, 0, 192);
    b.Add(K::Image, "Image2", "plant", "Frame1", 4, 4, 200, 292);
    // The check box is added directly with Add, in white on the window's blue, at the foot of the
    // window.
    Declaration& check = b.Add(K::CheckBox, "Check1", "SHOW THIS SCREEN EACH TIME OXA IS STARTED", "", 20, 370, 400, 24);
    check.foreColor = kWhite;
    check.backColor = Rgb(0, 0, 192);
    b.Button("cmdContinue", "CONTINUE", "", 480, 414, 140, 40).fontPoints = 10.5;
  }

  // ---- Main menu: 9300 x 5805 twips, borderless, on a brighter blue ----
  b.Window("frmInit", "  OXA SIMULATOR", P::Fixed, 9300 / kTwipsPerPixel, 5805 / kTwipsPerPixel, true,
           Rgb(0, 0, 192));
  b.Frameless();
  {
    // The main menu's values are in twips. Multiplying by t = 1/15 gives design pixels, which Add
    // multiplies by 15 again, so 960 × t becomes 960 twips, up to floating-point rounding.
    constexpr double t = 1 / kTwipsPerPixel;  // the main menu's places are given in twips
    Declaration& title = b.Label("lbl2", "OXA SIMULATOR MENU", "", 960 * t, 360 * t, 4335 * t, 375 * t);
    title.foreColor = kYellow;
    title.backColor = Rgb(0, 0, 192);
    title.fontPoints = 16.5;
    const struct {
      const char* name;
      const char* caption;
      double left, top;
    } headings[] = {{"Label2", "TRAINING", 2040, 960},
                    {"Label1", "INITIALIZATION CONDITIONS", 1080, 2040},
                    {"Label3", "RESOURCES", 2040, 4680}};
    // The three headings are each 3600 x 330 twips, white 12-point text with align -1.
    for (const auto& h : headings) {
      Declaration& heading = b.Label(h.name, h.caption, "", h.left * t, h.top * t, 3600 * t, 330 * t);
      heading.foreColor = kWhite;
      heading.backColor = Rgb(0, 0, 192);
      heading.fontPoints = 12;
      heading.align = -1;
    }
    const struct {
      const char* name;
      const char* caption;
      double left, top, width, height;
    } buttons[] = {{"cmdTutorial", "OXA TUTORIAL", 240, 1440, 2652, 348},
                   {"cmdCertification", "CERTIFICATION", 3360, 1440, 2655, 348},
                   {"cmdIC_SR", "SOURCE RANGE", 240, 2520, 2652, 348},
                   {"cmdIC_20", "20 PERCENT POWER", 3360, 2520, 2652, 348},
                   {"cmdIC_IR", "INTERMEDIATE RANGE", 240, 3000, 2652, 348},
                   {"cmdIC_40", "40 PERCENT POWER", 3360, 3000, 2652, 348},
                   {"cmdIC_TS", "TURBINE STARTUP", 240, 3480, 2652, 348},
                   {"cmdIC_100", "100 PERCENT POWER", 3360, 3480, 2652, 348},
                   {"cmdCustomIC", "CUSTOM IC", 1680, 4080, 2652, 348},
                   {"cmdManual", "OXA USER MANUAL", 240, 5160, 2295, 348},
                   {"cmdKestrow", "KESTROW NUCLEAR SERVICES", 3000, 5160, 3255, 348},
                   {"Command1", "HELP", 6840, 5160, 975, 348},
                   {"cmdExit", "EXIT", 8040, 5160, 972, 346}};
    for (const auto& button : buttons) {
      // Each button keeps its twip size. cmdKestrow gets 9 points and the rest 10.5; the name is
      // compared as a string_view, because comparing the raw const char* would compare pointers.
      b.Button(button.name, button.caption, "", button.left * t, button.top * t, button.width * t,
               button.height * t)
          .fontPoints = std::string_view(button.name) == "cmdKestrow" ? 9 : 10.5;  // the longest caption
    }
    b.Frame("Frame1", "", 6240 * t, 480 * t, 2772 * t, 3852 * t).backColor = Rgb(0, 0, 192);
    // 2772 twips is 184.8 px; less 8 gives 176.8 px, which insets the image 4 px on each side of
    // the frame.
    b.Add(K::Image, "Image2", "plant", "Frame1", 4, 4, 2772 * t - 8, 3852 * t - 8);
  }
  // A second maximised backdrop like frmBlankSplash, with the same caption and colour.
  b.Window("frmBlank", "   OXA PLANT SIMULATOR", P::Maximised, 1024, 700, false, kDarkBlue);
  b.Backdrop();

  // ---- Tutorial menu ----
  b.Window("frmTutorial", "OXA SIMULATOR TUTORIAL", P::Fixed, 620, 420, true, Rgb(0, 0, 192));
  {
    Declaration& title = b.Label("lbl2", "OXA TUTORIAL", "", 20, 16, 380, 28);
    title.foreColor = kYellow;
    title.backColor = Rgb(0, 0, 192);
    title.fontPoints = 16.5;
    const struct {
      const char* label;
      const char* lesson;
      const char* button;
      const char* caption;
      double left, top;
    } lessons[] = {{"Label1", "LESSON 1", "cmdIntro", "INTRODUCTION", 110, 58},
                   {"Label2", "LESSON 2", "cmdGoCritical", "REACTOR CRITICALITY", 16, 128},
                   {"Label3", "LESSON 3", "cmdHeatup", "REACTOR HEATUP", 16, 198},
                   {"Label4", "LESSON 4", "cmdTurbine", "TURBINE STARTUP", 16, 268},
                   {"Label5", "LESSON 5", "cmdP2Flow", "RAISING CORE FLOW", 212, 128},
                   {"Label6", "LESSON 6", "cmd100", "100 PERCENT POWER", 212, 198},
                   {"Label7", "LESSON 7", "cmdAccidents", "TRANSIENTS/ACCIDENTS", 212, 268}};
    // Each LESSON label is 18 px tall, with its button 20 px below and 32 px tall. Columns sit at
    // 16 and 212 with rows 70 px apart, while LESSON 1 is centred alone at 110.
    for (const auto& l : lessons) {
      Declaration& label = b.Label(l.label, l.lesson, "", l.left, l.top, 180, 18);
      label.foreColor = kWhite;
      label.backColor = Rgb(0, 0, 192);
      label.fontPoints = 10.5;
      b.Button(l.button, l.caption, "", l.left, l.top + 20, 180, 32).fontPoints = 9;
    }
    b.Frame("Frame1", "", 412, 58, 192, 262).backColor = Rgb(0, 0, 192);
    b.Add(K::Image, "Image1", "reactor", "Frame1", 4, 4, 184, 254);
    b.Button("cmdHelp", "HELP", "", 16, 360, 120, 34).fontPoints = 9;
    b.Button("cmdExit", "EXIT", "", 484, 360, 120, 34).fontPoints = 9;
  }

  // ---- Demonstrations: seven transients and three accidents ----
  b.Window("frmAccidents", "OXA REACTOR SIMULATOR", P::Fixed, 620, 560, true, Rgb(0, 0, 192));
  {
    const struct {
      const char* name;
      const char* caption;
      double top;
      double points;
      Color color;
    } headings[] = {{"Label1", "OXA TUTORIAL", 12, 16.5, kYellow},
                    {"Label2", "TRANSIENT AND ACCIDENT DEMONSTRATIONS", 44, 12, kWhite},
                    {"Label3", "TRANSIENTS", 80, 10.5, kWhite},
                    {"Label4", "ACCIDENTS", 368, 10.5, kWhite}};
    for (const auto& h : headings) {
      // Headings above 11 points get a 28 px row and the rest 20 px, so the 16.5- and 12-point
      // headings are 28 px tall and the 10.5-point ones 20 px.
      Declaration& heading = b.Label(h.name, h.caption, "", 20, h.top, 580, h.points > 11 ? 28 : 20);
      heading.foreColor = h.color;
      heading.backColor = Rgb(0, 0, 192);
      heading.fontPoints = h.points;
    }
    const char* const transients[][2] = {{"cmdAccidentScram", "REACTOR MANUAL SCRAM"},
                                         {"cmdAccidentHighPress", "REACTOR VESSEL HIGH PRESSURE SCRAM"},
                                         {"cmdAccidentLowLevel", "REACTOR VESSEL LOW WATER LEVEL SCRAM"},
                                         {"cmdAccidentIRM", "INTERMEDIATE RANGE MONITOR UPSCALE SCRAM"},
                                         {"cmdAcidentFPTrip", "REACTOR FEED PUMP TRIP"},
                                         {"cmdAccidentTGTrip", "TURBINE GENERATOR TRIP"},
                                         {"cmdAccidentMSIV", "MAIN STEAM ISOLATION VALVE CLOSURE"}};
    double y = 102;
    // Seven transient buttons 38 px apart from 102: the last starts at 102 + 6 × 38 = 330 and ends
    // at 364, just above the ACCIDENTS heading at 368.
    for (const auto& t : transients) {
      b.Button(t[0], t[1], "", 110, y, 400, 34).fontPoints = 9;
      y += 38;
    }
    const char* const accidents[][2] = {{"cmdAccidentSmallSteamline", "SMALL STEAMLINE BREAK INSIDE PRIMARY CONTAINMENT"},
                                        {"cmdAccidentSORV", "SCRAM AND STUCK OPEN SAFETY RELIEF VALVE"},
                                        {"cmdAccidentDBA", "DESIGN BASIS LOSS OF COOLANT ACCIDENT"}};
    // Accidents restart at 390, giving 390, 428 and 466; the last ends at 500, above EXIT at 512.
    y = 390;
    for (const auto& a : accidents) {
      b.Button(a[0], a[1], "", 110, y, 400, 34).fontPoints = 9;
      y += 38;
    }
    b.Button("cmdExit", "EXIT", "", 250, 512, 120, 34).fontPoints = 9;
  }

  // ---- Custom initial conditions: the ten slots ----
  b.Window("frmCustomIC", "OXA REACTOR SIMULATOR", P::Fixed, 640, 500, true, Rgb(0, 0, 192));
  {
    const struct {
      const char* name;
      const char* caption;
      double left, top, width;
      double points;
      Color color;
    } headings[] = {{"Label2", "CUSTOM IC SELECTION", 20, 10, 600, 16.5, kYellow},
                    {"Label3", "IC", 20, 44, 40, 10.5, kWhite},
                    {"Label4", "IC DESCRIPTION", 70, 44, 540, 10.5, kWhite}};
    for (const auto& h : headings) {
      Declaration& heading = b.Label(h.name, h.caption, "", h.left, h.top, h.width, 24);
      heading.foreColor = h.color;
      heading.backColor = Rgb(0, 0, 192);
      heading.fontPoints = h.points;
    }
  }
  // Ten slots 36 px apart: i = 1 at y 70 and i = 10 at 70 + 324 = 394. The loop sits outside the
  // braces, but window_ is still frmCustomIC, so these controls belong to it.
  for (int i = 1; i <= 10; ++i) {
    const double y = 70 + 36 * (i - 1);
    const std::string number = std::to_string(i);
    // Added with an empty name and then renamed to the indexed name, with indexes 1 to 10. The
    // next line sets the caption through declarations.back(), which is that same button, to the
    // slot number.
    b.Button("", "", "", 20, y, 40, 30).name = Indexed("frmCustomIC.cmdCustomIC", i);
    b.declarations.back().caption = number;
    // Each slot label starts as "EMPTY", on white, at 9 points.
    Declaration& name = b.Label("", "EMPTY", "", 70, y, 550, 30);
    name.name = Indexed("frmCustomIC.lblCustomICName", i);
    name.backColor = kWhite;
    name.align = -1;
    name.fontPoints = 9;
  }
  // LOAD IC and DELETE IC start hidden; HELP and EXIT are visible.
  b.Button("cmdLoadIC", "LOAD IC", "", 20, 440, 140, 40, false);
  b.Button("cmdDeleteIC", "DELETE IC", "", 170, 440, 140, 40, false);
  b.Button("cmdInstructions", "HELP", "", 320, 440, 140, 40);
  b.Button("cmdExit", "EXIT", "", 480, 440, 140, 40);
  b.Window("frmDeleteICMessage", "OXA", P::Fixed, 460, 170, true, Rgb(0, 0, 192));
  {
    Declaration& l1 = b.Label("Label1", "DELETING THIS CUSTOM IC WILL PERMANENTLY REMOVE IT.", "", 16, 16, 428, 24);
    Declaration& l2 = b.Label("Label2", "ARE YOU SURE YOU WANT DELETE IT?", "", 16, 48, 428, 24);
    for (Declaration* l : {&l1, &l2}) {
      l->foreColor = kWhite;
      l->backColor = Rgb(0, 0, 192);
      l->fontPoints = 10.5;
    }
    b.Button("cmdYes", "YES", "", 100, 110, 110, 36);
    b.Button("cmdNo", "NO", "", 250, 110, 110, 36);
  }
  // SAVE IC starts hidden, while EXIT WITHOUT SAVING is visible.
  b.Window("frmPopSnapIC", "Custom IC", P::Fixed, 520, 220, true, Rgb(0, 0, 192));
  {
    Declaration& heading = b.Label("Label2", "CUSTOM IC DESCRIPTION", "", 16, 12, 488, 28);
    heading.foreColor = kYellow;
    heading.backColor = Rgb(0, 0, 192);
    heading.fontPoints = 14;
    Declaration& prompt = b.Label("Label1", "", "", 16, 46, 488, 44);
    prompt.foreColor = kWhite;
    prompt.backColor = Rgb(0, 0, 192);
    prompt.fontPoints = 10.5;
    b.Add(K::TextBox, "txtCustomICName", "", "", 16, 100, 488, 30);
    b.Button("cmdSaveIC", "SAVE IC", "", 16, 158, 200, 40, false);
    b.Button("cmdAbort", "EXIT WITHOUT SAVING", "", 304, 158, 200, 40);
  }
  // The lesson pop-up: 5925 x 3840 twips, a sizable tool window that floats over the panel; the engine
  // places it. Access keys M, B and N; NEXT is the default button.
  b.Window("frmPopTutorial", " OXA TUTORIAL", P::ScreenShare, 5925 / kTwipsPerPixel, 3840 / kTwipsPerPixel,
           true, kButtonFace, 0.4, 0.31);
  // Marks frmPopTutorial, whose design size is 5925 / 15 = 395 by 3840 / 15 = 256 px, shown at 0.4
  // by 0.31 of the screen.
  b.Sizable();
  {
    // With t = 1/15 again, the twip values below pass through Add unchanged; for example Label1
    // starts at 120 twips.
    constexpr double t = 1 / kTwipsPerPixel;
    Declaration& panel = b.Label("Label1", "", "", 120 * t, 120 * t, 5655 * t, 3135 * t);
    panel.backColor = kWhite;
    b.Add(K::RichText, "rtbTutorial", "", "", 240 * t, 240 * t, 5415 * t, 2895 * t);
    b.Button("cmdMoreInfo", "&MORE INFO", "", 120 * t, 3360 * t, 1452 * t, 348 * t).fontPoints = 9;
    b.Button("cmdPrev", "&BACK", "", 3840 * t, 3360 * t, 852 * t, 348 * t).fontPoints = 9;
    Declaration& next = b.Button("cmdNext", "&NEXT", "", 4920 * t, 3360 * t, 852 * t, 348 * t);
    next.fontPoints = 9;
    next.defaultButton = true;
  }
  // The certification windows come last, but still before SetWindowRelations, which needs several
  // of them.
  BuildCertificationWindows(b);
  SetWindowRelations(b.declarations);
  // The count is checked once, after every declaration is in; any total up to kMaxDeclarations
  // passes, and more throws.
  if (b.declarations.size() > kMaxDeclarations) throw std::logic_error("the window layout table outgrew its room");
  return b;
}
// clang-format on

}  // namespace

// The Builder is built on the first call and kept in a function-local static, which the language
// initialises once even with concurrent callers; later calls return the same vector. If Build
// throws, the static stays uninitialised and the next call tries again.
const std::vector<Declaration>& Declarations() {
  static const Builder built = Build();
  return built.declarations;
}

// Runs its own Build, separate from the one Declarations keeps, and retains only that build's
// statics vector in its own static.
const std::vector<StaticItem>& StaticItems() {
  static const std::vector<StaticItem> statics = Build().statics;
  return statics;
}

// Default point size per control kind: Indicator 10.5, List 8, TextBox 9, and 7.5 for every other
// kind, the same 7.5 that Builder's Text uses by default.
double DesignFontPoints(ControlKind kind) {
  switch (kind) {
    case ControlKind::Indicator:
      return 10.5;
    case ControlKind::List:
      return 8;
    case ControlKind::TextBox:
      return 9;
    default:
      return 7.5;
  }
}

}  // namespace oxa
