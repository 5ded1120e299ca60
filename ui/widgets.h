// The widgets that stand for the controls of the view state: one per declared control, named after it,
// painted with vector drawing at their real size so that they stay crisp at any scale. A widget draws what
// its control says and reports the user's input; it decides nothing.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QStaticText>
#include <QTextBrowser>
#include <QTextEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "core/actions.h"
#include "core/view_state.h"
#include "core/window_layout.h"

namespace oxa::ui {

QColor ToQColor(Color color);

// The design font: Arial's metric twin where installed, a sans-serif otherwise, at `points` scaled by
// `scale` (design pixels to widget pixels).
QFont DesignFont(double points, double scale, bool bold = true);

// What a widget reports: the user pressed or released a mouse button on it, clicked it, or typed.
struct InputEvent {
  enum class Kind { MouseDown, MouseUp, Click, Change, Choose, Unload };
  Kind kind;
  MouseButton button = MouseButton::Left;
  std::string text;
  int row = -1;  // Choose: the line of a list box, from 0
};
using InputSink = std::function<void(ControlId, const InputEvent&)>;

// Base of every control widget: applies the control's look and reports input for its handle.
class ControlWidget {
 public:
  ControlWidget(ControlId id, const InputSink& sink) : id_(id), sink_(sink) {}
  virtual ~ControlWidget() = default;
  ControlId id() const { return id_; }
  // Shows `control`.
  virtual void Apply(const Control& control) = 0;
  virtual QWidget* widget() = 0;
  // Sets the font for `scale`; the window calls it when its size changes, not on every change of look.
  void SetScale(double scale);

 protected:
  // Called by SetScale after the font is set, for widgets that scale more than their font.
  virtual void ScaleChanged() {}
  double scale_ = 1;  // widget pixels per design pixel
  void Report(const InputEvent& event) const {
    if (sink_) sink_(id_, event);
  }

 private:
  ControlId id_;
  const InputSink& sink_;
};

// Framed digits: red on black, centred.
class IndicatorWidget final : public QWidget, public ControlWidget {
 public:
  IndicatorWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString text_;
  QColor fore_, back_;
  double points_;
};

// A push button whose background colour the model sets (the lit selector, the blinking of the lessons).
class ButtonWidget final : public QAbstractButton, public ControlWidget {
 public:
  ButtonWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }
  QColor backColor() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QColor fore_, back_;
  double points_;
  bool rightDown_ = false;
};

// A captioned group box on the panel's grey.
class FrameWidget final : public QWidget, public ControlWidget {
 public:
  FrameWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  QColor fore_, back_;
};

// A filled rectangle: one half of a bar graph.
class ShapeWidget final : public QWidget, public ControlWidget {
 public:
  ShapeWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

// Plain text with its own colours (lamps, messages, the rod pattern report). A left button released over
// it is its Click (the written exam's question numbers).
class LabelWidget final : public QWidget, public ControlWidget {
 public:
  LabelWidget(ControlId id, const InputSink& sink, QWidget* parent, bool monospace);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }
  QString text() const { return text_; }
  QColor foreColor() const { return fore_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString text_;
  QColor fore_, back_;
  double points_;
  int align_;
  bool monospace_;
};

// A list box (the alarm list: newest line on top, white on dark grey; the students' names). A line the
// user clicks is reported as chosen; the model decides what is selected.
//
// The alarm list grows without limit, so nothing here visits every line on a change: the lines added at
// the top since the last change are inserted and nothing else; every line is one text row of one height,
// so the place of a row is arithmetic (row x height), and painting, hit testing, selecting and scrolling
// touch only the rows concerned. The list view's own item layout, which measures every row after every
// insertion, never runs.
class ListWidget final : public QListWidget, public ControlWidget {
 public:
  ListWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void doItemsLayout() override;
  void reset() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void updateGeometries() override;
  bool isIndexHidden(const QModelIndex& index) const override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  QSize viewportSizeHint() const override;

 private:
  // Pixels of one row; measured from the first row at the present font.
  int RowHeight() const;
  // Rows `first` .. `last` (rows of the viewport, clipped to the list) that the viewport's pixel rows
  // `top` .. `bottom` show.
  std::pair<int, int> RowsBetween(int top, int bottom) const;
  // Widens the content to the widest of rows first .. last.
  void MeasureRows(int first, int last);
  void Remeasure();

  double points_;
  Color backColor_ = 0;
  Color foreColor_ = 0;
  bool coloured_ = false;         // the palette shows backColor_ and foreColor_
  std::uint64_t generation_ = 0;  // of the lines shown (ListLines::generation)
  std::size_t shownLines_ = 0;    // how many of them
  mutable int rowHeight_ = 0;     // pixels; 0: not measured at the present font
  int contentWidth_ = 0;          // pixels: the widest line with its margins
  // The rows last drawn, their text laid out at the present font (checked against the row's text, since
  // a row made later may take the address of one deleted).
  std::unordered_map<const QListWidgetItem*, QStaticText> texts_;
};

// A one-line text box; every edit is reported. A read-only box takes no typing. A masked box shows a
// dot per character and keeps what is typed to itself: the view holds only a '*' per character, so the
// box is cleared when the view's text is empty and otherwise left as the user typed it.
class TextBoxWidget final : public QLineEdit, public ControlWidget {
 public:
  TextBoxWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }

 private:
  bool masked_ = false;
};

// A read-only text box of several lines: word-wrapped, scrolled when longer than the box, in the
// control's colours and the alignment of its design.
class TextAreaWidget final : public QTextEdit, public ControlWidget {
 public:
  TextAreaWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }
  QColor textColor() const { return fore_; }

 private:
  QString shown_;
  QColor fore_, back_;
};

// Read-only rich text: a page shown as the HTML its caption holds, scrolled when it is longer than the box.
class RichTextWidget final : public QTextBrowser, public ControlWidget {
 public:
  RichTextWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }

 protected:
  void ScaleChanged() override { Render(); }

 private:
  // Shows the page with its font sizes scaled as the window is.
  void Render();
  std::string shown_;
};

// A check box, or an option button (round, one of a group): the box and its caption. Clicking it reports
// a Click; the handler decides the state.
class CheckBoxWidget final : public QAbstractButton, public ControlWidget {
 public:
  CheckBoxWidget(ControlId id, const InputSink& sink, QWidget* parent, bool round = false);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }
  bool checkedShown() const { return checked_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QColor fore_, back_;
  bool checked_ = false;
  bool round_ = false;
};

// A picture drawn by the program: "reactor" (a boiling-water reactor vessel) or "plant" (the plant seen
// from outside).
class ImageWidget final : public QWidget, public ControlWidget {
 public:
  ImageWidget(ControlId id, const InputSink& sink, QWidget* parent);
  void Apply(const Control& control) override;
  QWidget* widget() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintReactor(QPainter& painter, const QRectF& area);
  void PaintPlant(QPainter& painter, const QRectF& area);
  QString picture_;
};

// A decoration of the layout table: a unit tag, a scale or the synchroscope dial. `view` reads the
// control that the synchroscope follows.
class StaticWidget final : public QWidget {
 public:
  StaticWidget(const StaticItem& item, const ViewState& view, QWidget* parent);
  const StaticItem& item() const { return item_; }
  void SetScale(double scale) { scale_ = scale; }
  ControlId followed() const { return followed_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintScale(QPainter& painter, bool vertical);
  void PaintSynchroscope(QPainter& painter);

  StaticItem item_;
  const ViewState& view_;
  ControlId followed_ = 0;
  double scale_ = 1;
};

}  // namespace oxa::ui
