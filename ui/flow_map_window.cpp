/*
 * Builds a chart of the plant's operating map and shows where the plant stands on it. The chart
 * holds a dash-dot polygon for the operating region, one line series per map line with a pen
 * chosen by the line's kind, text items naming the regions, and a trail series and a one-point
 * scatter series drawn on top. A 250 ms timer calls Refresh, which redraws only when the
 * recorder's revision differs from the last one drawn. Region names are scene items placed in
 * pixels, so PlaceRegionNames maps their chart coordinates again after every resize and every
 * redraw.
 */
#include "ui/flow_map_window.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QShortcut>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

#include "tools/make_documents/document_data.h"
#include "ui/viewer_placement.h"

namespace oxa::ui {

namespace {

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Colour, width and dash style per line kind; the final return only covers a kind value outside
// the four handled.
QPen PenOf(documents::LineKind kind) {
  switch (kind) {
    case documents::LineKind::Limit:
      return QPen(QColor(200, 0, 0), 2);
    case documents::LineKind::Startup:
      return QPen(QColor(220, 120, 0), 1.5, Qt::DashLine);
    case documents::LineKind::MinimumFlow:
      return QPen(QColor(0, 90, 200), 2);
    case documents::LineKind::RodLine:
      return QPen(QColor(110, 110, 110), 1, Qt::DotLine);
  }
  return QPen(Qt::black);
}

// The name of the region a line bounds, written on the side the plant must not cross to.
QString RegionOf(const documents::MapLine& line) {
  // Upper-casing first lets the two prefixes be removed whatever case the label uses;
  // QString::remove drops them anywhere in the text, not only at the start.
  QString label = Text(line.label).toUpper();
  label.remove(QStringLiteral("APRM "));
  label.remove(QStringLiteral("FLOW-BIASED "));
  if (line.kind == documents::LineKind::MinimumFlow) return QStringLiteral("BELOW MINIMUM FLOW");
  return label;
}

}  // namespace

// A function-local static: it is built on the first call, under the language's thread-safe
// initialisation, and every window shares it afterwards.
const documents::OperatingMap& FlowMapWindow::Map() {
  static const documents::OperatingMap map = documents::PowerToFlowMap();
  return map;
}

FlowMapWindow::FlowMapWindow(const Recorder& recorder, QWidget* parent)
    : QWidget(parent, kOwnedWindowFlags), recorder_(recorder) {
  setObjectName(QStringLiteral("oxaFlowMapWindow"));
  setWindowTitle(QStringLiteral("OXA Power-to-Flow Map"));
  // Closing deletes the window and, with it, its chart, series and timer.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(760, 620);
  // Ctrl+W closes it, as it closes the help and the PDF viewer.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this,
          &QWidget::close);

  chart_ = new QChart;
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->legend()->setAlignment(Qt::AlignRight);
  auto* flowAxis = new QValueAxis;
  // A range of 0 to 110 with 12 ticks puts one tick every 10 percent; the power axis below does
  // the same with 0 to 130 and 14 ticks.
  flowAxis->setRange(0, 110);
  flowAxis->setTickCount(12);
  flowAxis->setLabelFormat(QStringLiteral("%d"));
  flowAxis->setTitleText(QStringLiteral("CORE FLOW (percent of rated)"));
  auto* powerAxis = new QValueAxis;
  powerAxis->setRange(0, 130);
  powerAxis->setTickCount(14);
  powerAxis->setLabelFormat(QStringLiteral("%d"));
  powerAxis->setTitleText(QStringLiteral("REACTOR POWER (percent of rated)"));
  chart_->addAxis(flowAxis, Qt::AlignBottom);
  chart_->addAxis(powerAxis, Qt::AlignLeft);
  // A series must already be in the chart before attachAxis can tie it to an axis, hence addSeries
  // first. Every series shares both axes, so one mapping serves them all.
  const auto add = [&](QXYSeries* series) {
    chart_->addSeries(series);
    series->attachAxis(flowAxis);
    series->attachAxis(powerAxis);
  };

  // The operating region, then the lines, as the printed map has them.
  const documents::OperatingMap& map = Map();
  auto* region = new QLineSeries;
  region->setName(QStringLiteral("Operating region"));
  region->setPen(QPen(QColor(0, 150, 0), 1, Qt::DashDotLine));
  for (const documents::MapPoint& p : map.operatingRegion) region->append(p.flow, p.power);
  // Repeating the first point closes the polygon; the check keeps an empty region from reading
  // element 0.
  if (!map.operatingRegion.empty()) region->append(map.operatingRegion[0].flow, map.operatingRegion[0].power);
  add(region);
  for (const documents::MapLine& line : map.lines) {
    auto* series = new QLineSeries;
    series->setName(Text(line.label));
    series->setPen(PenOf(line.kind));
    for (const documents::MapPoint& p : line.points) series->append(p.flow, p.power);
    add(series);
    lines_.push_back(series);
    // The series is added before this check, so lines_ holds exactly one entry per map line, in
    // map order. Rod lines and empty lines get no name, because an empty line has no point to
    // anchor one.
    if (line.kind == documents::LineKind::RodLine || line.points.empty()) continue;
    // The region's name just beyond the line: above a power limit, left of the minimum flow line.
    const documents::MapPoint at = line.kind == documents::LineKind::MinimumFlow
                                       ? line.points.back()
                                       : line.points[line.points.size() * 3 / 5];
    // Parented to the chart, the text is drawn in its scene and deleted with it; its position is
    // set later by PlaceRegionNames.
    auto* name = new QGraphicsSimpleTextItem(RegionOf(line), chart_);
    name->setBrush(PenOf(line.kind).color());
    QFont font = name->font();
    font.setPointSizeF(8);
    font.setBold(true);
    name->setFont(font);
    regions_.push_back({name, QPointF(at.flow, at.power)});
  }
  {
    auto* name = new QGraphicsSimpleTextItem(QStringLiteral("OPERATING REGION"), chart_);
    name->setBrush(QColor(0, 150, 0));
    // The operating region's own name sits at the fixed point flow 75, power 60.
    regions_.push_back({name, QPointF(75, 60)});
  }

  // The trail and the point, drawn last so they lie on top.
  trail_ = new QLineSeries;
  trail_->setName(QStringLiteral("Last 30 minutes"));
  trail_->setPen(QPen(QColor(140, 0, 160), 2));
  add(trail_);
  point_ = new QScatterSeries;
  point_->setName(QStringLiteral("Operating point"));
  point_->setMarkerSize(12);
  point_->setColor(QColor(140, 0, 160));
  point_->setBorderColor(Qt::black);
  add(point_);

  // The view takes ownership of the chart.
  view_ = new QChartView(chart_);
  view_->setObjectName(QStringLiteral("oxaFlowMapChart"));
  view_->setRenderHint(QPainter::Antialiasing, true);
  reading_ = new QLabel;
  reading_->setObjectName(QStringLiteral("oxaFlowMapReading"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_, 1);
  layout->addWidget(reading_);

  timer_.setInterval(250);
  connect(&timer_, &QTimer::timeout, this, &FlowMapWindow::Refresh);
  timer_.start();
  // Drawn at once so the window opens on the current point; drawnRevision_ starts at all ones, so
  // this first call is not skipped.
  Refresh();
}

FlowMapWindow::~FlowMapWindow() = default;

QStringList FlowMapWindow::regionNames() const {
  QStringList names;
  for (const RegionName& region : regions_) names << region.item->text();
  return names;
}

void FlowMapWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceRegionNames();
}

void FlowMapWindow::PlaceRegionNames() {
  for (const RegionName& region : regions_) {
    // Any series would give the same mapping, since all of them share the two axes.
    const QPointF at = chart_->mapToPosition(region.at, trail_);
    const QRectF box = region.item->boundingRect();
    // Moves the text up and left by its own size plus small gaps, so it ends just above and to the
    // left of the anchor point.
    region.item->setPos(at.x() - box.width() - 4, at.y() - box.height() - 2);
  }
}

void FlowMapWindow::Refresh() {
  // Nothing has been recorded since the last draw, so the chart is left as it is.
  if (recorder_.Revision() == drawnRevision_) return;
  drawnRevision_ = recorder_.Revision();
  PlaceRegionNames();
  // The channel indices are looked up only once per program, on the first Refresh that gets past
  // the revision check.
  static const std::size_t power = *Recorder::FindChannel("ReactorPower");
  static const std::size_t flow = *Recorder::FindChannel("CoreFlow");
  // With no samples, the point, the trail and the reading are all emptied.
  if (recorder_.SampleCount() == 0) {
    point_->clear();
    trail_->clear();
    reading_->clear();
    return;
  }
  // The trail: one point per bucket of six seconds, the last value of each, ending at the last sample.
  const double end = recorder_.EndTime();
  // With end 5000 s and start 4000 s, from is 4000, and the 1000 s span gives 166 buckets after
  // truncation. Any span shorter than 12 s gives a single bucket.
  const double from = std::max(recorder_.StartTime(), end - kTrailSeconds);
  const std::size_t buckets = static_cast<std::size_t>(std::max(1.0, (end - from) / 6.0));
  const std::vector<ValueBucket> powers = recorder_.Decimate(power, from, end, buckets);
  const std::vector<ValueBucket> flows = recorder_.Decimate(flow, from, end, buckets);
  QList<QPointF> trail;
  trail.reserve(static_cast<qsizetype>(buckets));
  for (std::size_t b = 0; b < buckets; ++b) {
    // Buckets holding no power sample are skipped, so any gaps in the recording leave no point at
    // zero.
    if (powers[b].samples > 0) trail.append(QPointF(flows[b].last, powers[b].last));
  }
  const std::size_t last = recorder_.SampleCount() - 1;
  const QPointF now(recorder_.Value(flow, last), recorder_.Value(power, last));
  // The trail always ends on the last sample itself, which makes it meet the operating point
  // exactly.
  trail.append(now);
  trail_->replace(trail);
  point_->replace(QList<QPointF>{now});
  reading_->setText(QStringLiteral("CORE FLOW %1 percent   REACTOR POWER %2 percent")
                        .arg(now.x(), 0, 'f', 1)
                        .arg(now.y(), 0, 'f', 1));
}

}  // namespace oxa::ui
