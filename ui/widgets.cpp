/*
 * Qt widgets that draw the controls of a modelled form and pass the user's input back to it. Each
 * ControlWidget is given the model's state through Apply(Control), keeps the colours and text it
 * needs, and repaints from them. Presses, releases, clicks, choices and edits go out through
 * Report as InputEvents, so the model decides what changes and the next Apply shows the result.
 * SetScale turns each control's design size in points into a pixel font for the window's scale.
 * ListWidget replaces the list view's layout with arithmetic over one fixed row height and caches
 * each row's laid-out text. StaticWidget draws scales, text and a synchroscope described by a
 * StaticItem, reading an indicator's caption from the ViewState.
 */
#include "ui/widgets.h"

#include <QAbstractItemDelegate>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStaticText>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/record_file.h"

namespace oxa::ui {

namespace {

// The desktop's button face and window background, as a classic control panel shows them.
const QColor kFaceColour(212, 208, 200);
const QColor kWindowColour(255, 255, 255);

// A positive fontPoints in the control's layout wins; zero or less falls back to the design size
// for the control's kind.
double PointsOf(ControlId id) {
  const ControlLayout& layout = LayoutOf(id);
  return layout.fontPoints > 0 ? layout.fontPoints : DesignFontPoints(layout.kind);
}

// The byte length is passed explicitly, so the whole std::string is converted and not cut at an
// embedded NUL.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The layout's alignment code: -1 left, 1 right, and any other value (0 included) centred; left
// and right are also centred vertically.
Qt::Alignment AlignmentOf(int align) {
  switch (align) {
    case -1:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case 1:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignCenter;
  }
}

// A bevel: light on the top and left, dark on the bottom and right (raised), or the other way (sunken).
void Bevel(QPainter& painter, const QRectF& rect, bool sunken, double width) {
  // Both edges are partly transparent, so the bevel tints whatever background colour the widget
  // has instead of hiding it.
  const QColor light(255, 255, 255, 200);
  const QColor dark(0, 0, 0, 150);
  QPen pen(sunken ? dark : light, width);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  // Each line is drawn half a pen width inside the rectangle with flat caps, so a wide bevel stays
  // wholly inside `rect` and its ends do not run past the corners.
  const double h = width / 2;
  painter.drawLine(QPointF(rect.left() + h, rect.bottom() - h), QPointF(rect.left() + h, rect.top() + h));
  painter.drawLine(QPointF(rect.left() + h, rect.top() + h), QPointF(rect.right() - h, rect.top() + h));
  pen.setColor(sunken ? light : dark);
  painter.setPen(pen);
  painter.drawLine(QPointF(rect.right() - h, rect.top() + h), QPointF(rect.right() - h, rect.bottom() - h));
  painter.drawLine(QPointF(rect.right() - h, rect.bottom() - h), QPointF(rect.left() + h, rect.bottom() - h));
}

// Only the right button maps to Right; the middle button and any other button are reported as
// Left.
MouseButton ButtonOf(const QMouseEvent* event) {
  return event->button() == Qt::RightButton ? MouseButton::Right : MouseButton::Left;
}

}  // namespace

// The two named colours get fixed desktop shades; every other value is read as 0xRRGGBB, so
// 0xFF8000 gives (255, 128, 0) and bits above the low 24 are ignored.
QColor ToQColor(Color color) {
  if (color == kButtonFace) return kFaceColour;
  if (color == kWindowBackground) return kWindowColour;
  return QColor(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>(color & 0xFF));
}

// The size is set in pixels, not points, so it follows the design's 96-dpi pixels times `scale`
// rather than the screen's dpi: 10 points at scale 1.5 is 10 * 96 / 72 * 1.5 = 20 px, and never
// less than 1 px.
QFont DesignFont(double points, double scale, bool bold) {
  QFont font;
  font.setFamilies(
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  // Design pixels are 1/96 inch: a point is 96/72 of them.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * scale))));
  font.setBold(bold);
  return font;
}

// Must be called again whenever the window's scale changes; scale_ is also read by the paint code
// of the subclasses (border radii, check box size, scale ticks).
void ControlWidget::SetScale(double scale) {
  scale_ = scale;
  QWidget* w = widget();
  const double points = PointsOf(id_);
  const ControlKind kind = LayoutOf(id_).kind;
  // This one named label holds a printed report in columns, so it gets a fixed-pitch font at the
  // same pixel size and returns before the bold rule and ScaleChanged below.
  if (kind == ControlKind::Label && ControlName(id_) == "frmRodPattern.Printout") {
    // A report printed in columns: a fixed-pitch font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono"), font.family()});
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * scale))));
    w->setFont(font);
    return;
  }
  // Bold from the layout applies to captions only: text boxes and rich text stay regular even when
  // their layout asks for bold.
  w->setFont(DesignFont(points, scale,
                        LayoutOf(id_).bold && kind != ControlKind::TextBox && kind != ControlKind::RichText));
  ScaleChanged();
}

// ---- IndicatorWidget ----

IndicatorWidget::IndicatorWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QWidget(parent), ControlWidget(id, sink), points_(PointsOf(id)) {}

// Only stores the caption and colours and schedules a repaint; paintEvent draws from these fields.
void IndicatorWidget::Apply(const Control& control) {
  text_ = FromUtf8(control.caption);
  fore_ = ToQColor(control.foreColor);
  back_ = ToQColor(control.backColor);
  update();
}

void IndicatorWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  painter.fillRect(box, back_);
  // The sunken bevel grows with the widget: a 32 px high indicator gets a 2 px bevel, and anything
  // 16 px or lower gets 1 px.
  Bevel(painter, box, true, std::max(1.0, height() / 16.0));
  painter.setPen(fore_);
  painter.setFont(font());
  painter.drawText(box.adjusted(2, 1, -2, -1), Qt::AlignCenter, text_);
}

void IndicatorWidget::mousePressEvent(QMouseEvent* event) {
  // Presses are reported with no local state; an indicator reports no release or click.
  Report({InputEvent::Kind::MouseDown, ButtonOf(event), {}});
}

// ---- ButtonWidget ----

ButtonWidget::ButtonWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QAbstractButton(parent), ControlWidget(id, sink), points_(PointsOf(id)) {
  // The button never takes keyboard focus, so Enter and Esc keep reaching the window (see
  // keyPressEvent).
  setFocusPolicy(Qt::NoFocus);
}

void ButtonWidget::Apply(const Control& control) {
  setText(FromUtf8(control.caption));
  // The caption with its '&' access-key marks removed, so "&NEXT" is read out as "NEXT".
  setAccessibleName(QString(text()).remove(QLatin1Char('&')));
  fore_ = ToQColor(control.foreColor);
  back_ = ToQColor(control.backColor);
  setEnabled(control.enabled);
  update();
}

void ButtonWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The bevel and corner radius scale with the smaller side: a 28 px high button gets 2 px, and
  // small buttons never go below 1.5 px.
  const double bevel = std::max(1.5, std::min(width(), height()) / 14.0);
  // Body with a slight top-to-bottom shading, as a lit push button on a panel.
  QLinearGradient shade(box.topLeft(), box.bottomLeft());
  // Raised, the body shades from 8% lighter at the top to 10% darker at the bottom; pressed, both
  // stops are the plain colour, so the face turns flat.
  shade.setColorAt(0, back_.lighter(isDown() ? 100 : 108));
  shade.setColorAt(1, back_.darker(isDown() ? 100 : 110));
  painter.setPen(QPen(QColor(20, 20, 20), 1));
  painter.setBrush(shade);
  painter.drawRoundedRect(box, bevel, bevel);
  Bevel(painter, box.adjusted(1, 1, -1, -1), isDown(), bevel);
  // Caption, wrapped on blanks when it does not fit on one line.
  painter.setFont(font());
  painter.setPen(isEnabled() ? fore_ : QColor(128, 128, 128));
  // The text box sits inside the bevel and moves one pixel right and down while the button is
  // held, so the caption looks pushed in.
  const QRectF textBox =
      box.adjusted(bevel + 1, bevel, -bevel - 1, -bevel).translated(isDown() ? 1 : 0, isDown() ? 1 : 0);
  // An '&' marks the access key: underlined, and Alt with the letter presses the button.
  painter.drawText(textBox, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

// Qt delivers the caption's mnemonic as a Shortcut event; it is turned into one Click for the
// model instead of the button's own click handling.
bool ButtonWidget::event(QEvent* event) {
  // The access key of the caption ("&NEXT": Alt+N) clicks the button as a key press does.
  if (event->type() == QEvent::Shortcut) {
    if (isEnabled() && isVisible()) Report({InputEvent::Kind::Click, MouseButton::Left, {}});
    // The event is consumed even when the button is disabled or hidden, so the base class never
    // animates or clicks the button for it.
    return true;
  }
  return QAbstractButton::event(event);
}

// A disabled button reports nothing. The right button is only reported (and remembered so its
// release can be paired); the left one also shows the button pressed.
void ButtonWidget::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) return;
  if (event->button() == Qt::RightButton) {
    rightDown_ = true;
    Report({InputEvent::Kind::MouseDown, MouseButton::Right, {}});
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // setDown marks the press; the release below reports only when this flag is set, so a press that
  // started elsewhere gives no MouseUp or Click.
  setDown(true);
  Report({InputEvent::Kind::MouseDown, MouseButton::Left, {}});
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    if (rightDown_) Report({InputEvent::Kind::MouseUp, MouseButton::Right, {}});
    rightDown_ = false;
    return;
  }
  // Middle and other buttons, and a left release without a matching press, are ignored.
  if (event->button() != Qt::LeftButton || !isDown()) return;
  setDown(false);
  Report({InputEvent::Kind::MouseUp, MouseButton::Left, {}});
  // The Click follows a release over the button, as on any push button.
  if (rect().contains(event->position().toPoint())) Report({InputEvent::Kind::Click, MouseButton::Left, {}});
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  // Ignored keys propagate to the parent window, which handles Enter and Esc for its default and
  // cancel buttons.
  event->ignore();  // keys go to the window: Enter and Esc press its default and cancel buttons
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
  event->ignore();
}

// ---- FrameWidget ----

FrameWidget::FrameWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QWidget(parent), ControlWidget(id, sink) {}

void FrameWidget::Apply(const Control& control) {
  caption_ = FromUtf8(control.caption);
  fore_ = ToQColor(control.foreColor);
  back_ = ToQColor(control.backColor);
  update();
}

void FrameWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), back_);
  const QFontMetricsF metrics(font());
  // The border's top edge runs through the middle of the caption's line, so the caption box drawn
  // later sits across it.
  const double captionMiddle = metrics.height() / 2;
  // An etched border: a dark line with a light one beside it.
  const QRectF border = QRectF(rect()).adjusted(1, captionMiddle, -2, -2);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(25, 25, 25), 1));
  painter.drawRoundedRect(border, 3 * scale_, 3 * scale_);
  painter.setPen(QPen(QColor(120, 120, 120), 1));
  painter.drawRoundedRect(border.translated(1, 1), 3 * scale_, 3 * scale_);
  if (caption_.isEmpty()) return;
  // The caption over the border, on the frame's own background.
  const double x = 8 * scale_;
  // The caption box is filled with the frame's background first, which hides the part of the
  // border behind the caption; it starts 8 design pixels from the left and is 4 px wider than the
  // text.
  const QRectF captionBox(x, 0, metrics.horizontalAdvance(caption_) + 4, metrics.height());
  painter.fillRect(captionBox, back_);
  painter.setPen(fore_);
  painter.setFont(font());
  painter.drawText(captionBox, Qt::AlignCenter, caption_);
}

// ---- ShapeWidget ----

ShapeWidget::ShapeWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QWidget(parent), ControlWidget(id, sink) {
  // Mouse events pass through a shape to whatever lies beneath it, so a shape drawn over a control
  // never swallows its clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::Apply(const Control& control) {
  fill_ = ToQColor(control.backColor);
  update();
}

void ShapeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
  // The outline is the fill darkened (darker(160)), drawn on half-pixel coordinates so a 1 px line
  // falls on whole pixels.
  painter.setPen(QPen(fill_.darker(160), 1));
  painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- LabelWidget ----

LabelWidget::LabelWidget(ControlId id, const InputSink& sink, QWidget* parent, bool monospace)
    : QWidget(parent),
      ControlWidget(id, sink),
      points_(PointsOf(id)),
      align_(LayoutOf(id).align),
      monospace_(monospace) {}

void LabelWidget::Apply(const Control& control) {
  text_ = FromUtf8(control.caption);
  fore_ = ToQColor(control.foreColor);
  back_ = ToQColor(control.backColor);
  update();
}

void LabelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), back_);
  painter.setPen(fore_);
  painter.setFont(font());
  // A report keeps its own line breaks and is never wrapped or aligned by the layout, so its
  // columns stay lined up in the fixed-pitch font.
  if (monospace_) {
    // A printed report: its own line breaks, each column a character cell.
    painter.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, text_);
    return;
  }
  painter.drawText(rect().adjusted(3, 1, -3, -1), AlignmentOf(align_) | Qt::TextWordWrap, text_);
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
  Report({InputEvent::Kind::MouseDown, ButtonOf(event), {}});
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Report({InputEvent::Kind::Click, MouseButton::Left, {}});
}

// ---- ListWidget ----

ListWidget::ListWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QListWidget(parent), ControlWidget(id, sink), points_(PointsOf(id)) {
  // No focus, one selected row at most and pixel scrolling; selection changes come back from the
  // model through Apply's setCurrentRow.
  setFocusPolicy(Qt::NoFocus);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
}

void ListWidget::Apply(const Control& control) {
  // The palette is rebuilt only the first time and when a colour changes, since setPalette
  // repaints the whole list.
  if (!coloured_ || control.backColor != backColor_ || control.foreColor != foreColor_) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ToQColor(control.backColor));
    palette.setColor(QPalette::Text, ToQColor(control.foreColor));
    // The selected line: lighter on a dark list (the alarm list), dark blue on a light one (the names).
    const QColor back = ToQColor(control.backColor);
    // A background lighter than 200 (white is 255) gets a navy selection with white text; a dark
    // one gets its own colour lightened by 60% with the normal text colour.
    const bool light = back.lightness() > 200;
    palette.setColor(QPalette::Highlight, light ? QColor(0, 0, 128) : back.lighter(160));
    palette.setColor(QPalette::HighlightedText, light ? QColor(Qt::white) : ToQColor(control.foreColor));
    setPalette(palette);
    backColor_ = control.backColor;
    foreColor_ = control.foreColor;
    coloured_ = true;
  }
  const ListLines& lines = control.items;
  // The list only grew at the top when its generation is unchanged, it is no shorter than last
  // time, and the widget still holds exactly the rows it was given; any other case falls back to a
  // full reload.
  const bool grownAtTop = lines.generation() == generation_ && lines.size() >= shownLines_ &&
                          static_cast<std::size_t>(count()) == shownLines_;
  if (!grownAtTop) {
    // Other lines: show them all.
    QStringList all;
    all.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) all.append(FromUtf8(line));
    // clear() resets the model, which runs reset() below and zeroes contentWidth_; addItems then
    // goes through rowsInserted, which measures every new row.
    clear();
    addItems(all);
  } else if (lines.size() > shownLines_) {
    // Lines added at the top since the last change: insert just those, in their order.
    const std::size_t added = lines.size() - shownLines_;
    QStringList top;
    top.reserve(static_cast<qsizetype>(added));
    for (std::size_t i = 0; i < added; ++i) top.append(FromUtf8(lines[i]));
    insertItems(0, top);
  }
  generation_ = lines.generation();
  shownLines_ = lines.size();
  // The model's index is applied after the rows change, so a row that moved down because of new
  // lines at the top is still the selected one.
  setCurrentRow(control.listIndex);
}

void ListWidget::mousePressEvent(QMouseEvent* event) {
  Report({InputEvent::Kind::MouseDown, ButtonOf(event), {}});
  if (event->button() == Qt::LeftButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A left press on a row reports Choose with that row after the MouseDown; the base class then
    // handles the press as usual.
    if (index.isValid()) Report({InputEvent::Kind::Choose, MouseButton::Left, {}, index.row()});
  }
  QListWidget::mousePressEvent(event);
}

// Every row has this one height, which is cached in rowHeight_ once there is a first row to ask
// the delegate about; Remeasure clears the cache.
int ListWidget::RowHeight() const {
  if (rowHeight_ > 0) return rowHeight_;
  const int text = fontMetrics().height() + 2;
  // With no rows the font's height plus 2 is returned and not stored, so the first real row still
  // sets the cached height.
  if (count() == 0) return text;  // not remembered: the first row measures it
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QModelIndex first = model()->index(0, 0, rootIndex());
  rowHeight_ = std::max(1, itemDelegateForIndex(first)->sizeHint(option, first).height());
  return rowHeight_;
}

// Row numbers covering viewport rows `top` to `bottom`: with rows 20 px high and the list scrolled
// by 50 px, 0 to 99 gives rows 2 to 7, the last cut to count() - 1; with no rows `last` is -1 and
// any loop is empty.
std::pair<int, int> ListWidget::RowsBetween(int top, int bottom) const {
  const int height = RowHeight();
  const int first = std::max(0, (top + verticalOffset()) / height);
  const int last = std::min(count() - 1, (bottom + verticalOffset()) / height);
  return {first, last};
}

// contentWidth_ only grows here: each row's text width plus the same margin paintEvent leaves on
// both sides; rows outside 0 to count() - 1 are skipped.
void ListWidget::MeasureRows(int first, int last) {
  const QFontMetrics metrics(font());
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  for (int row = std::max(0, first); row <= last && row < count(); ++row) {
    contentWidth_ = std::max(contentWidth_, metrics.horizontalAdvance(item(row)->text()) + margins);
  }
}

// Font or style changes alter both row height and text widths, so both caches and the cached text
// layouts are dropped and every row is measured again.
void ListWidget::Remeasure() {
  rowHeight_ = 0;
  texts_.clear();
  contentWidth_ = 0;
  MeasureRows(0, count() - 1);
  updateGeometries();
  viewport()->update();
}

void ListWidget::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Remeasure();
}

// A row's rectangle follows from its number alone: row 3 at 20 px, scrolled 30 px, starts at y =
// 30; it is as wide as the viewport or the widest text, whichever is larger.
QRect ListWidget::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return {};
  const int height = RowHeight();
  return QRect(-horizontalOffset(), index.row() * height - verticalOffset(),
               std::max(viewport()->width(), contentWidth_), height);
}

// Scroll bar values are pixels. For EnsureVisible with 20 px rows and a 100 px page, row 10 (top
// 200) at value 0 moves the view to 120, so the row is the last one shown.
void ListWidget::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid()) return;
  const int height = RowHeight();
  const int top = index.row() * height;
  const int page = viewport()->height();
  int value = verticalScrollBar()->value();
  switch (hint) {
    case EnsureVisible:
      if (top < value) {
        value = top;
      } else if (top + height > value + page) {
        value = top + height - page;
      }
      break;
    case PositionAtTop:
      value = top;
      break;
    case PositionAtBottom:
      value = top + height - page;
      break;
    case PositionAtCenter:
      value = top - (page - height) / 2;
      break;
  }
  verticalScrollBar()->setValue(value);
}

QModelIndex ListWidget::indexAt(const QPoint& point) const {
  // Points above the rows, left of the content or past the last row or the content's width give no
  // index.
  if (point.y() < 0 || point.x() + horizontalOffset() < 0) return {};
  const int row = (point.y() + verticalOffset()) / RowHeight();
  if (row >= count() || point.x() + horizontalOffset() >= std::max(viewport()->width(), contentWidth_))
    return {};
  return model()->index(row, 0, rootIndex());
}

// Only the item view's own layout runs; QListView's item layout is skipped, since visualRect and
// indexAt compute positions directly.
void ListWidget::doItemsLayout() {
  // Rows are placed by arithmetic: nothing to lay out but the scroll bars.
  QAbstractItemView::doItemsLayout();
}

// The model was reset, so the width of the old rows no longer applies; the rows added next are
// measured by rowsInserted.
void ListWidget::reset() {
  QAbstractItemView::reset();
  contentWidth_ = 0;
  updateGeometries();
}

void ListWidget::paintEvent(QPaintEvent* event) {
  // An empty list paints nothing, not even the selection.
  if (count() == 0) return;
  QPainter painter(viewport());
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  // The text is centred vertically in its row: a 20 px row with 16 px text starts it 2 px down.
  const int textTop = (RowHeight() - fontMetrics().height()) / 2;
  // Each row's text is laid out once, when it first comes into view: a line added at the top moves
  // every row down, and only the new one is new.
  std::unordered_map<const QListWidgetItem*, QStaticText> drawn;
  const auto [first, last] = RowsBetween(event->rect().top(), event->rect().bottom());
  for (int row = first; row <= last; ++row) {
    const QListWidgetItem* line = item(row);
    const QModelIndex index = model()->index(row, 0, rootIndex());
    const QRect rect = visualRect(index);
    auto cached = texts_.find(line);
    QStaticText text;
    // A cached layout is used only while the item still has the same text, so a changed row is
    // laid out again.
    if (cached != texts_.end() && cached->second.text() == line->text()) {
      text = cached->second;
    } else {
      text.setText(line->text());
      text.setTextFormat(Qt::PlainText);
      text.prepare(QTransform(), font());
    }
    // Asked of the selection by index: an item finds its own index by searching the list.
    const bool selected = selectionModel()->isSelected(index);
    if (selected) painter.fillRect(rect, palette().brush(group, QPalette::Highlight));
    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawStaticText(QPoint(rect.left() + margin, rect.top() + textTop), text);
    drawn.emplace(line, std::move(text));
  }
  // Only what was drawn is kept (a row that scrolled away is laid out again when it returns), and a
  // partial repaint keeps the rest.
  if (event->rect() == viewport()->rect()) {
    texts_ = std::move(drawn);
  } else {
    // merge keeps any entry texts_ already has for the same item and adds the rest; a stale entry
    // is caught later by the text comparison.
    texts_.merge(drawn);
  }
}

void ListWidget::resizeEvent(QResizeEvent* event) {
  QAbstractItemView::resizeEvent(event);
}

// The viewport's pixels are moved by the scroll amount, so only the newly exposed strip has to be
// repainted.
void ListWidget::scrollContentsBy(int dx, int dy) {
  viewport()->scroll(dx, dy);
}

// New rows may be wider than any before, and they change the vertical range, so they are measured
// and the scroll bars updated.
void ListWidget::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  MeasureRows(start, end);
  updateGeometries();
  viewport()->update();
}

// Only a repaint is requested; contentWidth_ is not reduced for the removed rows.
void ListWidget::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  viewport()->update();
}

void ListWidget::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                             const QList<int>& roles) {
  QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
  MeasureRows(topLeft.row(), bottomRight.row());
  updateGeometries();
}

int ListWidget::horizontalOffset() const {
  return horizontalScrollBar()->value();
}

int ListWidget::verticalOffset() const {
  return verticalScrollBar()->value();
}

// Keys move one row, a page or to either end; a page is the number of whole rows the viewport
// holds, at least 1 (a 100 px viewport of 20 px rows pages by 5).
QModelIndex ListWidget::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  if (count() == 0) return {};
  const QModelIndex current = currentIndex();
  const int page = std::max(1, viewport()->height() / RowHeight());
  int row = current.isValid() ? current.row() : -1;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      --row;
      break;
    case MoveDown:
    case MoveNext:
      ++row;
      break;
    case MovePageUp:
      row -= page;
      break;
    case MovePageDown:
      row += page;
      break;
    case MoveHome:
      row = 0;
      break;
    case MoveEnd:
      row = count() - 1;
      break;
    case MoveLeft:
    case MoveRight:
      return current;
  }
  // The row is clamped, so moving up from the first row, or with no current row (-1, which MoveUp
  // makes -2), stays at row 0.
  return model()->index(std::clamp(row, 0, count() - 1), 0, rootIndex());
}

// The rubber band's rows, from its top row to its bottom row, form one selection range; a band
// past the last row selects nothing but still applies `command`.
void ListWidget::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QRect area = rect.normalized();
  const auto [first, last] = RowsBetween(area.top(), area.bottom());
  QItemSelection selection;
  if (first <= last) {
    selection.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
  }
  selectionModel()->select(selection, command);
}

// Each selected range becomes one full-width band, clipped to one row beyond each edge of the
// viewport, so a selection of thousands of rows stays a small rectangle.
QRegion ListWidget::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int height = RowHeight();
  const int width = std::max(viewport()->width(), contentWidth_);
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex()) continue;
    // Clipped to the viewport, so that a long selection stays a small rectangle.
    const int top = std::max(range.top() * height - verticalOffset(), -height);
    const int bottom =
        std::min((range.bottom() + 1) * height - verticalOffset(), viewport()->height() + height);
    if (top < bottom) region += QRect(-horizontalOffset(), top, width, bottom - top);
  }
  return region;
}

// Both bars work in pixels: 50 rows of 20 px in a 300 px viewport give a vertical range of 0 to
// 700; the horizontal range covers contentWidth_ beyond the viewport, stepping by one average
// character.
void ListWidget::updateGeometries() {
  const QSize page = viewport()->size();
  const int height = RowHeight();
  verticalScrollBar()->setSingleStep(height);
  verticalScrollBar()->setPageStep(page.height());
  verticalScrollBar()->setRange(0, std::max(0, count() * height - page.height()));
  horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
  horizontalScrollBar()->setPageStep(page.width());
  horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - page.width()));
  QAbstractItemView::updateGeometries();
}

// No row is ever hidden, so rows and positions map one to one.
bool ListWidget::isIndexHidden(const QModelIndex&) const {
  return false;
}

void ListWidget::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
}

void ListWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
}

// The wanted size is the widest measured text by all rows at the fixed height.
QSize ListWidget::viewportSizeHint() const {
  return QSize(contentWidth_, count() * RowHeight());
}

// ---- TextBoxWidget ----

namespace {

// The characters (code points) of a box's text, counted as the core counts them: a character outside the
// Basic Multilingual Plane is one, though QString holds it as two UTF-16 units.
std::size_t CharactersOf(const QString& text) {
  // The text is converted to UTF-8 and counted by the core's CountCharacters, so both sides of a
  // comparison use the same count.
  return oxa::CountCharacters(text.toStdString());
}

// A masked box's limit in characters (QLineEdit::setMaxLength counts UTF-16 units, so an emoji would
// count twice).
class CharacterLimit final : public QValidator {
 public:
  CharacterLimit(std::size_t limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  // A longer input is Invalid, so the line edit refuses the keystroke or paste that would exceed
  // the limit.
  State validate(QString& input, int&) const override {
    return CharactersOf(input) <= limit_ ? Acceptable : Invalid;
  }

 private:
  std::size_t limit_;
};

}  // namespace

TextBoxWidget::TextBoxWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QLineEdit(parent), ControlWidget(id, sink), masked_(LayoutOf(id).passwordMask) {
  const ControlLayout& layout = LayoutOf(id);
  setReadOnly(layout.readOnly);
  // A masked box gets the validator instead of setMaxLength, since the latter would count a
  // character outside the BMP twice.
  if (masked_) {
    setEchoMode(QLineEdit::Password);
    if (layout.maxLength > 0)
      setValidator(new CharacterLimit(static_cast<std::size_t>(layout.maxLength), this));
  } else if (layout.maxLength > 0) {
    setMaxLength(layout.maxLength);
  }
  setAlignment(AlignmentOf(layout.align) | Qt::AlignVCenter);
  // textEdited fires only for the user's edits, not for setText, so the text Apply writes is never
  // reported back as a Change.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
    Report({InputEvent::Kind::Change, MouseButton::Left, text.toStdString()});
  });
}

void TextBoxWidget::Apply(const Control& control) {
  if (masked_) {
    // The model never holds the password, only a '*' per character: it empties the box, and a password
    // typed by a script shows as its stars; what the user types stays as typed. Characters are counted
    // on both sides as code points, so a character outside the BMP is never taken for two.
    const QString stars = FromUtf8(control.caption);
    // The box follows the model only when its stars disagree in number: the user types "ab" and
    // the model holds "**", so the typed text stays; a script sets "***", so three stars are
    // shown; an empty caption clears the box.
    if (stars.isEmpty()) {
      if (!text().isEmpty()) clear();
    } else if (oxa::CountCharacters(control.caption) != CharactersOf(text())) {
      setText(stars);
    }
  } else {
    const QString text = FromUtf8(control.caption);
    // The text is set only when it differs, since setText moves the cursor to the end and would
    // disturb typing.
    if (text != this->text()) setText(text);
  }
  QPalette colours = palette();
  colours.setColor(QPalette::Base, ToQColor(control.backColor));
  colours.setColor(QPalette::Text, ToQColor(control.foreColor));
  setPalette(colours);
  setEnabled(control.enabled);
}

// ---- TextAreaWidget ----

TextAreaWidget::TextAreaWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QTextEdit(parent), ControlWidget(id, sink) {
  // Read-only with no focus and no rich-text input: the area only shows the model's caption.
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
}

void TextAreaWidget::Apply(const Control& control) {
  // Lines end with CR LF in the model.
  QString text = FromUtf8(control.caption);
  text.remove(QLatin1Char('\r'));
  const QColor fore = ToQColor(control.foreColor);
  const QColor back = ToQColor(control.backColor);
  // The document is rebuilt only when the text or its colour changes, so an unchanged area keeps
  // its scroll position.
  if (text != shown_ || fore != fore_) {
    shown_ = text;
    fore_ = fore;
    // setPlainText resets the document's formats, so the alignment and colour are merged over the
    // whole document again after it.
    setPlainText(text);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(AlignmentOf(LayoutOf(id()).align));
    all.mergeBlockFormat(block);
    QTextCharFormat colour;
    colour.setForeground(fore);
    all.mergeCharFormat(colour);
  }
  if (back != back_) {
    back_ = back;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, back);
    setPalette(colours);
  }
  setVisible(control.visible);
}

// ---- RichTextWidget ----

RichTextWidget::RichTextWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QTextBrowser(parent), ControlWidget(id, sink) {
  setReadOnly(true);
  setOpenLinks(false);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
}

// Every "font-size: Npt" inside a tag is multiplied by scale_ and written with one decimal:
// "font-size: 10pt" at scale 1.5 becomes "font-size:15.0pt"; text between tags is copied
// unchanged.
void RichTextWidget::Render() {
  // The page's sizes are design points; the window may be larger or smaller than its design size. Only
  // sizes inside tags are scaled: page text has its '<' escaped, so it can never hold a tag.
  static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
  static const QRegularExpression size(QStringLiteral("font-size:\\s*([0-9.]+)pt"));
  const QString html = FromUtf8(shown_);
  QString scaled;
  qsizetype from = 0;
  // The HTML is rebuilt piece by piece: the text before each tag, then the tag with its sizes
  // rewritten, and after the loop the text after the last tag.
  for (auto tags = tag.globalMatch(html); tags.hasNext();) {
    const QRegularExpressionMatch found = tags.next();
    scaled += html.mid(from, found.capturedStart() - from);
    QString text = found.captured(0);
    QString rewritten;
    qsizetype at = 0;
    for (auto sizes = size.globalMatch(text); sizes.hasNext();) {
      const QRegularExpressionMatch match = sizes.next();
      rewritten += text.mid(at, match.capturedStart() - at);
      rewritten += QStringLiteral("font-size:%1pt").arg(match.captured(1).toDouble() * scale_, 0, 'f', 1);
      at = match.capturedEnd();
    }
    rewritten += text.mid(at);
    scaled += rewritten;
    from = found.capturedEnd();
  }
  scaled += html.mid(from);
  setHtml(scaled);
}

void RichTextWidget::Apply(const Control& control) {
  // The HTML is rendered again only when the caption changes; a scale change alone needs another
  // Render call.
  if (control.caption != shown_) {
    shown_ = control.caption;
    Render();
  }
  QPalette colours = palette();
  colours.setColor(QPalette::Base, ToQColor(control.backColor));
  setPalette(colours);
  setVisible(control.visible);
}

// ---- CheckBoxWidget ----

CheckBoxWidget::CheckBoxWidget(ControlId id, const InputSink& sink, QWidget* parent, bool round)
    : QAbstractButton(parent), ControlWidget(id, sink), round_(round) {
  // The box is drawn by paintEvent; the chosen state comes only from the model.
  setFocusPolicy(Qt::NoFocus);
}

void CheckBoxWidget::Apply(const Control& control) {
  setText(FromUtf8(control.caption));
  setAccessibleName(text());
  fore_ = ToQColor(control.foreColor);
  back_ = ToQColor(control.backColor);
  // The mark follows the model's `checked`; a click is only reported, and the new state arrives
  // through the next Apply.
  checked_ = control.checked;
  setEnabled(control.enabled);
  update();
}

void CheckBoxWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), back_);
  // The box is 14 design pixels times the scale, but never taller than the widget less 4 px: at
  // height 20 and scale 1 it is 14, at height 12 it is 8.
  const double side = std::min<double>(height() - 4, 14 * scale_);
  const QRectF box(2, (height() - side) / 2, side, side);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::white);
  if (round_) {
    // An option button: a ring, with a dot when chosen.
    painter.drawEllipse(box);
    if (checked_) {
      painter.setBrush(Qt::black);
      painter.setPen(Qt::NoPen);
      // The dot's radius is a quarter of the box side, so it fills half the ring's width.
      painter.drawEllipse(box.center(), side * 0.25, side * 0.25);
    }
  } else {
    painter.drawRect(box);
  }
  if (checked_ && !round_) {
    QPen tick(Qt::black, std::max(1.5, side / 7));
    tick.setCapStyle(Qt::RoundCap);
    painter.setPen(tick);
    // The tick runs from the left middle down to the lower centre and up to the upper right,
    // scaled to the box side.
    painter.drawPolyline(QPolygonF({box.topLeft() + QPointF(side * 0.2, side * 0.5),
                                    box.topLeft() + QPointF(side * 0.42, side * 0.75),
                                    box.topLeft() + QPointF(side * 0.8, side * 0.25)}));
  }
  painter.setPen(isEnabled() ? fore_ : QColor(128, 128, 128));
  painter.setFont(font());
  painter.drawText(QRectF(box.right() + 6, 0, width() - box.right() - 6, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
}

void CheckBoxWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A click is reported for a left release inside the widget while enabled; presses are not
  // reported.
  if (event->button() == Qt::LeftButton && isEnabled() && rect().contains(event->position().toPoint())) {
    Report({InputEvent::Kind::Click, MouseButton::Left, {}});
  }
}

// ---- ImageWidget ----

ImageWidget::ImageWidget(ControlId id, const InputSink& sink, QWidget* parent)
    : QWidget(parent), ControlWidget(id, sink) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageWidget::Apply(const Control& control) {
  picture_ = FromUtf8(control.caption);
  update();
}

void ImageWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
  // The caption picks the picture: "reactor" draws the vessel, any other caption the plant
  // outside.
  if (picture_ == QLatin1String("reactor")) {
    PaintReactor(painter, area);
  } else {
    PaintPlant(painter, area);
  }
}

// A reactor pressure vessel in section: the core with its control rods entering from below, the
// separators and dryers above it, water up to the normal level and steam over it.
void ImageWidget::PaintReactor(QPainter& painter, const QRectF& area) {
  // The vessel is always twice as tall as wide and fits the area: an area of 100 by 300 gives 100
  // by 200, one of 200 by 300 gives 150 by 300.
  const double w = std::min(area.width(), area.height() * 0.5);
  const double h = w * 2;
  const QRectF vessel(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
  const double r = w / 2;
  QPainterPath shell;
  shell.addRoundedRect(vessel, r, r * 0.9);
  // Steam above the level, water below it.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 215, 235));
  painter.drawPath(shell);
  // The water level is 38% of the vessel's height below its top; the water is clipped to the
  // rounded shell.
  const double level = vessel.top() + h * 0.38;
  painter.save();
  painter.setClipPath(shell);
  painter.fillRect(QRectF(vessel.left(), level, w, vessel.bottom() - level), QColor(60, 110, 200));
  painter.restore();
  // Dryer and separators.
  painter.setBrush(QColor(150, 150, 160));
  painter.drawRect(QRectF(vessel.left() + w * 0.2, vessel.top() + h * 0.16, w * 0.6, h * 0.08));
  for (int i = 0; i < 4; ++i) {
    painter.drawRect(
        QRectF(vessel.left() + w * (0.24 + 0.14 * i), vessel.top() + h * 0.28, w * 0.08, h * 0.14));
  }
  // The core, glowing, with the control rod blades between its bundles.
  const QRectF core(vessel.left() + w * 0.18, vessel.top() + h * 0.5, w * 0.64, h * 0.26);
  painter.setBrush(QColor(255, 190, 40));
  painter.drawRect(core);
  painter.setPen(QPen(QColor(40, 40, 40), std::max(1.0, w / 60)));
  for (int i = 1; i < 5; ++i) {
    const double x = core.left() + core.width() * i / 5;
    // Four rod blades split the core into five bundles, each drawn from a third of the way up the
    // core to a little below the vessel.
    painter.drawLine(QPointF(x, core.top() + core.height() * 0.35), QPointF(x, vessel.bottom() + h * 0.04));
  }
  // The shell itself.
  painter.setPen(QPen(QColor(30, 30, 30), std::max(2.0, w / 25)));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shell);
  // Steam line leaving at the top, feedwater entering at the side.
  painter.setPen(QPen(QColor(30, 30, 30), std::max(2.0, w / 18)));
  painter.drawLine(QPointF(vessel.right(), vessel.top() + h * 0.22),
                   QPointF(area.right(), vessel.top() + h * 0.22));
  painter.drawLine(QPointF(area.left(), level + h * 0.05), QPointF(vessel.left(), level + h * 0.05));
}

// The plant from outside: the reactor building, the turbine hall and a cooling tower, under a sky.
void ImageWidget::PaintPlant(QPainter& painter, const QRectF& area) {
  QLinearGradient sky(area.topLeft(), area.bottomLeft());
  sky.setColorAt(0, QColor(120, 170, 230));
  sky.setColorAt(1, QColor(220, 235, 250));
  painter.fillRect(area, sky);
  // The ground takes the bottom 22% of the area; every building stands on this line.
  const double ground = area.top() + area.height() * 0.78;
  painter.fillRect(QRectF(area.left(), ground, area.width(), area.bottom() - ground), QColor(90, 140, 70));
  const double w = area.width();
  const double h = area.height();
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  // Cooling tower with its plume.
  QPainterPath tower;
  const double tx = area.left() + w * 0.62;
  const double tw = w * 0.32;
  const double top = ground - h * 0.45;
  tower.moveTo(tx, ground);
  // The tower's sides curve in toward a throat and out again at the top, which is 70% to 85% of
  // the base's width apart.
  tower.cubicTo(tx + tw * 0.25, ground - h * 0.2, tx + tw * 0.18, top + h * 0.1, tx + tw * 0.15, top);
  tower.lineTo(tx + tw * 0.85, top);
  tower.cubicTo(tx + tw * 0.82, top + h * 0.1, tx + tw * 0.75, ground - h * 0.2, tx + tw, ground);
  tower.closeSubpath();
  painter.setBrush(QColor(205, 205, 200));
  painter.drawPath(tower);
  painter.setBrush(QColor(255, 255, 255, 200));
  painter.setPen(Qt::NoPen);
  // Three overlapping, half-transparent ellipses above the tower's top, each larger and higher
  // than the one before, form the plume.
  for (int i = 0; i < 3; ++i) {
    painter.drawEllipse(QPointF(tx + tw * (0.45 + 0.12 * i), top - h * (0.05 + 0.06 * i)),
                        tw * (0.22 + 0.05 * i), h * (0.05 + 0.01 * i));
  }
  painter.setPen(QPen(QColor(60, 60, 60), 1));
  // Reactor building and turbine hall.
  painter.setBrush(QColor(235, 230, 215));
  painter.drawRect(QRectF(area.left() + w * 0.06, ground - h * 0.36, w * 0.24, h * 0.36));
  painter.setBrush(QColor(200, 195, 180));
  painter.drawRect(QRectF(area.left() + w * 0.3, ground - h * 0.2, w * 0.3, h * 0.2));
  // A stripe of the operator's colours on the reactor building.
  painter.fillRect(QRectF(area.left() + w * 0.06, ground - h * 0.33, w * 0.24, h * 0.03), QColor(0, 0, 128));
  painter.fillRect(QRectF(area.left() + w * 0.06, ground - h * 0.30, w * 0.24, h * 0.015),
                   QColor(255, 255, 0));
}

// ---- StaticWidget ----

StaticWidget::StaticWidget(const StaticItem& item, const ViewState& view, QWidget* parent)
    : QWidget(parent), item_(item), view_(view) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // A synchroscope's text names the control it follows; its caption is read when the dial is
  // painted.
  if (item_.kind == StaticKind::Synchroscope) followed_ = ControlHandle(item_.text);
}

void StaticWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (item_.kind) {
    case StaticKind::Text:
      painter.setPen(Qt::white);
      painter.setFont(DesignFont(item_.fontPoints, scale_));
      painter.drawText(rect(), AlignmentOf(item_.align), QString::fromStdString(item_.text));
      break;
    case StaticKind::HScale:
      PaintScale(painter, false);
      break;
    case StaticKind::VScale:
      PaintScale(painter, true);
      break;
    case StaticKind::Synchroscope:
      PaintSynchroscope(painter);
      break;
  }
}

// Tick marks at evenly spaced places along the scale, each with its label; an empty label is a bare tick.
void StaticWidget::PaintScale(QPainter& painter, bool vertical) {
  // The labels are separated by '|'; "0|50|100" gives three ticks at the start, middle and end,
  // and fewer than two labels draw nothing.
  const QStringList labels = QString::fromStdString(item_.text).split(QLatin1Char('|'));
  if (labels.size() < 2) return;
  painter.setPen(QPen(Qt::white, std::max(1.0, scale_)));
  painter.setFont(DesignFont(item_.fontPoints, scale_));
  const QFontMetricsF metrics(painter.font());
  const double tick = 4 * scale_;
  const int steps = static_cast<int>(labels.size()) - 1;
  if (vertical) {
    // Ticks on the left edge, labels to their right; the first label at the top.
    painter.drawLine(QPointF(1, 0), QPointF(1, height()));
    for (int i = 0; i <= steps; ++i) {
      // The end ticks are pulled half a pixel inside the widget so their lines are not cut off at
      // the edges.
      const double y = std::clamp(height() * i / static_cast<double>(steps), 0.5, height() - 0.5);
      painter.drawLine(QPointF(1, y), QPointF(1 + tick, y));
      // Each label is centred on its tick but kept within the widget's height, so the first and
      // last labels are not clipped.
      const double top = std::clamp(y - metrics.height() / 2, 0.0, height() - metrics.height());
      const QRectF box(tick + 3, top, width() - tick - 3, metrics.height());
      painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
    }
    return;
  }
  // Ticks along the top edge, labels centred under them (the end labels kept inside the widget).
  painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
  for (int i = 0; i <= steps; ++i) {
    const double x = std::clamp(width() * i / static_cast<double>(steps), 0.5, width() - 0.5);
    painter.drawLine(QPointF(x, 0), QPointF(x, tick));
    if (labels[i].isEmpty()) continue;
    const double w = metrics.horizontalAdvance(labels[i]);
    // A label is centred under its tick unless that would take it past an edge; then it is pushed
    // inside.
    const double left = std::clamp(x - w / 2, 0.0, width() - w);
    painter.drawText(QRectF(left, tick, w + 1, height() - tick), Qt::AlignHCenter | Qt::AlignTop, labels[i]);
  }
}

// The synchroscope: a dial whose pointer stands at the phase angle shown by the indicator it follows, 360
// (in phase) at the top, turning clockwise while the generator runs fast.
void StaticWidget::PaintSynchroscope(QPainter& painter) {
  const double size = std::min(width(), height());
  const QPointF centre(width() / 2.0, height() / 2.0);
  // The dial is a circle in the smaller side of the widget, 2 px in from it.
  const double radius = size / 2 - 2;
  painter.setPen(QPen(QColor(180, 180, 180), std::max(1.0, 2 * scale_)));
  painter.setBrush(Qt::black);
  painter.drawEllipse(centre, radius, radius);
  // Marks every 30 degrees; the in-phase mark at the top is wider and green.
  for (int degrees = 0; degrees < 360; degrees += 30) {
    const double angle = degrees * M_PI / 180.0;
    // Angles are measured clockwise from the top: with y growing downward, (sin, -cos) gives 0
    // degrees straight up and 90 degrees to the right.
    const QPointF direction(std::sin(angle), -std::cos(angle));
    const double inner = radius * (degrees == 0 ? 0.72 : 0.82);
    painter.setPen(
        QPen(degrees == 0 ? QColor(0, 200, 0) : Qt::white, std::max(1.0, (degrees == 0 ? 3 : 1.5) * scale_)));
    painter.drawLine(centre + direction * inner, centre + direction * (radius - 2));
  }
  painter.setPen(Qt::white);
  painter.setFont(DesignFont(6.5, scale_));
  painter.drawText(QRectF(centre.x() - radius, centre.y() + radius * 0.35, 2 * radius, radius * 0.3),
                   Qt::AlignCenter, QStringLiteral("SLOW   FAST"));
  // The pointer, when the indicator shows a number.
  bool ok = false;
  // The followed caption is read as degrees; 90 points to the right, and a caption that is not a
  // number leaves the dial without a pointer.
  const double shown = QString::fromStdString(view_.Get(followed_).caption).toDouble(&ok);
  if (!ok) return;
  const double angle = shown * M_PI / 180.0;
  const QPointF direction(std::sin(angle), -std::cos(angle));
  painter.setPen(QPen(QColor(255, 60, 40), std::max(2.0, 4 * scale_), Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(centre - direction * radius * 0.2, centre + direction * radius * 0.78);
  painter.setBrush(QColor(200, 200, 200));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(centre, radius * 0.08, radius * 0.08);
}

}  // namespace oxa::ui
