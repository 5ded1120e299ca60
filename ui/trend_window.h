// A trend window: up to eight pens of recorded values over a span of plant time, drawn from the
// session's recorder. Live, the span ends at the last sample and scrolls with the plant; the mouse pans
// (drag with the right button), zooms (wheel) and sets a cursor (left button) that reads every pen.
// Alarm lines, operator actions and malfunctions are marks along the bottom; hovering one shows its text.
//
// Redraw cost: each pen is read through Recorder::Decimate, one bucket per pixel column, so it does not
// grow with the length of the session. The window redraws on a timer, only when the recorder or the
// view changed.
#pragma once

#include <QWidget>

#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/recorder.h"

class QChart;
class QChartView;
class QComboBox;
class QLineEdit;
class QLineSeries;
class QListWidget;
class QPushButton;
class QScatterSeries;
class QDateTimeAxis;
class QValueAxis;
class QLabel;

namespace oxa::ui {

class TrendChartView;

class TrendWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::size_t kMaxPens = 8;
  // The spans offered, in seconds; 0 is the whole session.
  static const std::vector<double>& Spans();

  // `startTimeOfDay`: seconds since midnight at plant time 0, for the time axis.
  TrendWindow(const Recorder& recorder, double startTimeOfDay, QWidget* parent = nullptr);
  ~TrendWindow() override;

  // Pens by channel number; false when the window has eight already or shows that channel.
  bool AddPen(std::size_t channel);
  void RemovePen(std::size_t index);
  void ClearPens();
  // Replaces the pens with a preset's (TrendPresets()).
  void ApplyPreset(std::string_view name);
  const std::vector<std::size_t>& pens() const { return pens_; }

  // Span in seconds (0: the whole session); live follows the last sample.
  void SetSpan(double seconds);
  void SetLive(bool live);
  bool live() const { return live_; }
  // The plant times shown.
  double viewFrom() const { return from_; }
  double viewTo() const { return to_; }
  // Pans by `seconds` (negative: back in time) and zooms by `factor` about `centre`; both end live.
  void Pan(double seconds);
  void Zoom(double factor, double centre);

  // The cursor at plant time `time`; the readings are the pens' values there, "NAME = value unit".
  void SetCursor(double time);
  std::optional<double> cursor() const { return cursor_; }
  std::vector<std::string> CursorReadings() const;

  // The pens shown over the span shown.
  bool ExportCsv(const std::filesystem::path& path) const;
  bool ExportPng(const std::filesystem::path& path);

  // Redraws now if anything changed (the timer calls it).
  void Refresh();
  // Points drawn for pen `index` on the last redraw (for the tests: bounded by the plot's width).
  qsizetype PointsDrawn(std::size_t index) const;
  // The marker texts near plant time `time` (within `tolerance` seconds), as the hover shows them.
  QString MarkerTextNear(double time, double tolerance) const;
  std::uint64_t redraws() const { return redraws_; }

  // Plant time <-> the time axis (ms since the epoch of a local date at the time of day).
  qint64 AxisMsOf(double time) const;
  double TimeOfAxisMs(double ms) const;

 private:
  friend class TrendChartView;
  void BuildPenList();
  void UpdateReadings();
  void Redraw();
  // The pen's scale: the catalog's, else the span's own values.
  ValueRange ScaleOf(std::size_t channel) const;
  void ShowPicker(const QString& filter);
  void StartExport(bool png);

  const Recorder& recorder_;
  double startTimeOfDay_;
  std::vector<std::size_t> pens_;
  std::vector<QLineSeries*> series_;
  std::vector<QScatterSeries*> markerSeries_;  // by MarkerKind
  QLineSeries* cursorSeries_ = nullptr;
  QChart* chart_ = nullptr;
  TrendChartView* view_ = nullptr;
  QDateTimeAxis* timeAxis_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
  QListWidget* penList_ = nullptr;
  QLineEdit* search_ = nullptr;
  QListWidget* picker_ = nullptr;
  QComboBox* presets_ = nullptr;
  QComboBox* spans_ = nullptr;
  QPushButton* liveButton_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer timer_;
  double span_ = 600;
  bool live_ = true;
  double from_ = 0, to_ = 600;
  std::optional<double> cursor_;
  std::uint64_t drawnRevision_ = ~std::uint64_t{0};
  bool dirty_ = true;
  std::uint64_t redraws_ = 0;
  std::vector<qsizetype> pointsDrawn_;
};

}  // namespace oxa::ui
