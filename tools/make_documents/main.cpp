// make_documents: writes the four printable documents of the program folder.
//
//   make_documents CONTENT_DIR OUTPUT_DIR
//
// CONTENT_DIR holds the manual's chapters (NN-*.html, in file-name order), getting-started.html and the
// one page template template.html, whose @BODY@ takes a document's pages. The rod sequence sheet and
// the power-to-flow map are drawn from the model's own data (document_data.h). Exit status 0 when all
// four files were written, 1 otherwise.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tools/make_documents/document_data.h"

namespace {

using oxa::documents::LineKind;
using oxa::documents::MapPoint;

const QString kFontFamily = QStringLiteral("DejaVu Sans");

QString ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// A writer for one document: letter paper, 0.6 inch margins, 300 dpi, titled.
std::unique_ptr<QPdfWriter> NewWriter(const QString& path, const QString& title, QPageLayout::Orientation o) {
  auto writer = std::make_unique<QPdfWriter>(path);
  writer->setResolution(300);
  writer->setTitle(title);
  writer->setCreator(QStringLiteral("OXA make_documents"));
  writer->setPageLayout(
      QPageLayout(QPageSize(QPageSize::Letter), o, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
  return writer;
}

// ---- The text documents: the manual and the getting started guide ----

bool WriteTextDocument(const QString& path, const QString& title, const QString& templateText,
                       const QString& body) {
  auto writer = NewWriter(path, title, QPageLayout::Portrait);
  QTextDocument document;
  document.setDefaultFont(QFont(kFontFamily, 10));
  QString html = templateText;
  html.replace(QStringLiteral("@BODY@"), body);
  document.setHtml(html);
  // QTextDocument::print lays the text out on the writer's pages and numbers them.
  document.print(writer.get());
  return QFile::exists(path);
}

// The chapters in file-name order; each page after the first starts on a new page.
QString ManualBody(const QString& contentDir) {
  const QStringList files =
      QDir(contentDir).entryList({QStringLiteral("[0-9][0-9]-*.html")}, QDir::Files, QDir::Name);
  QString contents;
  QString chapters;
  for (const QString& name : files) {
    const QString chapter = ReadText(contentDir + QLatin1Char('/') + name);
    const int start = chapter.indexOf(QStringLiteral("<h1>"));
    const int end = chapter.indexOf(QStringLiteral("</h1>"));
    if (start >= 0 && end > start)
      contents += QStringLiteral("<li>%1</li>\n").arg(chapter.mid(start + 4, end - start - 4));
    chapters += QStringLiteral("<div style=\"page-break-before: always\">\n%1</div>\n").arg(chapter);
  }
  return QStringLiteral(
             "<h1>OXA Simulator Manual</h1>\n"
             "<p class=\"summary\">The user manual of the OXA boiling-water-reactor training simulator.</p>\n"
             "<h2>Contents</h2>\n<ul>\n%1</ul>\n%2")
      .arg(contents, chapters);
}

// ---- The rod sequence checkoff sheet ----

bool WriteRodSequence(const QString& path) {
  auto writer = NewWriter(path, QStringLiteral("Control Rod Sequence Checkoff Sheet"), QPageLayout::Portrait);
  QPainter painter(writer.get());
  const double dot = writer->resolution() / 72.0;  // device units per point
  const QRect page = writer->pageLayout().paintRectPixels(writer->resolution());
  const double width = page.width();
  const double height = page.height();

  const QFont titleFont(kFontFamily, 14, QFont::Bold);
  const QFont headFont(kFontFamily, 8, QFont::Bold);
  const QFont textFont(kFontFamily, 8);
  const double rowHeight = 15 * dot;
  const double groupColumn = 38 * dot;
  const double limitColumn = 52 * dot;
  const double rodsLeft = groupColumn + 2 * limitColumn;
  const int rodsPerRow = 10;
  const double rodWidth = (width - rodsLeft) / rodsPerRow;
  const double box = 7 * dot;

  int pageNumber = 1;
  double y = 0;
  auto header = [&] {
    painter.setFont(titleFont);
    painter.drawText(QRectF(0, 0, width, 24 * dot), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("CONTROL ROD SEQUENCE CHECKOFF SHEET"));
    painter.setFont(textFont);
    painter.drawText(QRectF(0, 0, width, 24 * dot), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1").arg(pageNumber));
    painter.drawText(
        QRectF(0, 24 * dot, width, 26 * dot), Qt::AlignLeft | Qt::TextWordWrap,
        QStringLiteral("Withdraw the rods of each group in order, from the insert limit to the withdraw "
                       "limit (notches, 00 full in, 48 full out). Tick a rod when it stands at the "
                       "withdraw limit; the next group opens when every rod of this one does."));
    y = 54 * dot;
    painter.setFont(headFont);
    painter.fillRect(QRectF(0, y, width, rowHeight), QColor(0xdd, 0xe3, 0xf0));
    painter.drawText(QRectF(0, y, groupColumn, rowHeight), Qt::AlignCenter, QStringLiteral("GROUP"));
    painter.drawText(QRectF(groupColumn, y, limitColumn, rowHeight), Qt::AlignCenter,
                     QStringLiteral("INSERT"));
    painter.drawText(QRectF(groupColumn + limitColumn, y, limitColumn, rowHeight), Qt::AlignCenter,
                     QStringLiteral("WITHDRAW"));
    painter.drawText(QRectF(rodsLeft + 4 * dot, y, width - rodsLeft, rowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("RODS"));
    y += rowHeight;
  };
  header();
  for (const auto& group : oxa::documents::RodSequence()) {
    const int rows = (static_cast<int>(group.rods.size()) + rodsPerRow - 1) / rodsPerRow;
    if (y + rows * rowHeight > height) {
      writer->newPage();
      ++pageNumber;
      header();
    }
    const QRectF block(0, y, width, rows * rowHeight);
    if (group.group % 2 == 0) painter.fillRect(block, QColor(0xf2, 0xf2, 0xf2));
    painter.setPen(QPen(Qt::black, 0.5 * dot));
    painter.drawLine(block.topLeft(), block.topRight());
    painter.setFont(headFont);
    painter.drawText(QRectF(0, y, groupColumn, rowHeight), Qt::AlignCenter, QString::number(group.group));
    painter.setFont(textFont);
    painter.drawText(QRectF(groupColumn, y, limitColumn, rowHeight), Qt::AlignCenter,
                     QString::fromStdString(group.insertLimit));
    painter.drawText(QRectF(groupColumn + limitColumn, y, limitColumn, rowHeight), Qt::AlignCenter,
                     QString::fromStdString(group.withdrawLimit));
    for (std::size_t i = 0; i < group.rods.size(); ++i) {
      const double x = rodsLeft + static_cast<double>(i % rodsPerRow) * rodWidth + 4 * dot;
      const double top = y + static_cast<double>(i / rodsPerRow) * rowHeight;
      painter.drawRect(QRectF(x, top + (rowHeight - box) / 2, box, box));
      painter.drawText(QRectF(x + box + 3 * dot, top, rodWidth - box - 3 * dot, rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(group.rods[i]));
    }
    y += rows * rowHeight;
  }
  painter.drawLine(QPointF(0, y), QPointF(width, y));
  return painter.end();
}

// ---- The power-to-flow operating map ----

// The lines of the map, each in its style.
QPen LinePen(const oxa::documents::MapLine& line, double dot) {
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
  return QPen(Qt::black, 1.2 * dot);
}

bool WriteMap(const QString& path) {
  auto writer = NewWriter(path, QStringLiteral("Power to Flow Operating Map"), QPageLayout::Landscape);
  QPainter painter(writer.get());
  const double dot = writer->resolution() / 72.0;
  const QRect page = writer->pageLayout().paintRectPixels(writer->resolution());
  const oxa::documents::OperatingMap map = oxa::documents::PowerToFlowMap();
  // The layout is in points; the painter draws in device pixels.
  const oxa::documents::MapLayout layout =
      oxa::documents::LayOutMap(map, page.width() / dot, page.height() / dot);
  const auto px = [dot](const oxa::documents::PagePoint& p) { return QPointF(p.x * dot, p.y * dot); };
  const auto pxBox = [dot](const oxa::documents::PageBox& b) {
    return QRectF(b.left * dot, b.top * dot, b.width * dot, b.height * dot);
  };
  const oxa::documents::MapFrame& frame = layout.plot;
  const QRectF plot = pxBox(frame.box);
  auto at = [&](const MapPoint& p) { return px(frame.At(p)); };
  const QColor regionColour(0xd8, 0xf0, 0xd8);
  const QColor markColour(0xff, 0xff, 0x80);
  const QFont markFont(kFontFamily, 7, QFont::Bold);

  painter.setFont(QFont(kFontFamily, 14, QFont::Bold));
  painter.drawText(QRectF(0, 0, page.width(), 28 * dot), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("POWER TO FLOW OPERATING MAP"));

  // Operating region.
  QPolygonF region;
  for (const MapPoint& p : map.operatingRegion) region << at(p);
  painter.setPen(Qt::NoPen);
  painter.setBrush(regionColour);
  painter.drawPolygon(region);
  painter.setBrush(Qt::NoBrush);

  // Grid and axes.
  painter.setFont(QFont(kFontFamily, 8));
  for (int flow = 0; flow <= 110; flow += 10) {
    const QPointF bottom = at({double(flow), 0});
    painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 0.4 * dot));
    painter.drawLine(bottom, at({double(flow), frame.maxPower}));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(bottom.x() - 15 * dot, bottom.y() + 2 * dot, 30 * dot, 12 * dot), Qt::AlignCenter,
                     QString::number(flow));
  }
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
  for (const auto& line : map.lines) {
    const QPen pen = LinePen(line, dot);
    QPolygonF polyline;
    for (const MapPoint& p : line.points) polyline << at(p);
    painter.setPen(pen);
    painter.drawPolyline(polyline);
    legendEntry(pen, QString::fromStdString(line.label));
  }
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
  painter.drawRect(QRectF(at(layout.detailFrom), at(layout.detailTo)).normalized());
  const QRectF detailOuter = detailBox.adjusted(-26 * dot, -16 * dot, 8 * dot, 14 * dot);
  painter.setBrush(Qt::white);
  painter.drawRect(detailOuter);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(QFont(kFontFamily, 7, QFont::Bold));
  painter.drawText(QRectF(detailOuter.left(), detailOuter.top() + 2 * dot, detailOuter.width(), 10 * dot),
                   Qt::AlignCenter, QStringLiteral("DETAIL: LOW POWER"));
  painter.setFont(QFont(kFontFamily, 6));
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
  legendY += 4 * dot;
  painter.setPen(QPen(Qt::black, 0.8 * dot));
  painter.setBrush(markColour);
  painter.drawEllipse(QPointF(legend.left() + 12 * dot, legendY + 6 * dot), 3.5 * dot, 3.5 * dot);
  painter.setBrush(Qt::NoBrush);
  QString names = QStringLiteral("Initial conditions, at their power and flow:");
  for (const auto& ic : map.initialConditions)
    names += QStringLiteral("\nIC %1 %2").arg(ic.ic).arg(QString::fromStdString(ic.name));
  legendEntry(Qt::NoPen, names);

  // What the map does not show.
  painter.setFont(QFont(kFontFamily, 7));
  painter.setPen(Qt::black);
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_documents CONTENT_DIR OUTPUT_DIR\n");
    return 1;
  }
  const QString contentDir = QString::fromLocal8Bit(argv[1]);
  const QString outputDir = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(outputDir);
  const QString templateText = ReadText(contentDir + QStringLiteral("/template.html"));
  const QString gettingStarted = ReadText(contentDir + QStringLiteral("/getting-started.html"));
  if (!templateText.contains(QStringLiteral("@BODY@")) || gettingStarted.isEmpty()) {
    std::fprintf(stderr, "make_documents: %s lacks template.html or getting-started.html\n", argv[1]);
    return 1;
  }
  bool ok = WriteTextDocument(outputDir + QStringLiteral("/OXA Simulator Manual.pdf"),
                              QStringLiteral("OXA Simulator Manual"), templateText, ManualBody(contentDir));
  ok = WriteTextDocument(outputDir + QStringLiteral("/Getting Started.pdf"),
                         QStringLiteral("Getting Started"), templateText, gettingStarted) &&
       ok;
  ok = WriteRodSequence(outputDir + QStringLiteral("/Rod Sequence.pdf")) && ok;
  ok = WriteMap(outputDir + QStringLiteral("/Map.pdf")) && ok;
  if (!ok) std::fprintf(stderr, "make_documents: a document could not be written to %s\n", argv[2]);
  return ok ? 0 : 1;
}
