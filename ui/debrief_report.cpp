/*
 * Renders a debrief as a PDF, and can make one headless by running a script first. WriteDebriefPdf
 * opens a 72-dpi QPdfWriter on a ".part" file and moves a PageWriter down the pages: the title and
 * facts, one strip chart per pen channel, the alarm, action and malfunction histories, then the
 * score screen. PageWriter holds the vertical cursor and the page number. Each helper calls Need
 * before it draws, so a block that does not fit goes to a new page, which gets its own footer.
 * MakeReportFromScript parses the script, runs it in a HeadlessRunner with a Recorder attached,
 * builds the debrief content and hands it to WriteDebriefPdf.
 */
#include "ui/debrief_report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

#include "cli/headless.h"
#include "core/trend_catalog.h"
#include "script/script_player.h"

namespace oxa::ui {

namespace {

// Copies by explicit length, so the view need not be null-terminated.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Indexed by a marker kind's integer value in StripChart, so this order must match the colours
// named in the legend under "Key values".
const QColor kMarkerColours[] = {QColor(220, 0, 0), QColor(0, 70, 220), QColor(230, 130, 0),
                                 QColor(110, 110, 110)};

// Lays text and plots down the pages, in points from the top left of the printable area.
class PageWriter {
 public:
  // The first page's footer is drawn at once; Need draws the footer for every later page.
  PageWriter(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter) {
    // The writer's resolution is 72 dots an inch: a unit of the painter is a point, and so is a font's size.
    width_ = writer.width();
    // The bottom kFooter points are kept for the page number, so content stops at height_ and
    // Footer draws below it.
    height_ = writer.height() - kFooter;
    Footer();
  }

  double width() const { return width_; }
  double y() const { return y_; }
  void Advance(double points) { y_ += points; }
  // Starts a new page unless `points` fit on this one.
  void Need(double points) {
    // For example, with height_ at 800 and y_ at 750, Need(60) starts a new page and resets y_ to
    // 0.
    if (y_ + points <= height_) return;
    writer_.newPage();
    ++page_;
    y_ = 0;
    // page_ has just been incremented, so the new page's footer shows its own number.
    Footer();
  }
  // A line of text in `font`; long lines wrap at the page's width, after `indent` points.
  void Line(const QString& text, const QFont& font, double indent = 0, QColor colour = Qt::black) {
    painter_.setFont(font);
    painter_.setPen(colour);
    // Measured on the writer's device, so the sizes come out in the same points the painter draws
    // in.
    const QFontMetricsF metrics(font, &writer_);
    // The room is 10000 points tall, so the measured height is that of the fully wrapped text and
    // is never cut to a page.
    const QRectF room(indent, 0, width_ - indent, 10000);
    const QRectF box = metrics.boundingRect(room, Qt::TextWordWrap, text);
    Need(box.height());
    // The extra point keeps rounding from clipping the last wrapped line.
    painter_.drawText(QRectF(indent, y_, width_ - indent, box.height() + 1), Qt::TextWordWrap, text);
    y_ += box.height();
  }
  // Two columns: a time (or a label) and its text.
  void Entry(const QString& left, const QString& right, const QFont& font, double column) {
    painter_.setFont(font);
    const QFontMetricsF metrics(font, &writer_);
    const QRectF box =
        metrics.boundingRect(QRectF(column, 0, width_ - column, 10000), Qt::TextWordWrap, right);
    Need(box.height());
    painter_.setPen(Qt::black);
    // Only the right column wraps and sets the row height; the left label is drawn in one line
    // inside `column` points.
    painter_.drawText(QRectF(0, y_, column, box.height() + 1), Qt::AlignLeft, left);
    painter_.drawText(QRectF(column, y_, width_ - column, box.height() + 1), Qt::TextWordWrap, right);
    y_ += box.height();
  }
  QPainter& painter() { return painter_; }

 private:
  static constexpr double kFooter = 18;
  void Footer() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(7);
    painter_.setFont(font);
    painter_.setPen(Qt::darkGray);
    painter_.drawText(QRectF(0, height_ + 6, width_, 12), Qt::AlignRight,
                      QStringLiteral("OXA debrief - page %1").arg(page_));
  }

  QPdfWriter& writer_;
  QPainter& painter_;
  double width_ = 0, height_ = 0, y_ = 0;
  int page_ = 1;
};

QFont Font(double points, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// A strip chart of one channel over the whole recording, with the markers as ticks along its foot.
void StripChart(PageWriter& page, const Recorder& recorder, std::size_t channel, double startTimeOfDay) {
  // Heights in points: the name line above the plot, the plot itself, and the time axis below it;
  // 8 more points leave a gap after the chart.
  constexpr double kHeight = 78, kLabel = 12, kAxis = 11;
  // The whole chart is reserved at once, so a chart never splits across two pages.
  page.Need(kLabel + kHeight + kAxis + 8);
  QPainter& p = page.painter();
  const Channel& ch = recorder.channels()[channel];
  const TrendValueInfo* info = FindTrendValue(ch.info().name);
  // A channel that is not in the trend catalogue is plotted on 0 to 100.
  const ValueRange scale = info != nullptr ? info->scale : ValueRange{0, 100};
  const QString name = Text(PanelNameOf(ch.info().name, ch.element));
  const QString unit = Text(ch.info().unit);
  const double top = page.y() + kLabel;
  // The plot starts 34 points in, which leaves room for the scale labels drawn in 32-point boxes
  // to its left.
  const QRectF plot(34, top, page.width() - 34, kHeight);
  p.setFont(Font(8, true));
  p.setPen(Qt::black);
  p.drawText(QRectF(0, page.y(), page.width(), kLabel), Qt::AlignLeft,
             name + QStringLiteral(" (") + unit + QLatin1Char(')'));
  p.setFont(Font(6.5));
  p.drawText(QRectF(0, plot.top() - 4, 32, 10), Qt::AlignRight, QString::number(scale.max, 'g', 6));
  p.drawText(QRectF(0, plot.bottom() - 6, 32, 10), Qt::AlignRight, QString::number(scale.min, 'g', 6));
  p.setPen(QPen(QColor(180, 180, 180), 0.4));
  p.drawRect(plot);
  for (int i = 1; i < 4; ++i) {
    const double y = plot.top() + plot.height() * i / 4.0;
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  const double from = recorder.StartTime();
  // The span is at least 60 seconds: a 10-second recording fills only the first sixth of the
  // width, and an empty span never divides by zero.
  const double to = std::max(recorder.EndTime(), from + 60);
  const auto x = [&](double time) { return plot.left() + (time - from) / (to - from) * plot.width(); };
  const auto y = [&](double value) {
    // A value off the scale is pinned just past the frame: 150 on a 0 to 100 scale gives a share
    // of 1.02.
    const double share = std::clamp((value - scale.min) / (scale.max - scale.min), -0.02, 1.02);
    return plot.bottom() - share * plot.height();
  };
  // Time labels: start, quarters, end.
  p.setPen(Qt::black);
  for (int i = 0; i <= 4; ++i) {
    const double time = from + (to - from) * i / 4.0;
    // fmod wraps past midnight: a start at 82800 plus 7200 seconds of plant time gives 3600, which
    // is 01:00.
    const QString label = Text(TimeOfDayText(std::fmod(startTimeOfDay + time, 86400.0)));
    const Qt::Alignment align = i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter;
    // Each label box is 60 points wide: the first starts at its tick, the last ends at its tick,
    // and the middle three are centred on theirs.
    const double left = i == 0 ? x(time) : i == 4 ? x(time) - 60 : x(time) - 30;
    p.drawText(QRectF(left, plot.bottom() + 1, 60, kAxis), align, label);
  }
  // The markers, then the values: two points per column of a quarter point.
  for (const Marker& marker : recorder.Markers()) {
    // Run markers, and markers outside the plotted span, get no tick.
    if (marker.kind == MarkerKind::Run || marker.time < from || marker.time > to) continue;
    p.setPen(QPen(kMarkerColours[static_cast<int>(marker.kind)], 0.6));
    const double mx = x(marker.time);
    // Tick length grows with the kind, so different kinds at the same time stay apart: kind 0 is 5
    // points long, 1 is 9 and 2 is 13.
    const double foot = 5 + 4 * static_cast<int>(marker.kind);
    p.drawLine(QPointF(mx, plot.bottom()), QPointF(mx, plot.bottom() - foot));
  }
  // Two columns per point of plot width: a 500-point plot asks Decimate for 1000 buckets.
  const auto columns = static_cast<std::size_t>(plot.width() * 2);
  QPainterPath path;
  bool started = false;
  for (const ValueBucket& bucket : recorder.Decimate(channel, from, to, columns)) {
    // An empty bucket adds no point, so the line simply joins across it.
    if (bucket.samples == 0) continue;
    const double bx = x(bucket.firstTime);
    // All four values of a bucket share one x, so a spike inside a column survives the decimation
    // as a vertical stroke.
    for (double value : {bucket.first, bucket.min, bucket.max, bucket.last}) {
      const QPointF point(bx, y(value));
      if (!started) {
        path.moveTo(point);
        started = true;
      } else {
        path.lineTo(point);
      }
    }
  }
  p.setPen(QPen(QColor(0, 60, 170), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  // Moves the cursor down by the same height that Need reserved above.
  page.Advance(kLabel + kHeight + kAxis + 8);
}

void Heading(PageWriter& page, const QString& text) {
  // Asks for 40 points, more than the heading itself takes, so a heading is not left alone at the
  // foot of a page.
  page.Need(40);
  page.Advance(8);
  page.Line(text, Font(12, true));
  page.Advance(4);
}

void History(PageWriter& page, const QString& title, const std::vector<DebriefEntry>& entries,
             const QString& none) {
  Heading(page, title);
  if (entries.empty()) {
    page.Line(none, Font(8.5));
    return;
  }
  // The time goes in a 56-point column and the text wraps to its right.
  for (const DebriefEntry& entry : entries) page.Entry(Text(entry.when), Text(entry.text), Font(8.5), 56);
}

}  // namespace

std::string ActionText(const Input& input) {
  // The input is written as a script line at tick zero; dropping its leading "0 " leaves only the
  // words, and a line that does not start that way is returned whole.
  std::string line = ScriptLineOf(0, 0, input);
  return line.starts_with("0 ") ? line.substr(2) : line;
}

Status WriteDebriefPdf(const DebriefContent& content, const Recorder& recorder, double startTimeOfDay,
                       const std::filesystem::path& out, QPageSize::PageSizeId size) {
  // The report is written to a ".part" file beside `out`, so an existing `out` is replaced only by
  // a finished file.
  std::filesystem::path temporary = out;
  temporary += ".part";
  {
    QPdfWriter writer(QString::fromStdString(temporary.string()));
    writer.setPageSize(QPageSize(size));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(72);
    writer.setTitle(Text(content.title));
    writer.setCreator(QStringLiteral("OXA"));
    QPainter painter;
    if (!painter.begin(&writer)) return Status::Error("cannot write " + out.string());
    PageWriter page(writer, painter);

    // The facts.
    page.Line(Text(content.title), Font(16, true));
    page.Advance(8);
    // The fact labels get a 130-point column.
    for (const auto& [label, value] : content.facts) page.Entry(Text(label), Text(value), Font(9.5), 130);

    // The key values.
    Heading(page, QStringLiteral("Key values"));
    page.Line(QStringLiteral("Marks along the foot of each chart: red alarms, blue operator actions, orange "
                             "malfunctions."),
              Font(7.5), 0, Qt::darkGray);
    page.Advance(4);
    // Without a single sample there is nothing to decimate, so a note takes the charts' place.
    if (recorder.SampleCount() == 0) {
      page.Line(QStringLiteral("No tick was recorded."), Font(8.5));
    } else {
      for (std::size_t channel : content.pens) StripChart(page, recorder, channel, startTimeOfDay);
    }

    // The histories.
    History(page, QStringLiteral("Alarm history"), content.alarms, QStringLiteral("No alarm."));
    History(page, QStringLiteral("Operator actions"), content.actions, QStringLiteral("No action."));
    // Unlike the alarms and actions, which print a "No ..." line when empty, the malfunctions
    // section is left out entirely when there are none.
    if (!content.malfunctions.empty())
      History(page, QStringLiteral("Malfunctions"), content.malfunctions, QString());

    // An objective's score screen.
    if (!content.scoreScreen.empty()) {
      Heading(page, QStringLiteral("Score screen"));
      for (const std::string& text : content.scoreScreen) {
        QString block = Text(text);
        // Carriage returns are removed, so CRLF text wraps with single line breaks.
        block.remove(QLatin1Char('\r'));
        page.Line(block, Font(9));
        page.Advance(4);
      }
    }
    // The writer is destroyed at the end of this block, which closes the file before the rename
    // below.
    if (!painter.end()) return Status::Error("cannot write " + out.string());
  }
  std::error_code error;
  // The rename replaces `out`; if it fails, the ".part" file is removed and `out` stays as it was.
  std::filesystem::rename(temporary, out, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return Status::Error("cannot write " + out.string());
  }
  return Status::Ok();
}

Status MakeReportFromScript(const ReportRequest& request) {
  RunOptions options;
  Status parsed = ParseScriptFile(request.script, options.script);
  if (!parsed.ok) return parsed;
  options.dataDir = request.dataDir;
  options.start = request.start;
  options.ic = request.ic;
  options.slot = request.slot;
  options.lesson = request.lesson;
  options.step = request.step;
  options.objective = request.objective;
  options.clockSeconds = request.clockSeconds;
  long last = 0;
  for (const ScriptAction& action : options.script) last = std::max(last, action.tick);
  // With no tick count given, a script whose last action is at tick 300 runs for 420 ticks.
  options.ticks = request.ticks > 0 ? request.ticks : last + 120;
  HeadlessRunner runner(std::move(options));
  // The recorder is attached to the runner's simulator before Run, so it sees every tick and names
  // inputs with ActionText.
  Recorder recorder(runner.sim(), &ActionText);
  const Status ran = runner.Run();
  if (!ran.ok) return ran;
  // clockSeconds is the run's time of day at the start, and it also serves as the start for the
  // report's time labels.
  const DebriefContent content = MakeDebrief(runner.sim(), recorder, request.clockSeconds);
  return WriteDebriefPdf(content, recorder, request.clockSeconds, request.out, request.page);
}

}  // namespace oxa::ui
