// make_documents: draws the power-to-flow operating map of the program folder, Map.pdf, from the
// model's own lines (document_data.h), with a title block giving its revision and date.
//
//   make_documents OUTPUT_DIR REVISION DATE
//
// The manual, the getting started guide and the rod sequence sheet are typeset from HTML
// (tools/build_documents.py). Exit status 0 when the map was written, 1 otherwise.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tools/make_documents/document_data.h"

namespace {

using oxa::documents::LineKind;
using oxa::documents::MapPoint;

const QString kFontFamily = QStringLiteral("DejaVu Sans");

// A writer for one document: letter paper, 0.6 inch margins, 300 dpi, titled.
std::unique_ptr<QPdfWriter> NewWriter(const QString& path, const QString& title, QPageLayout::Orientation o) {
  auto writer = std::make_unique<QPdfWriter>(path);
  // At 300 dpi one point is 300 / 72 ≈ 4.17 device pixels, which is the `dot` factor WriteMap
  // scales every size by.
  writer->setResolution(300);
  writer->setTitle(title);
  writer->setCreator(QStringLiteral("OXA make_documents"));
  // 15 mm is 15 / 25.4 ≈ 0.59 inch, the margin on all four sides; the printable area is what is
  // left inside it.
  writer->setPageLayout(
      QPageLayout(QPageSize(QPageSize::Letter), o, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
  return writer;
}

// ---- The power-to-flow operating map ----

// The lines of the map, each in its style.
QPen LinePen(const oxa::documents::MapLine& line, double dot) {
  // Widths are given in points and scaled by `dot`. Limit lines pick one of two colours by whether
  // their label contains "rod block"; every other kind has one fixed style.
  switch (line.kind) {
    case LineKind::Limit:
      return QPen(line.label.find("rod block") != std::string::npos ? QColor(0xe0, 0x80, 0x00)
                                                                    : QColor(0xc0, 0x00, 0x00),
                  1.6 * dot);
    case LineKind::Startup:
      return QPen(QColor(0x80, 0x00, 0x80), 1.0 * dot, Qt::DashLine);
    case LineKind::MinimumFlow:
      return QPen(QColor(0x00, 0x40, 0xc0), 1.6 * dot);
    case LineKind::RodLine:
      return QPen(QColor(0x30, 0x30, 0x30), 1.0 * dot, Qt::DashDotLine);
  }
  // Reached only if `kind` holds a value outside the four enumerators.
  return QPen(Qt::black, 1.2 * dot);
}

// The rod line that reaches the highest power at full flow: the highest rod pattern the map shows.
std::string HighestRodLine(const oxa::documents::OperatingMap& map) {
  // The label of the rod line with the single highest power at any of its points, not only at full
  // flow. Ties keep the first line found, and the result is empty when the map has no rod line.
  std::string label;
  double highest = -1;
  for (const auto& line : map.lines) {
    if (line.kind != LineKind::RodLine) continue;
    for (const MapPoint& p : line.points) {
      if (p.power > highest) {
        highest = p.power;
        label = line.label;
      }
    }
  }
  return label;
}

// Drawing order matters. The region fill goes first so that the grid and lines lie over it. The
// detail's white box covers the main plot beneath it. The marks come last so they sit on top.
// Returns the painter's end() result, which becomes the exit status.
bool WriteMap(const QString& path, const QString& revision, const QString& date) {
  auto writer = NewWriter(path, QStringLiteral("Power to Flow Operating Map"), QPageLayout::Landscape);
  QPainter painter(writer.get());
  // Device pixels per point, about 4.17 at 300 dpi.
  const double dot = writer->resolution() / 72.0;
  // The printable area inside the margins, in device pixels. For landscape letter it is (11 in −
  // 30 mm) × 72 ≈ 707 points wide and (8.5 in − 30 mm) × 72 ≈ 527 points high once divided by
  // `dot`.
  const QRect page = writer->pageLayout().paintRectPixels(writer->resolution());
  const oxa::documents::OperatingMap map = oxa::documents::PowerToFlowMap();
  // The layout is in points; the painter draws in device pixels.
  const oxa::documents::MapLayout layout =
      oxa::documents::LayOutMap(map, page.width() / dot, page.height() / dot);
  // `px` and `pxBox` turn the layout's points into device pixels; every page coordinate from
  // LayOutMap passes through one of them.
  const auto px = [dot](const oxa::documents::PagePoint& p) { return QPointF(p.x * dot, p.y * dot); };
  const auto pxBox = [dot](const oxa::documents::PageBox& b) {
    return QRectF(b.left * dot, b.top * dot, b.width * dot, b.height * dot);
  };
  const oxa::documents::MapFrame& frame = layout.plot;
  const QRectF plot = pxBox(frame.box);
  // Maps through the main plot's frame only; the detail uses `detail.At`.
  auto at = [&](const MapPoint& p) { return px(frame.At(p)); };
  const QColor regionColour(0xd8, 0xf0, 0xd8);
  const QColor markColour(0xff, 0xff, 0x80);
  const QFont markFont(kFontFamily, 7, QFont::Bold);

  painter.setFont(QFont(kFontFamily, 14, QFont::Bold));
  // The title sits in a 28-point strip at the top left; the 26-point title block is drawn at the
  // right of the same strip.
  painter.drawText(QRectF(0, 0, page.width(), 28 * dot), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("POWER TO FLOW OPERATING MAP"));
  // The title block: what the map is, its revision and its date, boxed at the top right.
  {
    // A 230-point box split at half height. The lower half is divided 120 points from the left
    // into the revision and date cells, and text is inset 4 points.
    const QRectF block(page.width() - 230 * dot, 0, 230 * dot, 26 * dot);
    painter.setPen(QPen(Qt::black, 0.8 * dot));
    painter.drawRect(block);
    painter.drawLine(QPointF(block.left(), block.center().y()), QPointF(block.right(), block.center().y()));
    painter.drawLine(QPointF(block.left() + 120 * dot, block.center().y()),
                     QPointF(block.left() + 120 * dot, block.bottom()));
    painter.setFont(QFont(kFontFamily, 7, QFont::Bold));
    const QRectF top(block.left() + 4 * dot, block.top(), block.width() - 8 * dot, block.height() / 2);
    painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("OXA BWR SIMULATOR  /  OPERATING MAP"));
    painter.setFont(QFont(kFontFamily, 7));
    painter.drawText(QRectF(block.left() + 4 * dot, block.center().y(), 116 * dot, block.height() / 2),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("REVISION %1").arg(revision));
    painter.drawText(QRectF(block.left() + 124 * dot, block.center().y(), 102 * dot, block.height() / 2),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DATE %1").arg(date));
  }

  // Operating region.
  QPolygonF region;
  // Filled with no outline, so the region's edge is shown only by the map lines that bound it.
  for (const MapPoint& p : map.operatingRegion) region << at(p);
  painter.setPen(Qt::NoPen);
  painter.setBrush(regionColour);
  painter.drawPolygon(region);
  painter.setBrush(Qt::NoBrush);

  // Grid and axes.
  painter.setFont(QFont(kFontFamily, 8));
  // The tick values are fixed here, flow 0 to 110 by tens. Each grid line runs up to the frame's
  // maxPower, and its label is centred in a 30-point box under the axis.
  for (int flow = 0; flow <= 110; flow += 10) {
    const QPointF bottom = at({double(flow), 0});
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0.4 * dot));
    painter.drawLine(bottom, at({double(flow), frame.maxPower}));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(bottom.x() - 15 * dot, bottom.y() + 2 * dot, 30 * dot, 12 * dot), Qt::AlignCenter,
                     QString::number(flow));
  }
  // Power ticks 0 to 130 by tens, right-aligned in a box that ends 4 points left of the axis.
  for (int power = 0; power <= 130; power += 10) {
    const QPointF left = at({0, double(power)});
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0.4 * dot));
    painter.drawLine(left, at({frame.maxFlow, double(power)}));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(left.x() - 32 * dot, left.y() - 6 * dot, 28 * dot, 12 * dot),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(power));
  }
  painter.setPen(QPen(Qt::black, 0.8 * dot));
  painter.drawRect(plot);
  painter.setFont(QFont(kFontFamily, 9, QFont::Bold));
  painter.drawText(QRectF(plot.left(), plot.bottom() + 14 * dot, plot.width(), 14 * dot), Qt::AlignCenter,
                   QStringLiteral("CORE FLOW (percent of rated)"));
  // Turned −90 degrees about a point 34 points left of the plot's centre so the axis title reads
  // bottom to top. The rectangle is centred on that point, and restore() undoes the transform.
  painter.save();
  painter.translate(plot.left() - 34 * dot, plot.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-plot.height() / 2, -14 * dot, plot.height(), 14 * dot), Qt::AlignCenter,
                   QStringLiteral("REACTOR POWER, APRM (percent of rated)"));
  painter.restore();

  // The lines, each in its style, with its legend entry.
  const QRectF legend(plot.right() + 20 * dot, plot.top(), page.width() - plot.right() - 20 * dot,
                      plot.height());
  double legendY = legend.top();
  // Draws a 24-point sample of `pen`, then wraps `text` into the rest of the width. It moves
  // `legendY` down by the text's height, at least 12 points, plus a 6-point gap, so entries stack
  // in call order. With Qt::NoPen only the text appears.
  auto legendEntry = [&](const QPen& pen, const QString& text) {
    painter.setPen(pen);
    painter.drawLine(QPointF(legend.left(), legendY + 6 * dot),
                     QPointF(legend.left() + 24 * dot, legendY + 6 * dot));
    painter.setPen(Qt::black);
    painter.setFont(QFont(kFontFamily, 8));
    const QRectF box(legend.left() + 30 * dot, legendY, legend.width() - 30 * dot, legend.bottom() - legendY);
    QRectF used;
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text, &used);
    legendY += std::max(used.height(), 12 * dot) + 6 * dot;
  };
  // Computed once, so the heavier pen and the legend suffix go to every line whose label equals
  // it.
  const std::string highest = HighestRodLine(map);
  for (const auto& line : map.lines) {
    QPen pen = LinePen(line, dot);
    QString label = QString::fromStdString(line.label);
    if (line.label == highest) {
      // The highest rod line: drawn heavier, and named so in the legend.
      pen.setWidthF(2.2 * dot);
      pen.setColor(Qt::black);
      label += QStringLiteral(": HIGHEST ROD LINE");
    }
    // The main plot sets no clip, unlike the detail below.
    QPolygonF polyline;
    for (const MapPoint& p : line.points) polyline << at(p);
    painter.setPen(pen);
    painter.drawPolyline(polyline);
    legendEntry(pen, label);
  }
  // The region's legend sample is a filled swatch, drawn in the sample slot before a text-only
  // entry.
  painter.setPen(Qt::NoPen);
  painter.setBrush(regionColour);
  painter.drawRect(QRectF(legend.left(), legendY, 24 * dot, 12 * dot));
  painter.setBrush(Qt::NoBrush);
  legendEntry(Qt::NoPen,
              QStringLiteral("Operating region: flow control both ways, from 40 to 102 percent flow and "
                             "from 20 percent power, at or below rated power and the rod block"));

  // The low-power detail: its corner marked on the plot, and the enlargement over the plot's empty
  // upper left, with the lines that pass through it.
  const oxa::documents::MapFrame& detail = layout.detail;
  const QRectF detailBox = pxBox(detail.box);
  painter.setPen(QPen(Qt::black, 0.6 * dot));
  // Outlines on the main plot the corner that the detail enlarges. normalized() gives a positive
  // size whichever corner `detailFrom` maps to, since page y runs downwards.
  painter.drawRect(QRectF(at(layout.detailFrom), at(layout.detailTo)).normalized());
  // The outer box reaches 26 points left, 16 above, 8 right and 14 below the detail frame to hold
  // its tick labels and heading. Its white fill hides the main-plot grid and lines under it.
  const QRectF detailOuter = detailBox.adjusted(-26 * dot, -16 * dot, 8 * dot, 14 * dot);
  painter.setBrush(Qt::white);
  painter.drawRect(detailOuter);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(QFont(kFontFamily, 7, QFont::Bold));
  painter.drawText(QRectF(detailOuter.left(), detailOuter.top() + 2 * dot, detailOuter.width(), 10 * dot),
                   Qt::AlignCenter, QStringLiteral("DETAIL: LOW POWER"));
  painter.setFont(QFont(kFontFamily, 6));
  // Fixed tick values for the detail: flow 20, 25 and 30, and power 0.0, 0.5 and 1.0 with one
  // decimal.
  for (const double flow : {20.0, 25.0, 30.0}) {
    const QPointF bottom = px(detail.At({flow, detail.minPower}));
    painter.drawText(QRectF(bottom.x() - 10 * dot, bottom.y() + 1 * dot, 20 * dot, 8 * dot), Qt::AlignCenter,
                     QString::number(flow));
  }
  for (const double power : {0.0, 0.5, 1.0}) {
    const QPointF left = px(detail.At({detail.minFlow, power}));
    painter.drawText(QRectF(left.x() - 22 * dot, left.y() - 4 * dot, 20 * dot, 8 * dot),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(power, 'f', 1));
  }
  painter.setPen(QPen(Qt::black, 0.6 * dot));
  painter.drawRect(detailBox);
  painter.save();
  // Lines running past the enlarged corner are cut at the frame's edge. restore() drops the clip
  // before the marks are drawn, and the detail draws every line in its plain style, without the
  // highest-line emphasis.
  painter.setClipRect(detailBox);
  for (const auto& line : map.lines) {
    QPolygonF polyline;
    for (const MapPoint& p : line.points) polyline << px(detail.At(p));
    painter.setPen(LinePen(line, dot));
    painter.drawPolyline(polyline);
  }
  painter.restore();

  // The six initial conditions: a circle at their power and flow, in the plot or the detail, and
  // "IC n" where the layout found room; their names in the legend.
  for (const auto& mark : layout.marks) {
    painter.setPen(QPen(Qt::black, 0.8 * dot));
    painter.setBrush(markColour);
    painter.drawEllipse(px(mark.centre), mark.radius * dot, mark.radius * dot);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(markFont);
    painter.drawText(pxBox(mark.label),
                     (mark.labelAtRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                     QStringLiteral("IC %1").arg(mark.ic));
  }
  // A 4-point extra gap, then a circle the size of kMarkRadius, drawn by hand as the legend sample
  // for the IC entry that follows.
  legendY += 4 * dot;
  painter.setPen(QPen(Qt::black, 0.8 * dot));
  painter.setBrush(markColour);
  painter.drawEllipse(QPointF(legend.left() + 12 * dot, legendY + 6 * dot), 3.5 * dot, 3.5 * dot);
  painter.setBrush(Qt::NoBrush);
  QString names = QStringLiteral("Initial conditions, at their power and flow:");
  // One line per IC, such as "IC 1 " followed by its name, under the heading line.
  for (const auto& ic : map.initialConditions)
    names += QStringLiteral("\nIC %1 %2").arg(ic.ic).arg(QString::fromStdString(ic.name));
  legendEntry(Qt::NoPen, names);

  // What the map does not show.
  painter.setFont(QFont(kFontFamily, 7));
  painter.setPen(Qt::black);
  // Placed 6 points below the last legend entry and wrapped into what remains of the legend
  // column.
  painter.drawText(
      QRectF(legend.left(), legendY + 6 * dot, legend.width(), legend.bottom() - legendY),
      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
      QStringLiteral(
          "Below 20 percent power the plant holds core flow at or above the minimum core-flow line, "
          "26 percent flow at zero power, and recirculation RAISE is refused. The first three ICs start "
          "at 25 percent flow and are lifted onto the line at the first tick. The recirculation pumps "
          "trip when level falls below 91 inches at pressure (RECIRC PUMP TRIP, with HPCI and RCIC); "
          "this model has no natural-circulation line, and the map does not apply after that trip. Rod "
          "lines are the plant's own response to one-percent flow steps with the rods of each IC left "
          "alone. Core instability regions are not modelled."));
  return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  // Text layout needs a QGuiApplication; no window is shown.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // QGuiApplication takes argc by reference and removes the Qt options it recognises, so the count
  // is checked after it has run.
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_documents OUTPUT_DIR REVISION DATE\n");
    return 1;
  }
  const QString outputDir = QString::fromLocal8Bit(argv[1]);
  // A directory that cannot be made shows up as WriteMap failing.
  QDir().mkpath(outputDir);
  const bool ok = WriteMap(outputDir + QStringLiteral("/Map.pdf"), QString::fromLocal8Bit(argv[2]),
                           QString::fromLocal8Bit(argv[3]));
  if (!ok) std::fprintf(stderr, "make_documents: the map could not be written to %s\n", argv[1]);
  return ok ? 0 : 1;
}
