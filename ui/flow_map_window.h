// The live power-to-flow map: the lines of the printed map (the same model lines that Map.pdf draws,
// documents::PowerToFlowMap), the regions they bound named on it, the operating point (core flow,
// reactor power) at the last sample, and its trail over the last 30 minutes of plant time, from the
// session's recorder.
#pragma once

#include <QWidget>

#include <QTimer>

#include <cstdint>

#include "core/recorder.h"

class QChart;
class QGraphicsSimpleTextItem;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QLabel;

namespace oxa::documents {
struct OperatingMap;
}

namespace oxa::ui {

class FlowMapWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTrailSeconds = 30 * 60.0;

  explicit FlowMapWindow(const Recorder& recorder, QWidget* parent = nullptr);
  ~FlowMapWindow() override;

  // The model's map, computed once per program (it runs the plant for its rod lines).
  static const documents::OperatingMap& Map();

  // Redraws the point and the trail when the recorder changed (the timer calls it).
  void Refresh();
  // What is drawn: the map's lines as series (in the map's order), the point, the trail.
  const std::vector<QLineSeries*>& lineSeries() const { return lines_; }
  QScatterSeries* pointSeries() const { return point_; }
  QLineSeries* trailSeries() const { return trail_; }
  // The region names shown, in order.
  QStringList regionNames() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceRegionNames();

  const Recorder& recorder_;
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  std::vector<QLineSeries*> lines_;
  QScatterSeries* point_ = nullptr;
  QLineSeries* trail_ = nullptr;
  QLabel* reading_ = nullptr;
  struct RegionName {
    QGraphicsSimpleTextItem* item;
    QPointF at;  // flow, power
  };
  std::vector<RegionName> regions_;
  QTimer timer_;
  std::uint64_t drawnRevision_ = ~std::uint64_t{0};
};

}  // namespace oxa::ui
