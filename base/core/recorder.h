// The recorder: the history of a session, the one source for the trend windows, the live map's trail,
// CSV export and the debrief report.
//
// What it keeps: every numeric value of the plant record (each element of an array is a channel of its
// own, "RodPosition(12)"), sampled once per completed tick at the tick's plant time, for up to
// kMaxSeconds of plant time; after that it keeps the markers only. Beside the samples, time-stamped
// markers: each new alarm line, each operator input, the start of each run, and what the owner marks
// (malfunctions).
//
// Sampling: the bytes of the record where its numeric values lie are compared with those of the last
// sample, a block at a time, and only the channels of a changed block are read; so a tick in which few
// values change costs little more than one comparison of those bytes.
//
// Storage: a channel is a list of runs (the sample where a value starts, the value), so a value that
// does not change costs nothing per tick, and one that changes every tick 12 bytes. Values are compared
// bit for bit and returned exactly as the plant record held them.
//
// Time: plant time in simulated seconds of the simulator's clock (Scheduler::Now). A tick whose time is
// not after the last sample's (a checkpoint restored to an earlier moment) first drops every sample at or
// after it and the markers after the last sample kept, so the history always reads forward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/input.h"
#include "core/observers.h"
#include "core/plant_state.h"

namespace oxa {

class Sim;

enum class MarkerKind : std::uint8_t {
  Alarm,        // a line added to the alarm list; the text is the line
  Action,       // an input of the operator's; the text says what was done
  Malfunction,  // the instructor inserted or cleared a malfunction; the text is the script line's words
  Run,          // a run started; the text names its initial condition
};

// "alarm", "action", "malfunction", "run".
std::string_view MarkerKindName(MarkerKind kind);

struct Marker {
  double time;  // plant time, s
  MarkerKind kind;
  std::string text;
};

// One recorded value: element `element` (0 for a single value) of field number `field` of PlantFields().
struct Channel {
  std::size_t field;
  std::size_t element;
  std::string name;  // "ReactorPower", "RodPosition(12)": the names the trace of oxa-sim takes
  const FieldInfo& info() const { return PlantFields()[field]; }
};

// The values of one channel within one time bucket.
struct ValueBucket {
  std::size_t samples = 0;  // none: the bucket holds no sample and the rest is meaningless
  double firstTime = 0;     // time of the bucket's first sample, s
  double min = 0;
  double max = 0;
  double first = 0;  // value of the first and the last sample in the bucket
  double last = 0;
};

class Recorder {
 public:
  // Plant time the samples cover at most: 8 hours.
  static constexpr double kMaxSeconds = 8 * 3600.0;
  // Markers kept at most, so that a flood of alarms cannot take the memory.
  static constexpr std::size_t kMaxMarkers = 200000;

  // Describes an input for its marker; the programs give the script line's words.
  using InputDescriber = std::string (*)(const Input& input);

  // Every numeric channel of the record, in field order (the same order whatever the state).
  static const std::vector<Channel>& AllChannels();

  // Starts recording `sim`: a sample after every completed tick, a marker for every input and every new
  // alarm line. Samples nothing by itself: the first sample comes with the next completed tick.
  explicit Recorder(Sim& sim, InputDescriber describe = nullptr);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  const std::vector<Channel>& channels() const { return AllChannels(); }
  // The channel of a trace name ("CoreFlow", "RodPosition(3)"), or none.
  static std::optional<std::size_t> FindChannel(std::string_view name);

  // ---- Samples ----
  std::size_t SampleCount() const { return times_.size(); }
  double TimeOf(std::size_t sample) const { return times_[sample]; }
  // Times of the first and last sample; 0 when there is none.
  double StartTime() const { return times_.empty() ? 0.0 : times_.front(); }
  double EndTime() const { return times_.empty() ? 0.0 : times_.back(); }
  // The samples reached kMaxSeconds: later ticks are not sampled.
  bool Full() const { return full_; }
  double Value(std::size_t channel, std::size_t sample) const;
  // Runs of equal values the channel is stored as (1 for a value that never changed).
  std::size_t RunCount(std::size_t channel) const { return runs_[channel].value.size(); }
  // The value at plant time `time`: that of the last sample at or before it; none before the first.
  std::optional<double> ValueAt(std::size_t channel, double time) const;
  // The first sample at or after `time` (SampleCount() when none is).
  std::size_t SampleAtOrAfter(double time) const;
  // Splits [from, to) into `buckets` equal spans and gives each one's values. Costs in proportion to
  // the buckets and the changes of the channel within the span, not to the length of the session.
  std::vector<ValueBucket> Decimate(std::size_t channel, double from, double to, std::size_t buckets) const;

  // ---- Markers ----
  const std::vector<Marker>& Markers() const { return markers_; }
  // Adds a marker at plant time `time` (markers stay in time order).
  void Mark(double time, MarkerKind kind, std::string text);

  // ---- Changes ----
  // Changes whenever a sample or a marker is added or dropped: a view redraws only on a change.
  std::uint64_t Revision() const { return revision_; }
  // Drops the samples at or after `time` and the markers after the last sample kept.
  void Truncate(double time);

  // Bytes the recording holds (capacity of its containers).
  std::size_t MemoryBytes() const;

  // Takes one sample of the record at plant time `time` (the tick listener calls it).
  void Sample(const PlantState& state, double time);

 private:
  struct Runs {
    std::vector<std::uint32_t> start;  // sample index where each run starts, ascending, first 0
    std::vector<double> value;
  };
  // A stretch of the record's bytes holding numeric values, and a block of one.
  static constexpr std::size_t kBlockBytes = 128;
  struct Span {
    std::size_t offset, size;
    std::size_t firstBlock, endBlock;
  };
  struct Block {
    std::size_t offset, size;
    // The channels whose bytes overlap the block, with their bytes.
    struct Value {
      std::uint32_t channel, offset, size;
    };
    std::vector<Value> channels;
  };
  void BuildBlocks();
  void Record(std::size_t channel, const PlantState& state, std::uint32_t sample);
  // Index of the run holding `sample` in `runs`.
  static std::size_t RunOf(const Runs& runs, std::size_t sample);
  void WatchAlarms(bool markNew, bool runStarted);

  Sim* sim_;
  InputDescriber describe_;
  Observers<>::Token tickToken_ = 0;
  Observers<const Input&>::Token inputToken_ = 0;
  std::vector<double> times_;
  std::vector<Runs> runs_;  // one per channel
  std::vector<Marker> markers_;
  bool full_ = false;
  // The record's bytes at the last sample, where numeric values lie; a full scan reads every channel.
  std::vector<unsigned char> previous_;
  std::vector<Span> spans_;
  std::vector<Block> blocks_;
  bool fullScan_ = true;
  std::uint64_t revision_ = 0;
  // The alarm list as last seen: its generation and length.
  std::uint64_t alarmGeneration_ = 0;
  std::size_t alarmCount_ = 0;
  std::string alarmTop_;
  int lastTickCount_ = -1;
};

// Writes the samples of `channels` between `from` and `to` (plant time, inclusive) as CSV: a header
// "time (s),Name (unit),...", then a row per sample: its time, then each value with 17 significant
// digits (whole numbers without a decimal point), as the trace of oxa-sim writes them.
void WriteCsv(std::ostream& out, const Recorder& recorder, std::span<const std::size_t> channels, double from,
              double to);

// A number as the trace and the CSV export write it: 17 significant digits, shortest form.
std::string CsvNumber(double value);

}  // namespace oxa
