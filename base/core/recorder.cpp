/*
 * Records a time series of every numeric plant value and a time-ordered list of markers while a
 * simulation runs. The recorder hooks the sim's tick and input events: each tick may mark a new
 * run, marks newly appeared alarm lines, then samples the plant state. Each channel is stored as
 * runs (the sample index where a value starts, and that value), so a steady value costs one entry.
 * To avoid reading every channel each tick, the raw bytes of the plant state are compared block by
 * block against a copy of the previous sample, and only channels whose bytes changed are read.
 * Readers look values up by sample or time, decimate them for plotting, or write them as CSV.
 */
#include "core/recorder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>
#include <type_traits>

#include "core/sim.h"

namespace oxa {

namespace {

// The control id is built once, on first use, and shared by every call.
const ControlId& AlarmList() {
  static const ControlId id = ControlHandle("frmPanel.lstAlarmDisplay");
  return id;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Where each channel's value lies in the record: its byte offset and size, in channel order.
struct ValueBytes {
  std::size_t offset;
  std::size_t size;
};

// IsArray and kNumeric pick the fields that become channels: a single Int16, double or Number, or
// a std::array of one of them; text and other fields give no entry.
template <class T>
struct IsArray : std::false_type {};
template <class E, std::size_t N>
struct IsArray<std::array<E, N>> : std::true_type {};

template <class T>
constexpr bool kNumeric = std::is_same_v<T, Int16> || std::is_same_v<T, double> || std::is_same_v<T, Number>;

// Offsets are taken from a static probe state and hold for every PlantState, since all share one
// layout. Index c in this list is used as channel number c in BuildBlocks and Sample, so its
// entries must come in the same order as AllChannels.
const std::vector<ValueBytes>& ChannelBytes() {
  static const std::vector<ValueBytes> bytes = [] {
    std::vector<ValueBytes> list;
    static const PlantState probe;
    const auto* base = reinterpret_cast<const unsigned char*>(&probe);
    const auto add = [&](const auto& value) {
      using T = std::decay_t<decltype(value)>;
      if constexpr (IsArray<T>::value) {
        if constexpr (kNumeric<typename T::value_type>) {
          // Element 0 is skipped: array channels are numbered from 1, as in AllChannels.
          for (std::size_t i = 1; i < value.size(); ++i)
            list.push_back(
                {static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&value[i]) - base),
                 sizeof(value[i])});
        }
      } else if constexpr (kNumeric<T>) {
        list.push_back(
            {static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&value) - base), sizeof value});
      }
    };
    probe.ForEachField([&](const char*, const auto& value) { add(value); });
    return list;
  }();
  return bytes;
}

// Whether `size` bytes at `a` and `b` differ; a whole block is compared a word at a time, inline.
inline bool BlockDiffers(const unsigned char* a, const unsigned char* b, std::size_t size) {
  // Only a whole 128-byte block takes the unrolled path of 16 eight-byte words, or-ing their
  // differences; any other size falls back to memcmp.
  if (size != 128) return std::memcmp(a, b, size) != 0;
  std::uint64_t differ = 0;
  for (int i = 0; i < 16; ++i) {
    std::uint64_t x, y;
    std::memcpy(&x, a + 8 * i, 8);
    std::memcpy(&y, b + 8 * i, 8);
    differ |= x ^ y;
  }
  return differ != 0;
}

// Whether one value's bytes differ (2 for an Int16, 8 for a double, 16 for a Number), inline.
inline bool ValueDiffers(const unsigned char* a, const unsigned char* b, std::size_t size) {
  std::uint64_t x = 0, y = 0;
  // A 2-byte Int16 is compared as one 16-bit word.
  if (size == 2) {
    std::uint16_t u, v;
    std::memcpy(&u, a, 2);
    std::memcpy(&v, b, 2);
    return u != v;
  }
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  // An 8-byte double ends here; a 16-byte Number compares its second 8 bytes only when the first 8
  // are equal.
  if (x != y || size == 8) return x != y;
  return std::memcmp(a + 8, b + 8, size - 8) != 0;
}

// An input with no control name is described as "answer".
std::string DefaultDescription(const Input& input) {
  return input.control.empty() ? std::string("answer") : input.control;
}

}  // namespace

std::string_view MarkerKindName(MarkerKind kind) {
  switch (kind) {
    case MarkerKind::Alarm:
      return "alarm";
    case MarkerKind::Action:
      return "action";
    case MarkerKind::Malfunction:
      return "malfunction";
    case MarkerKind::Run:
      return "run";
  }
  return "marker";
}

// A numeric field without elements gives one channel with element 0 and its plain name; a field
// with n elements gives n channels named "name(1)" to "name(n)". The list is built once, and its
// order fixes every channel number.
const std::vector<Channel>& Recorder::AllChannels() {
  static const std::vector<Channel> channels = [] {
    std::vector<Channel> list;
    const auto fields = PlantFields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const FieldInfo& field = fields[f];
      if (!field.IsNumeric()) continue;
      if (field.elements == 0) {
        list.push_back({f, 0, std::string(field.name)});
      } else {
        for (std::size_t e = 1; e <= field.elements; ++e)
          list.push_back({f, e, std::string(field.name) + "(" + std::to_string(e) + ")"});
      }
    }
    return list;
  }();
  return channels;
}

// A linear search for an exact name, such as "name(3)" for an array element; the first match wins.
std::optional<std::size_t> Recorder::FindChannel(std::string_view name) {
  const std::vector<Channel>& all = AllChannels();
  for (std::size_t c = 0; c < all.size(); ++c) {
    if (all[c].name == name) return c;
  }
  return std::nullopt;
}

// Without a describer, inputs are described by DefaultDescription. runs_ gets one entry per
// channel before any sample arrives.
Recorder::Recorder(Sim& sim, InputDescriber describe)
    : sim_(&sim),
      describe_(describe != nullptr ? describe : &DefaultDescription),
      runs_(AllChannels().size()) {
  BuildBlocks();
  // What the alarm list holds already is not news.
  WatchAlarms(false, false);
  // Order within a tick matters: the run marker is placed before the alarm markers of the same
  // time, and markers are placed before the sample, which may truncate the record.
  tickToken_ = sim.tickCompleted.Add([this] {
    const double now = sim_->scheduler.Now();
    // A new run: its tick count starts again.
    const int ticks = static_cast<int>(sim_->state.TickCount);
    // Before any tick has been seen (lastTickCount_ negative), only a tick count of 1 or less
    // counts as a run start; later, any drop counts, e.g. 500 followed by 1. The first tick seen
    // is marked in either case.
    const bool runStarted = lastTickCount_ < 0 ? ticks <= 1 : ticks < lastTickCount_;
    if (runStarted || lastTickCount_ < 0) {
      Mark(now, MarkerKind::Run, sim_->state.ICName.empty() ? std::string("run") : sim_->state.ICName);
    }
    lastTickCount_ = ticks;
    WatchAlarms(true, runStarted);
    Sample(sim_->state, now);
  });
  inputToken_ = sim.inputDispatched.Add([this](const Input& input) {
    // The instructor's malfunctions are marked as such; everything else is the operator's action.
    const bool instructor = input.kind == InputKind::Malfunction || input.kind == InputKind::Clear;
    Mark(sim_->scheduler.Now(), instructor ? MarkerKind::Malfunction : MarkerKind::Action, describe_(input));
  });
}

// The handlers capture this, so they are removed before the recorder goes.
Recorder::~Recorder() {
  sim_->tickCompleted.Remove(tickToken_);
  sim_->inputDispatched.Remove(inputToken_);
}

void Recorder::WatchAlarms(bool markNew, bool runStarted) {
  const PlantState& state = sim_->state;
  const ListLines& lines = sim_->view.Get(AlarmList()).items;
  // The lines at the bottom of the list that were there before: a new run starts it with a custom IC's
  // saved lines only; lines added on top of the list last seen keep its generation; a list that
  // was empty is all news; one replaced otherwise (a checkpoint restored) only above the top line last seen.
  std::size_t old = lines.size();
  // For a custom IC (number 7), the bottom lines kept are the fewest of the saved line count (a
  // negative count taken as 0), the saved lines and the list's lines.
  if (runStarted) {
    old = state.ICNumber == 7
              ? std::min({static_cast<std::size_t>(std::max(0, static_cast<int>(state.AlarmLineCount))),
                          state.SavedAlarmLines.size(), lines.size()})
              : 0;
  } else if (lines.generation() == alarmGeneration_) {
    old = std::min(alarmCount_, lines.size());
  } else if (alarmCount_ == 0) {
    old = 0;
  } else if (lines.size() >= alarmCount_ && lines[lines.size() - alarmCount_] == alarmTop_) {
    old = alarmCount_;
  }
  if (markNew) {
    const double now = sim_->scheduler.Now();
    // New lines are at the top; marking from the lowest new line up keeps their arrival order.
    // Example: 3 lines seen, 5 now in the same generation, so lines[1] then lines[0] are marked.
    for (std::size_t i = lines.size() - old; i-- > 0;) Mark(now, MarkerKind::Alarm, lines[i]);
  }
  alarmGeneration_ = lines.generation();
  alarmCount_ = lines.size();
  alarmTop_ = lines.empty() ? std::string() : lines.front();
}

void Recorder::BuildBlocks() {
  // Spans of the record that hold numeric values (padding between them included), cut into blocks of
  // kBlockBytes, each with the channels whose bytes it overlaps.
  const std::vector<ValueBytes>& bytes = ChannelBytes();
  std::vector<std::size_t> order(bytes.size());
  for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return bytes[a].offset < bytes[b].offset; });
  // Example: a double at 0 and an Int16 at 20 give end 8, and 20 > 16 starts a new span; an Int16
  // at 16 would have joined the first span. The block indexes pushed with a span are filled in
  // below.
  std::size_t end = 0;
  for (std::size_t c : order) {
    const ValueBytes& v = bytes[c];
    // Bytes between two values (a text's) are compared too when that costs less than a span of its own.
    if (spans_.empty() || v.offset > end + 8) spans_.push_back({v.offset, 0, blocks_.size(), blocks_.size()});
    Span& span = spans_.back();
    end = std::max(end, v.offset + v.size);
    span.size = end - span.offset;
  }
  for (Span& span : spans_) {
    span.firstBlock = blocks_.size();
    for (std::size_t at = span.offset; at < span.offset + span.size; at += kBlockBytes)
      blocks_.push_back({at, std::min(kBlockBytes, span.offset + span.size - at), {}});
    span.endBlock = blocks_.size();
    // A value that crosses a block boundary is listed in each block it overlaps; calling Record
    // for it twice in one sample adds no second run, since the second call sees the same bits.
    for (std::size_t c : order) {
      const ValueBytes& v = bytes[c];
      if (v.offset >= span.offset + span.size || v.offset + v.size <= span.offset) continue;
      for (std::size_t b = span.firstBlock; b < span.endBlock; ++b) {
        if (v.offset < blocks_[b].offset + blocks_[b].size && v.offset + v.size > blocks_[b].offset)
          blocks_[b].channels.push_back({static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(v.offset),
                                         static_cast<std::uint32_t>(v.size)});
      }
    }
  }
  // previous_ covers the whole state so that span offsets index it directly; only span bytes are
  // ever copied into it.
  previous_.assign(sizeof(PlantState), 0);
}

void Recorder::Record(std::size_t channel, const PlantState& state, std::uint32_t sample) {
  const Channel& ch = AllChannels()[channel];
  const double value = PlantFields()[ch.field].read(state, ch.element);
  Runs& runs = runs_[channel];
  if (runs.value.empty() || !SameBits(runs.value.back(), value)) {
    runs.start.push_back(sample);
    runs.value.push_back(value);
  }
}

void Recorder::Sample(const PlantState& state, double time) {
  // A time not after the last sample (a restart or a restored checkpoint) first drops every sample
  // at or after it.
  if (!times_.empty() && time <= times_.back()) Truncate(time);
  // Once the record spans more than kMaxSeconds, further samples are dropped and full_ is set;
  // only a truncation that removes samples clears it.
  if (!times_.empty() && time - times_.front() > kMaxSeconds) {
    full_ = true;
    return;
  }
  const auto sample = static_cast<std::uint32_t>(times_.size());
  times_.push_back(time);
  const auto* now = reinterpret_cast<const unsigned char*>(&state);
  // A full scan compares every channel with its last kept run, which after a truncation may differ
  // from the bytes held in previous_.
  if (fullScan_) {
    // Every channel against its last run, and the bytes remembered.
    for (std::size_t c = 0; c < runs_.size(); ++c) Record(c, state, sample);
    for (const Span& span : spans_) std::memcpy(&previous_[span.offset], now + span.offset, span.size);
    fullScan_ = false;
  } else {
    // Only the channels whose bytes changed since the last sample are read: in a steady run, a few.
    for (const Block& block : blocks_) {
      // Unchanged blocks are skipped without reading any channel; a changed block is copied to
      // previous_ after its values are checked, so the next comparison is against this sample.
      if (!BlockDiffers(&previous_[block.offset], now + block.offset, block.size)) continue;
      for (const Block::Value& value : block.channels) {
        if (ValueDiffers(&previous_[value.offset], now + value.offset, value.size))
          Record(value.channel, state, sample);
      }
      std::memcpy(&previous_[block.offset], now + block.offset, block.size);
    }
  }
  ++revision_;
}

void Recorder::Truncate(double time) {
  // keep is the first sample at or after time; every sample from there on is dropped.
  const std::size_t keep = SampleAtOrAfter(time);
  if (keep < times_.size()) {
    times_.resize(keep);
    for (Runs& runs : runs_) {
      // Runs that start at a dropped sample go; each kept run starts before keep, so RunOf still
      // finds a run for every kept sample.
      const auto past =
          std::lower_bound(runs.start.begin(), runs.start.end(), static_cast<std::uint32_t>(keep));
      const auto kept = static_cast<std::size_t>(past - runs.start.begin());
      runs.start.resize(kept);
      runs.value.resize(kept);
    }
    full_ = false;
    // previous_ still holds the bytes of dropped samples, so the next sample rescans every
    // channel.
    fullScan_ = true;
  }
  // Markers after the last kept sample are dropped; with no samples left, every marker with a time
  // above -kUnbounded goes.
  const double last = times_.empty() ? -kUnbounded : times_.back();
  const auto firstDropped = std::upper_bound(markers_.begin(), markers_.end(), last,
                                             [](double t, const Marker& m) { return t < m.time; });
  markers_.erase(firstDropped, markers_.end());
  ++revision_;
}

// The last run starting at or before sample. Example: starts {0, 4, 9} and sample 6 give
// upper_bound at index 2, so run 1. The sample must not precede the first run.
std::size_t Recorder::RunOf(const Runs& runs, std::size_t sample) {
  const auto after =
      std::upper_bound(runs.start.begin(), runs.start.end(), static_cast<std::uint32_t>(sample));
  return static_cast<std::size_t>(after - runs.start.begin()) - 1;
}

double Recorder::Value(std::size_t channel, std::size_t sample) const {
  const Runs& runs = runs_[channel];
  return runs.value[RunOf(runs, sample)];
}

std::size_t Recorder::SampleAtOrAfter(double time) const {
  return static_cast<std::size_t>(std::lower_bound(times_.begin(), times_.end(), time) - times_.begin());
}

// The value of the last sample at or before time, or nothing before the first sample. Example:
// samples at 0, 1 and 2 with time 1.5 give sample 1.
std::optional<double> Recorder::ValueAt(std::size_t channel, double time) const {
  const auto after = std::upper_bound(times_.begin(), times_.end(), time);
  if (after == times_.begin()) return std::nullopt;
  return Value(channel, static_cast<std::size_t>(after - times_.begin()) - 1);
}

// Splits [from, to] into buckets of equal width; the last bucket also holds samples exactly at to.
// A bucket with no samples keeps its default value. The sample and run indexes only move forward,
// so one call walks each sample range and each run once.
std::vector<ValueBucket> Recorder::Decimate(std::size_t channel, double from, double to,
                                            std::size_t buckets) const {
  std::vector<ValueBucket> out(buckets);
  if (buckets == 0 || !(to > from) || times_.empty()) return out;
  const Runs& runs = runs_[channel];
  const double width = (to - from) / static_cast<double>(buckets);
  std::size_t sample = SampleAtOrAfter(from);
  std::size_t run = sample < times_.size() ? RunOf(runs, sample) : 0;
  for (std::size_t b = 0; b < buckets && sample < times_.size(); ++b) {
    // The last bucket ends exactly at to, so rounding in the width cannot leave samples out.
    // Example: from 0, to 10, 5 buckets: bucket 0 takes the samples before 2.
    const double end = b + 1 == buckets ? to : from + width * static_cast<double>(b + 1);
    // The samples [sample, last) fall in this bucket.
    std::size_t last = sample;
    if (times_[sample] < end) {
      last = static_cast<std::size_t>(
          std::lower_bound(times_.begin() + static_cast<std::ptrdiff_t>(sample), times_.end(), end) -
          times_.begin());
    }
    if (b + 1 == buckets) {
      // The last bucket holds its end too.
      while (last < times_.size() && times_[last] <= to) ++last;
    }
    // An empty bucket leaves sample where it is for the next bucket.
    if (last == sample) continue;
    ValueBucket& bucket = out[b];
    bucket.samples = last - sample;
    bucket.firstTime = times_[sample];
    // Walk the runs that cover [sample, last).
    while (run + 1 < runs.start.size() && runs.start[run + 1] <= sample) ++run;
    bucket.first = bucket.min = bucket.max = runs.value[run];
    while (run + 1 < runs.start.size() && runs.start[run + 1] < last) {
      ++run;
      bucket.min = std::min(bucket.min, runs.value[run]);
      bucket.max = std::max(bucket.max, runs.value[run]);
    }
    bucket.last = runs.value[run];
    sample = last;
  }
  return out;
}

// Once kMaxMarkers are held, new markers are dropped, not old ones.
void Recorder::Mark(double time, MarkerKind kind, std::string text) {
  if (markers_.size() >= kMaxMarkers) return;
  Marker marker{time, kind, std::move(text)};
  // Markers stay sorted by time; one at the same time as others goes after them, so the markers of
  // one instant keep the order in which they were marked.
  if (markers_.empty() || markers_.back().time <= time) {
    markers_.push_back(std::move(marker));
  } else {
    const auto at = std::upper_bound(markers_.begin(), markers_.end(), time,
                                     [](double t, const Marker& m) { return t < m.time; });
    markers_.insert(at, std::move(marker));
  }
  ++revision_;
}

// An estimate from capacities: text with a capacity over 15 is counted as a separate block of
// capacity + 1 bytes, shorter text as held inside its Marker.
std::size_t Recorder::MemoryBytes() const {
  std::size_t bytes = sizeof *this + times_.capacity() * sizeof(double) + runs_.capacity() * sizeof(Runs);
  for (const Runs& runs : runs_)
    bytes += runs.start.capacity() * sizeof(std::uint32_t) + runs.value.capacity() * sizeof(double);
  bytes += markers_.capacity() * sizeof(Marker);
  for (const Marker& marker : markers_) {
    if (marker.text.capacity() > 15) bytes += marker.text.capacity() + 1;
  }
  return bytes;
}

// 17 significant digits in general format read back as the same double; 32 characters hold the
// longest such text.
std::string CsvNumber(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return std::string(text, end.ptr);
}

// A header of "time (s)" and then "name (unit)" per channel, then one line per sample from the
// first at or after from through the last at or before to; values come from the runs, so an
// unchanged value repeats on each line.
void WriteCsv(std::ostream& out, const Recorder& recorder, std::span<const std::size_t> channels, double from,
              double to) {
  const std::vector<Channel>& all = recorder.channels();
  std::string line = "time (s)";
  for (std::size_t c : channels) {
    line += ',';
    line += all[c].name;
    line += " (";
    line += all[c].info().unit;
    line += ')';
  }
  out << line << '\n';
  for (std::size_t s = recorder.SampleAtOrAfter(from); s < recorder.SampleCount() && recorder.TimeOf(s) <= to;
       ++s) {
    line = CsvNumber(recorder.TimeOf(s));
    for (std::size_t c : channels) {
      line += ',';
      line += CsvNumber(recorder.Value(c, s));
    }
    out << line << '\n';
  }
}

}  // namespace oxa
