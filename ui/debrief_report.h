// The debrief report as a PDF: the run's facts, strip charts of the key values with the markers of
// alarms, actions and malfunctions, the alarm history, the operator's actions and an objective's score
// screen, laid out on A4 or Letter pages. Made from the panel's menu of a running session, or headless
// from a script (oxa --report).
#pragma once

#include <QPageSize>

#include <filesystem>
#include <optional>
#include <string>

#include "core/debrief.h"
#include "core/record_file.h"

namespace oxa::ui {

// An operator's input as the debrief and the trend markers name it: the words of its script line
// ("click frmPanel.cmdStopFP").
std::string ActionText(const Input& input);

// Writes `content` (with the plots read from `recorder`) to `out`: a new file, then renamed over `out`.
Status WriteDebriefPdf(const DebriefContent& content, const Recorder& recorder, double startTimeOfDay,
                       const std::filesystem::path& out, QPageSize::PageSizeId page = QPageSize::A4);

// A debrief made headless: the script is played on the virtual clock as oxa-sim plays it, with the
// recorder on, and the report of the run written to `out`.
struct ReportRequest {
  std::filesystem::path script;
  std::filesystem::path out;
  std::filesystem::path dataDir = "Data";
  // The script starts at program start (the title screen) and drives every window, as oxa-sim --start.
  bool start = false;
  int ic = 6;
  std::optional<int> slot;
  std::optional<int> lesson;
  std::optional<int> step;
  std::optional<int> objective;
  // Ticks to run; 0: two minutes past the script's last action.
  long ticks = 0;
  double clockSeconds = 12 * 3600.0;  // time of day at the start
  QPageSize::PageSizeId page = QPageSize::A4;
};
Status MakeReportFromScript(const ReportRequest& request);

}  // namespace oxa::ui
