/*
 * Plots recorded channels, called pens, against the plant's time of day, with event markers along
 * the bottom, a dashed cursor line and the pens' readings at that cursor. Every user action
 * (adding or removing a pen, a preset, a span, live mode, panning, zooming, moving the cursor)
 * changes the window's state, sets `dirty_` and calls Refresh. Refresh calls Redraw, which
 * rebuilds every series from the Recorder, one decimated bucket per pixel column. A 250 ms timer
 * also calls Refresh, so a live window follows new samples by watching the recorder's revision.
 * TrendChartView turns the mouse into SetCursor, Pan and Zoom calls, and both exports go through
 * file dialogs to SaveFile.
 */
#include "ui/trend_window.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScatterSeries>
#include <QShortcut>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "core/format.h"
#include "core/trend_catalog.h"
#include "ui/viewer_placement.h"

namespace oxa::ui {

namespace {

// Pen colours: distinct on white and in print, in the order pens are added.
const QColor kPenColours[TrendWindow::kMaxPens] = {
    QColor(200, 0, 0),   QColor(0, 90, 200),  QColor(0, 140, 0),   QColor(220, 120, 0),
    QColor(140, 0, 160), QColor(0, 150, 150), QColor(120, 80, 40), QColor(90, 90, 90)};

// Indexed by marker kind, in the same order as kMarkerNames; the constructor builds one scatter
// series per entry, and Redraw picks the series by the marker's kind.
const QColor kMarkerColours[] = {QColor(220, 0, 0), QColor(0, 70, 220), QColor(230, 130, 0),
                                 QColor(110, 110, 110)};
const char* const kMarkerNames[] = {"Alarms", "Actions", "Malfunctions", "Runs"};

// Takes the view's size explicitly, so the bytes need no terminating zero and may be a slice of a
// longer string.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The shortest reading a person takes in: four significant digits.
QString Reading(double value) {
  // The 'g' format drops trailing zeros and switches to exponent form for very large or very small
  // values, so a reading stays short.
  return QString::number(value, 'g', 5);
}

// Writes `bytes` to a new file beside `path`, then renames it over `path`.
bool SaveFile(const std::filesystem::path& path, const QByteArray& bytes) {
  // The temporary name adds ".part" to the full file name, so "trend.csv" is first written as
  // "trend.csv.part".
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    // Closing before the check makes an error in the final flush count as a failed write, and the
    // partial file is then removed.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  // The rename replaces `path` only after every byte is on disk, so a failed export leaves any
  // earlier file at `path` untouched.
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

// The chart with the mouse: left button sets the cursor, right button drags the span, the wheel zooms.
class TrendChartView final : public QChartView {
 public:
  // Every pen is drawn with antialiasing off, and mouse tracking delivers move events even when no
  // button is held.
  TrendChartView(QChart* chart, TrendWindow* owner) : QChartView(chart), owner_(owner) {
    setRenderHint(QPainter::Antialiasing, false);
    setMouseTracking(true);
  }

 protected:
  double TimeAt(const QPointF& position) const {
    // Every series shares the same two axes, so mapping through the cursor series gives the axis
    // value under the pointer for any pen.
    const QPointF value = chart()->mapToValue(position, owner_->cursorSeries_);
    return owner_->TimeOfAxisMs(value.x());
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      owner_->SetCursor(TimeAt(event->position()));
    } else if (event->button() == Qt::RightButton) {
      // Only remembers the time under the pointer; the span itself moves on the following moves.
      dragFrom_ = TimeAt(event->position());
    }
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) {
      owner_->SetCursor(TimeAt(event->position()));
    } else if ((event->buttons() & Qt::RightButton) && dragFrom_) {
      // Moving right puts a later time under the pointer, so the difference is negative and the
      // span moves earlier. After Pan the grabbed time is back under the pointer, so the next move
      // measures from there again.
      owner_->Pan(*dragFrom_ - TimeAt(event->position()));
    }
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Ends any right-button drag, so a later move with no drag start does not pan.
    dragFrom_.reset();
    event->accept();
  }
  void wheelEvent(QWheelEvent* event) override {
    // A wheel notch is 120 units. One notch forward gives a factor of 0.8, which narrows the span
    // by a fifth around the time under the pointer; one notch back gives 1.25 and widens it.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) owner_->Zoom(std::pow(0.8, steps), TimeAt(event->position()));
    event->accept();
  }
  // The right button drags the span, so a context menu is swallowed rather than opened over the
  // chart.
  void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
  void resizeEvent(QResizeEvent* event) override {
    QChartView::resizeEvent(event);
    // Redraw decimates to one bucket per pixel column, so a new width needs a new drawing; the
    // next timer tick makes it.
    owner_->dirty_ = true;
  }

 private:
  TrendWindow* owner_;
  std::optional<double> dragFrom_;  // plant time under the pointer when the drag began
};

const std::vector<double>& TrendWindow::Spans() {
  // Seconds, in the order the span box lists them; 0 is the whole session, which Redraw draws from
  // the recording's start to its end.
  static const std::vector<double> spans = {60, 300, 600, 1800, 3600, 2 * 3600, 4 * 3600, 8 * 3600, 0};
  return spans;
}

TrendWindow::TrendWindow(const Recorder& recorder, double startTimeOfDay, QWidget* parent)
    : QWidget(parent, kOwnedWindowFlags), recorder_(recorder), startTimeOfDay_(startTimeOfDay) {
  setObjectName(QStringLiteral("oxaTrendWindow"));
  setWindowTitle(QStringLiteral("OXA Trend"));
  // Closing destroys the window together with its chart, series and timer.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(960, 600);
  // Ctrl+W closes it, as it closes the help and the PDF viewer.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
          &QWidget::close);

  // The chart: a time axis of the plant's time of day, one value axis on the first pen's scale.
  chart_ = new QChart;
  // Each Redraw replaces whole series several times a second; animation would show them sliding
  // between drawings.
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->legend()->setAlignment(Qt::AlignBottom);
  timeAxis_ = new QDateTimeAxis;
  timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
  timeAxis_->setTickCount(7);
  valueAxis_ = new QValueAxis;
  valueAxis_->setRange(0, 100);
  chart_->addAxis(timeAxis_, Qt::AlignBottom);
  chart_->addAxis(valueAxis_, Qt::AlignLeft);
  // The cursor is a two-point vertical line series, drawn from the value axis's minimum to its
  // maximum, or left empty when no cursor is set.
  cursorSeries_ = new QLineSeries;
  cursorSeries_->setName(QStringLiteral("cursor"));
  cursorSeries_->setPen(QPen(Qt::black, 1, Qt::DashLine));
  chart_->addSeries(cursorSeries_);
  cursorSeries_->attachAxis(timeAxis_);
  cursorSeries_->attachAxis(valueAxis_);
  // Four kinds, matching the four entries of kMarkerColours and kMarkerNames.
  for (int kind = 0; kind < 4; ++kind) {
    auto* marks = new QScatterSeries;
    marks->setName(QString::fromLatin1(kMarkerNames[kind]));
    marks->setMarkerShape(kind == 0 ? QScatterSeries::MarkerShapeRectangle
                                    : QScatterSeries::MarkerShapeCircle);
    marks->setMarkerSize(8);
    marks->setColor(kMarkerColours[kind]);
    marks->setBorderColor(kMarkerColours[kind]);
    chart_->addSeries(marks);
    marks->attachAxis(timeAxis_);
    marks->attachAxis(valueAxis_);
    connect(marks, &QScatterSeries::hovered, this, [this](const QPointF& point, bool state) {
      if (!state) return;
      // About four pixel columns' worth of time, at least one second: a 600 s span on a 600 px
      // chart gives 600 / 600 * 4 = 4 s, so nearby markers of any kind join the tooltip.
      const double tolerance = std::max(1.0, (to_ - from_) / std::max(100, view_->width()) * 4);
      QToolTip::showText(QCursor::pos(), MarkerTextNear(TimeOfAxisMs(point.x()), tolerance), view_);
    });
    markerSeries_.push_back(marks);
  }
  // The cursor line stays out of the legend, which then lists only the pens and the marker kinds.
  for (QLegendMarker* marker : chart_->legend()->markers(cursorSeries_)) marker->setVisible(false);
  view_ = new TrendChartView(chart_, this);
  view_->setObjectName(QStringLiteral("oxaTrendChart"));

  // The tool row: presets, span, live, export.
  presets_ = new QComboBox;
  presets_->setObjectName(QStringLiteral("oxaTrendPresets"));
  presets_->addItem(QStringLiteral("Presets..."));
  for (const TrendPreset& preset : TrendPresets()) presets_->addItem(Text(preset.name));
  // Index 0 is the "Presets..." heading and applies nothing; setting the box back to it keeps the
  // heading shown after any choice.
  connect(presets_, &QComboBox::activated, this, [this](int index) {
    if (index > 0) ApplyPreset(presets_->itemText(index).toStdString());
    presets_->setCurrentIndex(0);
  });
  spans_ = new QComboBox;
  spans_->setObjectName(QStringLiteral("oxaTrendSpan"));
  for (double span : Spans()) {
    // Labels come from the seconds: 300 becomes "5 min", 7200 "2 h", and 0 "Whole session"; the
    // seconds themselves are the item data that SetSpan reads.
    spans_->addItem(span == 0     ? QStringLiteral("Whole session")
                    : span < 3600 ? QStringLiteral("%1 min").arg(span / 60)
                                  : QStringLiteral("%1 h").arg(span / 3600),
                    span);
  }
  // Index 2 is 600 s, the span SetSpan(600) sets at the end of the constructor.
  spans_->setCurrentIndex(2);
  connect(spans_, &QComboBox::activated, this,
          [this](int index) { SetSpan(spans_->itemData(index).toDouble()); });
  liveButton_ = new QPushButton(QStringLiteral("&Live"));
  liveButton_->setObjectName(QStringLiteral("oxaTrendLive"));
  liveButton_->setCheckable(true);
  liveButton_->setChecked(true);
  connect(liveButton_, &QPushButton::clicked, this, [this](bool on) { SetLive(on); });
  auto* csv = new QPushButton(QStringLiteral("Export &CSV..."));
  csv->setObjectName(QStringLiteral("oxaTrendCsv"));
  connect(csv, &QPushButton::clicked, this, [this] { StartExport(false); });
  auto* png = new QPushButton(QStringLiteral("Export &PNG..."));
  png->setObjectName(QStringLiteral("oxaTrendPng"));
  connect(png, &QPushButton::clicked, this, [this] { StartExport(true); });
  status_ = new QLabel;
  auto* tools = new QHBoxLayout;
  tools->addWidget(presets_);
  tools->addWidget(new QLabel(QStringLiteral("Span:")));
  tools->addWidget(spans_);
  tools->addWidget(liveButton_);
  tools->addStretch(1);
  tools->addWidget(status_);
  tools->addWidget(csv);
  tools->addWidget(png);

  // The pens and the value list to choose from.
  penList_ = new QListWidget;
  penList_->setObjectName(QStringLiteral("oxaTrendPens"));
  penList_->setToolTip(QStringLiteral("The pens; Delete removes the selected pen"));
  // As a widget shortcut, Delete removes a pen only while the pen list has focus, not while typing
  // in the search box.
  auto* remove = new QShortcut(QKeySequence::Delete, penList_);
  remove->setContext(Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, [this] {
    if (penList_->currentRow() >= 0) RemovePen(static_cast<std::size_t>(penList_->currentRow()));
  });
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("oxaTrendSearch"));
  search_->setPlaceholderText(QStringLiteral("Find a value to add (name or unit)"));
  search_->setClearButtonEnabled(true);
  picker_ = new QListWidget;
  picker_->setObjectName(QStringLiteral("oxaTrendPicker"));
  picker_->setToolTip(QStringLiteral("Double-click or press Enter to add the value as a pen"));
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { ShowPicker(text); });
  // The item's user data is the channel index that ShowPicker stored.
  const auto addPicked = [this] {
    if (QListWidgetItem* item = picker_->currentItem())
      AddPen(static_cast<std::size_t>(item->data(Qt::UserRole).toULongLong()));
  };
  connect(picker_, &QListWidget::itemActivated, this, addPicked);
  connect(search_, &QLineEdit::returnPressed, this, [this, addPicked] {
    // Enter with no row chosen adds the first match, so typing part of a name and pressing Enter
    // is enough.
    if (picker_->currentItem() == nullptr && picker_->count() > 0) picker_->setCurrentRow(0);
    addPicked();
  });
  // An empty filter lists every value before the user types anything.
  ShowPicker({});
  auto* side = new QWidget;
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  sideLayout->addWidget(new QLabel(QStringLiteral("Pens (at the cursor):")));
  sideLayout->addWidget(penList_, 2);
  sideLayout->addWidget(search_);
  sideLayout->addWidget(picker_, 3);

  auto* splitter = new QSplitter;
  splitter->addWidget(side);
  splitter->addWidget(view_);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({260, 700});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(splitter, 1);

  // Redraws at most four times a second, and only on a change: at 50x that is smooth without drawing
  // every tick.
  timer_.setInterval(250);
  // Refresh returns at once unless something changed, so a tick with nothing new costs little.
  connect(&timer_, &QTimer::timeout, this, &TrendWindow::Refresh);
  timer_.start();
  // Comes last because it draws for the first time, and Redraw uses the chart, axes, pen list and
  // status label built above.
  SetSpan(600);
}

TrendWindow::~TrendWindow() = default;

qint64 TrendWindow::AxisMsOf(double time) const {
  // Local midnight of a fixed day, worked out once: the conversion reads the time zone each time.
  static const qint64 midnight = QDateTime(QDate(2000, 1, 3), QTime(0, 0)).toMSecsSinceEpoch();
  // Axis values are milliseconds from local midnight of a fixed day, shifted by the session's
  // starting time of day. Example: startTimeOfDay_ 3600 and time 90 give midnight + 3 690 000 ms,
  // which the axis shows as 01:01:30.
  return midnight + static_cast<qint64>(std::llround((startTimeOfDay_ + time) * 1000.0));
}

double TrendWindow::TimeOfAxisMs(double ms) const {
  // The inverse of AxisMsOf without rounding: session seconds from an axis value.
  return (ms - static_cast<double>(AxisMsOf(0))) / 1000.0;
}

void TrendWindow::ShowPicker(const QString& filter) {
  picker_->clear();
  const std::vector<Channel>& all = recorder_.channels();
  const auto offer = [&](std::size_t c) {
    const QString panel = Text(PanelNameOf(all[c].info().name, all[c].element));
    const QString unit = Text(all[c].info().unit);
    const QString trace = Text(all[c].name);
    // When the panel's name equals the trace name the line reads "name (unit)"; otherwise "panel
    // (unit) - trace". The filter matches anywhere in that whole line, ignoring case, so a name or
    // a unit finds it.
    const QString line = panel == trace
                             ? trace + QStringLiteral(" (") + unit + QStringLiteral(")")
                             : panel + QStringLiteral(" (") + unit + QStringLiteral(") - ") + trace;
    if (!filter.isEmpty() && !line.contains(filter, Qt::CaseInsensitive)) return;
    auto* item = new QListWidgetItem(line, picker_);
    item->setData(Qt::UserRole, static_cast<qulonglong>(c));
  };
  // The values the panel names first, in the catalog's order; then every other value of the record.
  for (const TrendValueInfo& info : TrendCatalog()) {
    // A catalog field with no recorded channel is skipped.
    if (const auto channel = Recorder::FindChannel(info.field)) offer(*channel);
  }
  for (std::size_t c = 0; c < all.size(); ++c) {
    // Channels that have a catalog entry are left out here, so the values listed above are not
    // offered twice.
    if (FindTrendValue(all[c].info().name) == nullptr) offer(c);
  }
}

bool TrendWindow::AddPen(std::size_t channel) {
  // Refuses a full chart, an index past the channel list, and a channel already shown, returning
  // false for each; the kMaxPens bound also keeps the colour index below inside kPenColours.
  if (pens_.size() >= kMaxPens || channel >= recorder_.channels().size()) return false;
  if (std::find(pens_.begin(), pens_.end(), channel) != pens_.end()) return false;
  const Channel& ch = recorder_.channels()[channel];
  auto* series = new QLineSeries;
  // The new pen takes the colour of its place, so the third pen is drawn in the third colour.
  const QColor colour = kPenColours[pens_.size()];
  series->setPen(QPen(colour, 1.5));
  series->setName(Text(PanelNameOf(ch.info().name, ch.element)));
  chart_->addSeries(series);
  series->attachAxis(timeAxis_);
  series->attachAxis(valueAxis_);
  pens_.push_back(channel);
  series_.push_back(series);
  BuildPenList();
  dirty_ = true;
  Refresh();
  return true;
}

void TrendWindow::RemovePen(std::size_t index) {
  if (index >= pens_.size()) return;
  // removeSeries hands the series back to the caller, hence the delete that follows.
  chart_->removeSeries(series_[index]);
  delete series_[index];
  series_.erase(series_.begin() + static_cast<std::ptrdiff_t>(index));
  pens_.erase(pens_.begin() + static_cast<std::ptrdiff_t>(index));
  // Colours follow the pen's place.
  for (std::size_t i = 0; i < series_.size(); ++i) series_[i]->setPen(QPen(kPenColours[i], 1.5));
  BuildPenList();
  dirty_ = true;
  Refresh();
}

void TrendWindow::ClearPens() {
  while (!pens_.empty()) RemovePen(pens_.size() - 1);
}

void TrendWindow::ApplyPreset(std::string_view name) {
  for (const TrendPreset& preset : TrendPresets()) {
    // Only a preset whose name matches exactly is applied; an unknown name leaves the pens and
    // title as they are.
    if (preset.name != name) continue;
    ClearPens();
    for (std::string_view pen : preset.pens) {
      // Names without a recorded channel are skipped, and AddPen stops adding once kMaxPens pens
      // are shown.
      if (const auto channel = Recorder::FindChannel(pen)) AddPen(*channel);
    }
    setWindowTitle(QStringLiteral("OXA Trend - ") + Text(preset.name));
  }
}

void TrendWindow::SetSpan(double seconds) {
  span_ = seconds;
  for (int i = 0; i < spans_->count(); ++i) {
    // An exact match only; a span not in the list leaves the box showing its previous item.
    if (spans_->itemData(i).toDouble() == seconds) spans_->setCurrentIndex(i);
  }
  // Choosing a span always returns to live mode, which sets the span's end from the latest sample.
  SetLive(true);
}

void TrendWindow::SetLive(bool live) {
  live_ = live;
  liveButton_->setChecked(live);
  dirty_ = true;
  Refresh();
}

void TrendWindow::Pan(double seconds) {
  // Keeps the span's width; positive seconds show later times.
  const double width = to_ - from_;
  from_ += seconds;
  to_ = from_ + width;
  live_ = false;
  liveButton_->setChecked(false);
  dirty_ = true;
  Refresh();
}

void TrendWindow::Zoom(double factor, double centre) {
  // The width is kept between 10 seconds and a quarter beyond the recorder's longest recording.
  // The pointer's time keeps its share of the span: span 0..600, centre 150, factor 0.8 gives
  // width 480 and share 0.25, so the new span is 30..510, with 150 still a quarter of the way in.
  const double width = std::clamp((to_ - from_) * factor, 10.0, Recorder::kMaxSeconds * 1.25);
  // An empty or reversed span centres the new span on the pointer.
  const double share = to_ > from_ ? std::clamp((centre - from_) / (to_ - from_), 0.0, 1.0) : 0.5;
  from_ = centre - share * width;
  to_ = from_ + width;
  live_ = false;
  liveButton_->setChecked(false);
  dirty_ = true;
  Refresh();
}

void TrendWindow::SetCursor(double time) {
  cursor_ = time;
  dirty_ = true;
  Refresh();
}

std::vector<std::string> TrendWindow::CursorReadings() const {
  std::vector<std::string> readings;
  for (std::size_t channel : pens_) {
    const Channel& ch = recorder_.channels()[channel];
    std::string line = PanelNameOf(ch.info().name, ch.element) + " = ";
    // Each line reads "name = value unit", or "name = -" when there is no cursor or the recorder
    // has no value at it.
    const std::optional<double> value = cursor_ ? recorder_.ValueAt(channel, *cursor_) : std::nullopt;
    line += value ? Reading(*value).toStdString() + " " + std::string(ch.info().unit) : std::string("-");
    readings.push_back(line);
  }
  return readings;
}

void TrendWindow::BuildPenList() {
  penList_->clear();
  for (std::size_t i = 0; i < pens_.size(); ++i) {
    // Items start without text; UpdateReadings fills each one in the pen's colour.
    auto* item = new QListWidgetItem(penList_);
    item->setForeground(kPenColours[i]);
  }
  UpdateReadings();
}

void TrendWindow::UpdateReadings() {
  const std::vector<std::string> readings = CursorReadings();
  // Stops at the shorter of the pens and the list items, so a list not yet rebuilt is never
  // overrun.
  for (std::size_t i = 0; i < pens_.size() && static_cast<int>(i) < penList_->count(); ++i) {
    const Channel& ch = recorder_.channels()[pens_[i]];
    const ValueRange scale = ScaleOf(pens_[i]);
    penList_->item(static_cast<int>(i))
        ->setText(Text(readings[i]) + QStringLiteral("\n   scale ") + Reading(scale.min) +
                  QStringLiteral(" .. ") + Reading(scale.max) + QLatin1Char(' ') + Text(ch.info().unit));
  }
}

ValueRange TrendWindow::ScaleOf(std::size_t channel) const {
  const Channel& ch = recorder_.channels()[channel];
  // A catalog scale is fixed and does not follow the data.
  if (const TrendValueInfo* info = FindTrendValue(ch.info().name)) return info->scale;
  // No set scale: the values within the span, with a margin.
  double low = kUnbounded, high = -kUnbounded;
  // Sixty-four buckets are enough to find the span's minimum and maximum.
  for (const ValueBucket& bucket : recorder_.Decimate(channel, from_, to_, 64)) {
    if (bucket.samples == 0) continue;
    low = std::min(low, bucket.min);
    high = std::max(high, bucket.max);
  }
  // With no samples in the span the range stays empty, as it does for a non-number, and 0..1 is
  // used.
  if (!(low <= high)) return {0, 1};
  // A flat trace gets a range of 2 around its value, so the division by the scale's width in
  // Redraw has a non-zero width.
  if (high - low < 1e-9 * std::max(1.0, std::abs(high))) return {low - 1, high + 1};
  // Five percent each side: values from 10 to 30 give a scale of 9 to 31.
  const double margin = (high - low) * 0.05;
  return {low - margin, high + margin};
}

QString TrendWindow::MarkerTextNear(double time, double tolerance) const {
  QStringList lines;
  for (const Marker& marker : recorder_.Markers()) {
    if (std::abs(marker.time - time) > tolerance) continue;
    // The time of day wraps at midnight, so a marker two hours into a session begun at 23:00 reads
    // 01:00:00.
    lines << Text(TimeOfDayText(std::fmod(startTimeOfDay_ + marker.time, 86400.0))) + QLatin1Char(' ') +
                 Text(MarkerKindName(marker.kind)).toUpper() + QStringLiteral(": ") + Text(marker.text);
    // At most twelve lines, which keeps the tooltip within the screen where markers crowd
    // together.
    if (lines.size() >= 12) break;
  }
  return lines.join(QLatin1Char('\n'));
}

qsizetype TrendWindow::PointsDrawn(std::size_t index) const {
  // Zero for a pen not drawn in the last Redraw.
  return index < pointsDrawn_.size() ? pointsDrawn_[index] : 0;
}

void TrendWindow::Refresh() {
  // Redraws on a change made through the window, or, in live mode only, when the recorder has new
  // samples; a history view is not redrawn as data arrives.
  if (!dirty_ && (!live_ || recorder_.Revision() == drawnRevision_)) return;
  Redraw();
}

void TrendWindow::Redraw() {
  ++redraws_;
  dirty_ = false;
  drawnRevision_ = recorder_.Revision();
  // The span: live, it ends at the last sample.
  if (live_) {
    // An empty recording counts as ending at time 0.
    const double end = recorder_.SampleCount() > 0 ? recorder_.EndTime() : 0.0;
    const double start = recorder_.StartTime();
    if (span_ == 0) {
      from_ = start;
      to_ = std::max(end, start + 60);
    } else {
      // Until the recording fills a span it is drawn from the start: start 0, end 100 and span 600
      // give 0..600; at end 1000 the span is 400..1000.
      to_ = std::max(end, start + span_);
      from_ = to_ - span_;
    }
  }
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(AxisMsOf(from_)),
                      QDateTime::fromMSecsSinceEpoch(AxisMsOf(to_)));

  // The axis is the first pen's scale; every other pen is drawn on its own scale mapped onto it.
  const ValueRange axis = pens_.empty() ? ValueRange{0, 100} : ScaleOf(pens_[0]);
  valueAxis_->setRange(axis.min, axis.max);
  valueAxis_->setTitleText(pens_.empty()
                               ? QString()
                               : series_[0]->name() + QStringLiteral(" (") +
                                     Text(recorder_.channels()[pens_[0]].info().unit) + QLatin1Char(')'));
  // One bucket per pixel column, with the width clamped to 100..4000 columns.
  const std::size_t columns = static_cast<std::size_t>(std::clamp(view_->width(), 100, 4000));
  pointsDrawn_.assign(pens_.size(), 0);
  for (std::size_t i = 0; i < pens_.size(); ++i) {
    const ValueRange scale = ScaleOf(pens_[i]);
    // Maps a pen's own scale onto the axis: an axis of 0..100 and a scale of 0..10 give a factor
    // of 10, so 5 is drawn at 50. Values are clamped to five percent beyond either end of the
    // axis.
    const double factor = (axis.max - axis.min) / (scale.max - scale.min);
    const double low = axis.min - (axis.max - axis.min) * 0.05,
                 high = axis.max + (axis.max - axis.min) * 0.05;
    const auto y = [&](double v) { return std::clamp(axis.min + (v - scale.min) * factor, low, high); };
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(columns) * 2 + 2);
    // The value carried into the span from before it, at its left edge.
    if (const auto before = recorder_.ValueAt(pens_[i], from_))
      points.append(QPointF(static_cast<double>(AxisMsOf(from_)), y(*before)));
    for (const ValueBucket& bucket : recorder_.Decimate(pens_[i], from_, to_, columns)) {
      if (bucket.samples == 0) continue;
      const double x = static_cast<double>(AxisMsOf(bucket.firstTime));
      // Every point of a bucket shares its first time, so the bucket becomes a vertical stroke
      // from first through both extremes to last, ordered so that it ends at last. First 5,
      // minimum 2, maximum 9 and last 3 give 5, 9, 2, 3.
      points.append(QPointF(x, y(bucket.first)));
      if (bucket.min != bucket.max) {
        const bool fallsLast = bucket.last <= bucket.first;
        points.append(QPointF(x, y(fallsLast ? bucket.max : bucket.min)));
        points.append(QPointF(x, y(fallsLast ? bucket.min : bucket.max)));
      }
      if (bucket.last != bucket.first) points.append(QPointF(x, y(bucket.last)));
    }
    pointsDrawn_[i] = points.size();
    series_[i]->replace(points);
  }

  // Markers along the bottom, one per pixel column and kind.
  const double step = (to_ - from_) / static_cast<double>(columns);
  std::vector<QList<QPointF>> marks(markerSeries_.size());
  std::vector<long long> lastColumn(markerSeries_.size(), -1);
  const std::vector<Marker>& markers = recorder_.Markers();
  // lower_bound needs the markers sorted by time, and the loop stops at the first marker past the
  // span's end.
  auto it = std::lower_bound(markers.begin(), markers.end(), from_,
                             [](const Marker& m, double t) { return m.time < t; });
  for (; it != markers.end() && it->time <= to_; ++it) {
    const auto kind = static_cast<std::size_t>(it->kind);
    const auto column = static_cast<long long>((it->time - from_) / step);
    // Only the first marker of each kind in a pixel column is drawn; the tooltip still lists every
    // marker near it.
    if (column == lastColumn[kind]) continue;
    lastColumn[kind] = column;
    // Rows sit at 2 % of the axis height for the first kind and 4 % higher for each later kind, so
    // the fourth kind is at 14 %.
    const double y = axis.min + (axis.max - axis.min) * (0.02 + 0.04 * static_cast<double>(kind));
    marks[kind].append(QPointF(static_cast<double>(AxisMsOf(it->time)), y));
  }
  for (std::size_t k = 0; k < markerSeries_.size(); ++k) markerSeries_[k]->replace(marks[k]);

  QList<QPointF> cursorLine;
  if (cursor_) {
    const double x = static_cast<double>(AxisMsOf(*cursor_));
    cursorLine = {QPointF(x, axis.min), QPointF(x, axis.max)};
  }
  // An empty list hides the line when no cursor is set.
  cursorSeries_->replace(cursorLine);
  UpdateReadings();
  status_->setText(live_ ? QStringLiteral("LIVE") : QStringLiteral("HISTORY"));
}

bool TrendWindow::ExportCsv(const std::filesystem::path& path) const {
  std::ostringstream out;
  // Writes the pens shown, over the span shown.
  WriteCsv(out, recorder_, pens_, from_, to_);
  const std::string text = out.str();
  return SaveFile(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

bool TrendWindow::ExportPng(const std::filesystem::path& path) {
  // Refresh first, so that the picture includes any change not yet drawn.
  Refresh();
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !view_->grab().save(&buffer, "PNG")) return false;
  return SaveFile(path, png);
}

void TrendWindow::StartExport(bool png) {
  // Opened, not executed: the answer comes back through fileSelected.
  auto* dialog = new QFileDialog(
      this, png ? QStringLiteral("Export the trend as PNG") : QStringLiteral("Export the pens shown as CSV"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilter(png ? QStringLiteral("PNG pictures (*.png)") : QStringLiteral("CSV files (*.csv)"));
  dialog->setDefaultSuffix(png ? QStringLiteral("png") : QStringLiteral("csv"));
  // The exports run only when a file is chosen; cancelling the dialog leaves the status label as
  // it was.
  connect(dialog, &QFileDialog::fileSelected, this, [this, png](const QString& file) {
    const std::filesystem::path path(file.toStdString());
    const bool saved = png ? ExportPng(path) : ExportCsv(path);
    status_->setText(saved ? QStringLiteral("Saved ") + file : QStringLiteral("Could not save ") + file);
  });
  dialog->open();
}

}  // namespace oxa::ui
