// The recorder: exact values back (against the trace of the same run), compact storage, markers in
// time order, decimation against a brute-force reading, CSV export, truncation when time goes back.
#include "core/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/trend_catalog.h"
#include "fixtures/sim_fixture.h"

namespace oxa {
namespace {

using namespace oxa::testing;

std::size_t ChannelOf(std::string_view name) {
  const auto channel = Recorder::FindChannel(name);
  if (!channel) throw std::runtime_error("no channel " + std::string(name));
  return *channel;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Everything after the first comma of each row: the values without the tick or time column.
std::vector<std::string> ValueCells(const std::vector<std::string>& rows) {
  std::vector<std::string> cells;
  for (const std::string& row : rows) cells.push_back(row.substr(row.find(',') + 1));
  return cells;
}

TEST(Recorder, ChannelsAreEveryNumericValueByTraceName) {
  const std::vector<Channel>& all = Recorder::AllChannels();
  std::size_t expected = 0;
  for (const FieldInfo& field : PlantFields()) {
    if (field.IsNumeric()) expected += field.elements == 0 ? 1 : field.elements;
  }
  EXPECT_EQ(all.size(), expected);
  EXPECT_EQ(all[ChannelOf("RodPosition(12)")].element, 12u);
  EXPECT_EQ(all[ChannelOf("ReactorPower")].info().unit, "percent");
  EXPECT_FALSE(Recorder::FindChannel("ICName"));  // a text is no channel
}

// A feed pump trip at 100 percent power, traced and recorded in one run: every recorded value equals the
// trace's, row by row, and the CSV of the whole run is the trace with time in place of the tick.
TEST(Recorder, ReturnsExactlyWhatTheTraceGives) {
  ScratchDir dir;
  RunOptions options;
  options.dataDir = CopyDataFolder(dir);
  options.ic = 6;
  options.ticks = 120;
  ASSERT_TRUE(ParseScriptText("10 click cmdStopFP\n", options.script).ok);
  const std::vector<std::string> names = {"ReactorPower", "RPVLevel",        "SteamFlowIndicated", "CoreFlow",
                                          "Reactivity",   "RodPosition(40)", "GeneratorLoad"};
  options.traceFields = names;
  std::ostringstream trace;
  options.trace = &trace;
  HeadlessRunner runner(std::move(options));
  Recorder recorder(runner.sim());
  ASSERT_TRUE(runner.Run().ok);

  std::vector<std::size_t> channels;
  for (const std::string& name : names) channels.push_back(ChannelOf(name));
  std::ostringstream csv;
  WriteCsv(csv, recorder, channels, recorder.StartTime(), recorder.EndTime());

  const std::vector<std::string> traceRows = SplitLines(trace.str());
  const std::vector<std::string> csvRows = SplitLines(csv.str());
  ASSERT_EQ(recorder.SampleCount(), 120u);
  ASSERT_EQ(csvRows.size(), traceRows.size());
  EXPECT_EQ(csvRows[0],
            "time (s),ReactorPower (percent),RPVLevel (in),SteamFlowIndicated (Mlb/hr),CoreFlow (percent),"
            "Reactivity (delta-k/k),RodPosition(40) (notch),GeneratorLoad (MWe)");
  const std::vector<std::string> traceValues = ValueCells({traceRows.begin() + 1, traceRows.end()});
  const std::vector<std::string> csvValues = ValueCells({csvRows.begin() + 1, csvRows.end()});
  EXPECT_EQ(csvValues, traceValues);
  // The runback is in the history: power fell after the trip.
  const std::size_t power = ChannelOf("ReactorPower");
  EXPECT_LT(recorder.Value(power, recorder.SampleCount() - 1), recorder.Value(power, 5));
}

// CSV of a span: exactly the trace's rows whose ticks fall in it.
TEST(Recorder, CsvOfASpanIsTheTracesRowsOfIt) {
  ScratchDir dir;
  RunOptions options;
  options.dataDir = CopyDataFolder(dir);
  options.ic = 6;
  options.ticks = 60;
  ASSERT_TRUE(ParseScriptText("5 click cmdStopFP\n", options.script).ok);
  options.traceFields = {"RPVPressure", "FeedwaterFlowIndicated"};
  std::ostringstream trace;
  options.trace = &trace;
  HeadlessRunner runner(std::move(options));
  Recorder recorder(runner.sim());
  ASSERT_TRUE(runner.Run().ok);

  const std::vector<std::size_t> channels = {ChannelOf("RPVPressure"), ChannelOf("FeedwaterFlowIndicated")};
  std::ostringstream csv;
  WriteCsv(csv, recorder, channels, recorder.TimeOf(20), recorder.TimeOf(29));
  const std::vector<std::string> traceRows = SplitLines(trace.str());
  const std::vector<std::string> csvRows = SplitLines(csv.str());
  ASSERT_EQ(csvRows.size(), 11u);  // the header and samples 20..29 (ticks 21..30)
  EXPECT_EQ(ValueCells({csvRows.begin() + 1, csvRows.end()}),
            ValueCells({traceRows.begin() + 21, traceRows.begin() + 31}));
  EXPECT_EQ(csvRows[1].substr(0, csvRows[1].find(',')), CsvNumber(recorder.TimeOf(20)));
}

// A value that does not change costs one run however long the session; one that changes every tick,
// one run a tick.
TEST(Recorder, AnUnchangedValueCostsNothingPerTick) {
  TestSim t;
  Recorder recorder(t.sim);
  const std::size_t steady = ChannelOf("RPVPressure");
  const std::size_t moving = ChannelOf("RPVLevel");
  const std::size_t rod = ChannelOf("RodPosition(7)");
  PlantState state;
  state.RPVPressure = 950;
  for (int tick = 1; tick <= 5000; ++tick) {
    state.RPVLevel = tick;
    state.RodPosition[7] = tick < 2500 ? 0 : 48;
    recorder.Sample(state, tick);
  }
  EXPECT_EQ(recorder.RunCount(steady), 1u);
  EXPECT_EQ(recorder.RunCount(rod), 2u);
  EXPECT_EQ(recorder.RunCount(moving), 5000u);
  // Every other channel never changed: far below a value per channel per tick.
  // (The times and the one moving channel, with room for the containers' growth.)
  EXPECT_LT(recorder.MemoryBytes(), 5000u * (8 + 12) * 2 + Recorder::AllChannels().size() * 64);
  EXPECT_EQ(recorder.Value(rod, 2498), 0.0);
  EXPECT_EQ(recorder.Value(rod, 2499), 48.0);
  EXPECT_EQ(recorder.ValueAt(moving, 1234.5), 1234.0);
  EXPECT_EQ(recorder.ValueAt(moving, 0.5), std::nullopt);
  EXPECT_EQ(recorder.ValueAt(steady, 99999), 950.0);
}

// Values are kept bit for bit: negative zero, a denormal, the largest double.
TEST(Recorder, ValuesComeBackBitForBit) {
  TestSim t;
  Recorder recorder(t.sim);
  const std::size_t channel = ChannelOf("ReactorPeriod");
  const double values[] = {0.0, -0.0, 4.9e-324, 1.7976931348623157e308, 1.0 / 3.0, 1.0 / 3.0};
  PlantState state;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    state.ReactorPeriod = values[i];
    recorder.Sample(state, static_cast<double>(i + 1));
  }
  for (std::size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(std::signbit(recorder.Value(channel, i)), std::signbit(values[i])) << i;
    EXPECT_EQ(recorder.Value(channel, i), values[i]) << i;
  }
  EXPECT_EQ(recorder.RunCount(channel), 5u);
}

// ---- Decimation ----

struct DecimateCase {
  const char* name;
  double from, to;
  std::size_t buckets;
};

class RecorderDecimate : public ::testing::TestWithParam<DecimateCase> {};

// A saw-tooth with steps: every bucket's count, first time, min, max, first and last agree with a plain
// reading of every sample.
TEST_P(RecorderDecimate, AgreesWithEverySample) {
  const DecimateCase& c = GetParam();
  TestSim t;
  Recorder recorder(t.sim);
  const std::size_t channel = ChannelOf("RPVLevel");
  PlantState state;
  for (int i = 0; i < 3000; ++i) {
    state.RPVLevel = (i / 7) % 13 * 10.0 - (i % 500 == 0 ? 400 : 0);
    // Ticks are a second apart, some longer (a rod move lengthens a tick).
    recorder.Sample(state, i + (i / 100) * 0.5);
  }
  const std::vector<ValueBucket> buckets = recorder.Decimate(channel, c.from, c.to, c.buckets);
  ASSERT_EQ(buckets.size(), c.buckets);
  const double width = (c.to - c.from) / static_cast<double>(c.buckets);
  for (std::size_t b = 0; b < c.buckets; ++b) {
    ValueBucket expected;
    const double start = c.from + width * static_cast<double>(b);
    const double end = c.from + width * static_cast<double>(b + 1);
    for (std::size_t s = 0; s < recorder.SampleCount(); ++s) {
      const double time = recorder.TimeOf(s);
      const bool inside = time >= start && (b + 1 == c.buckets ? time <= c.to : time < end);
      if (!inside) continue;
      const double value = recorder.Value(channel, s);
      if (expected.samples == 0) {
        expected.firstTime = time;
        expected.min = expected.max = expected.first = value;
      }
      ++expected.samples;
      expected.min = std::min(expected.min, value);
      expected.max = std::max(expected.max, value);
      expected.last = value;
    }
    ASSERT_EQ(buckets[b].samples, expected.samples) << "bucket " << b;
    if (expected.samples == 0) continue;
    EXPECT_EQ(buckets[b].firstTime, expected.firstTime) << "bucket " << b;
    EXPECT_EQ(buckets[b].min, expected.min) << "bucket " << b;
    EXPECT_EQ(buckets[b].max, expected.max) << "bucket " << b;
    EXPECT_EQ(buckets[b].first, expected.first) << "bucket " << b;
    EXPECT_EQ(buckets[b].last, expected.last) << "bucket " << b;
  }
}

const DecimateCase kDecimateCases[] = {
    {"WholeSessionFewBuckets", 0, 3100, 7},    {"WholeSessionAPixelEach", 0, 3100, 800},
    {"MoreBucketsThanSamples", 100, 160, 500}, {"SpanBeforeTheFirstSample", -500, -10, 10},
    {"SpanPastTheEnd", 2900, 4000, 33},        {"OneBucket", 1000.5, 1999.5, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecorderDecimate, ::testing::ValuesIn(kDecimateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Markers ----

// A lesson's alarms and the operator's actions are marked in order, with the alarm line's own text.
TEST(Recorder, MarksAlarmsAndActionsInOrder) {
  TestSim t;
  Recorder recorder(t.sim);
  t.Start(6);
  t.RunTicks(5);
  Input stop;
  stop.control = "frmPanel.cmdStopFP";
  Dispatch(t.sim, stop);
  t.RunTicks(120);
  recorder.Mark(t.clock.Now() - 0.5, MarkerKind::Malfunction, "FEED PUMP B TRIP");
  const std::vector<Marker>& markers = recorder.Markers();
  ASSERT_GE(markers.size(), 3u);
  EXPECT_EQ(markers[0].kind, MarkerKind::Run);
  EXPECT_EQ(markers[0].text, t.s().ICName);
  const auto action = std::find_if(markers.begin(), markers.end(),
                                   [](const Marker& m) { return m.kind == MarkerKind::Action; });
  ASSERT_NE(action, markers.end());
  EXPECT_EQ(action->text, "frmPanel.cmdStopFP");
  // Every alarm line of the list is marked once, oldest first, after the action that caused them.
  const ListLines& alarms = t.view("frmPanel.lstAlarmDisplay").items;
  std::vector<std::string> marked;
  for (const Marker& m : markers) {
    if (m.kind == MarkerKind::Alarm) marked.push_back(m.text);
  }
  ASSERT_FALSE(marked.empty());
  EXPECT_EQ(marked, std::vector<std::string>(alarms.rbegin(), alarms.rend()));
  const auto firstAlarm = std::find_if(markers.begin(), markers.end(),
                                       [](const Marker& m) { return m.kind == MarkerKind::Alarm; });
  EXPECT_LT(action - markers.begin(), firstAlarm - markers.begin());
  EXPECT_TRUE(std::is_sorted(markers.begin(), markers.end(),
                             [](const Marker& a, const Marker& b) { return a.time < b.time; }));
  EXPECT_EQ(markers.back().kind, MarkerKind::Malfunction);
}

// Time going back (a checkpoint restored to an earlier moment) drops the samples and markers after it.
TEST(Recorder, TimeGoingBackDropsWhatCameAfter) {
  TestSim t;
  Recorder recorder(t.sim);
  const std::size_t channel = ChannelOf("CoreFlow");
  PlantState state;
  for (int i = 1; i <= 100; ++i) {
    state.CoreFlow = i;
    recorder.Sample(state, i);
  }
  recorder.Mark(40.5, MarkerKind::Malfunction, "kept");
  recorder.Mark(70.5, MarkerKind::Malfunction, "dropped");
  state.CoreFlow = -1;
  recorder.Sample(state, 60);
  EXPECT_EQ(recorder.SampleCount(), 60u);
  EXPECT_EQ(recorder.Value(channel, 58), 59.0);
  EXPECT_EQ(recorder.Value(channel, 59), -1.0);
  ASSERT_EQ(recorder.Markers().size(), 1u);
  EXPECT_EQ(recorder.Markers()[0].text, "kept");
}

// Samples stop at eight hours of plant time; the markers go on.
TEST(Recorder, StopsSamplingAfterEightHours) {
  TestSim t;
  Recorder recorder(t.sim);
  PlantState state;
  for (double time = 0; time <= Recorder::kMaxSeconds + 10; time += 1) recorder.Sample(state, time);
  EXPECT_TRUE(recorder.Full());
  EXPECT_EQ(recorder.EndTime(), Recorder::kMaxSeconds);
  recorder.Mark(Recorder::kMaxSeconds + 5, MarkerKind::Malfunction, "late");
  EXPECT_EQ(recorder.Markers().size(), 1u);
}

// ---- What the windows offer ----

TEST(TrendCatalog, EveryPresetAndDebriefPenIsARecordedChannel) {
  for (const TrendPreset& preset : TrendPresets()) {
    EXPECT_LE(preset.pens.size(), 8u) << preset.name;
    for (std::string_view pen : preset.pens) {
      EXPECT_TRUE(Recorder::FindChannel(pen)) << preset.name << ": " << pen;
      EXPECT_NE(FindTrendValue(pen), nullptr) << pen;
    }
  }
  for (std::string_view pen : DebriefPens()) EXPECT_TRUE(Recorder::FindChannel(pen)) << pen;
  for (const TrendValueInfo& info : TrendCatalog()) {
    const FieldInfo* field = FindField(info.field);
    ASSERT_NE(field, nullptr) << info.field;
    EXPECT_TRUE(field->IsNumeric()) << info.field;
    EXPECT_LT(info.scale.min, info.scale.max) << info.field;
  }
}

// The trend and map windows are closed during an examination objective; the debrief waits for its end.
TEST(TrendCatalog, ExaminationGating) {
  TestSim t;
  EXPECT_TRUE(AnalysisWindowsAllowed(t.sim));
  EXPECT_TRUE(DebriefAllowed(t.sim));
  t.s().ObjectiveNumber = 1;
  t.s().CarriedScore = 100;
  t.Start(1);
  t.RunTicks(3);
  EXPECT_FALSE(AnalysisWindowsAllowed(t.sim));
  EXPECT_FALSE(DebriefAllowed(t.sim));
  t.sim.run.objectiveEnding = true;
  EXPECT_FALSE(AnalysisWindowsAllowed(t.sim));
  EXPECT_TRUE(DebriefAllowed(t.sim));
}

}  // namespace
}  // namespace oxa
