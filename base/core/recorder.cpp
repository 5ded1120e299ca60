#include "core/recorder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

#include "core/sim.h"

namespace oxa {

namespace {

const ControlId& AlarmList() {
  static const ControlId id = ControlHandle("frmPanel.lstAlarmDisplay");
  return id;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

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

std::optional<std::size_t> Recorder::FindChannel(std::string_view name) {
  const std::vector<Channel>& all = AllChannels();
  for (std::size_t c = 0; c < all.size(); ++c) {
    if (all[c].name == name) return c;
  }
  return std::nullopt;
}

Recorder::Recorder(Sim& sim, InputDescriber describe)
    : sim_(&sim),
      describe_(describe != nullptr ? describe : &DefaultDescription),
      runs_(AllChannels().size()) {
  // What the alarm list holds already is not news.
  WatchAlarms(false, false);
  tickToken_ = sim.tickCompleted.Add([this] {
    const double now = sim_->scheduler.Now();
    // A new run: its tick count starts again.
    const int ticks = static_cast<int>(sim_->state.TickCount);
    const bool runStarted = lastTickCount_ < 0 ? ticks <= 1 : ticks < lastTickCount_;
    if (runStarted || lastTickCount_ < 0) {
      Mark(now, MarkerKind::Run, sim_->state.ICName.empty() ? std::string("run") : sim_->state.ICName);
    }
    lastTickCount_ = ticks;
    WatchAlarms(true, runStarted);
    Sample(sim_->state, now);
  });
  inputToken_ = sim.inputDispatched.Add(
      [this](const Input& input) { Mark(sim_->scheduler.Now(), MarkerKind::Action, describe_(input)); });
}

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
    for (std::size_t i = lines.size() - old; i-- > 0;) Mark(now, MarkerKind::Alarm, lines[i]);
  }
  alarmGeneration_ = lines.generation();
  alarmCount_ = lines.size();
  alarmTop_ = lines.empty() ? std::string() : lines.front();
}

void Recorder::Sample(const PlantState& state, double time) {
  if (!times_.empty() && time <= times_.back()) Truncate(time);
  if (!times_.empty() && time - times_.front() > kMaxSeconds) {
    full_ = true;
    return;
  }
  const auto sample = static_cast<std::uint32_t>(times_.size());
  times_.push_back(time);
  const std::vector<Channel>& all = AllChannels();
  const auto fields = PlantFields();
  for (std::size_t c = 0; c < all.size(); ++c) {
    const double value = fields[all[c].field].read(state, all[c].element);
    Runs& runs = runs_[c];
    if (runs.value.empty() || !SameBits(runs.value.back(), value)) {
      runs.start.push_back(sample);
      runs.value.push_back(value);
    }
  }
  ++revision_;
}

void Recorder::Truncate(double time) {
  const std::size_t keep = SampleAtOrAfter(time);
  if (keep < times_.size()) {
    times_.resize(keep);
    for (Runs& runs : runs_) {
      const auto past =
          std::lower_bound(runs.start.begin(), runs.start.end(), static_cast<std::uint32_t>(keep));
      const auto kept = static_cast<std::size_t>(past - runs.start.begin());
      runs.start.resize(kept);
      runs.value.resize(kept);
    }
    full_ = false;
  }
  const double last = times_.empty() ? -kUnbounded : times_.back();
  const auto firstDropped = std::upper_bound(markers_.begin(), markers_.end(), last,
                                             [](double t, const Marker& m) { return t < m.time; });
  markers_.erase(firstDropped, markers_.end());
  ++revision_;
}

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

std::optional<double> Recorder::ValueAt(std::size_t channel, double time) const {
  const auto after = std::upper_bound(times_.begin(), times_.end(), time);
  if (after == times_.begin()) return std::nullopt;
  return Value(channel, static_cast<std::size_t>(after - times_.begin()) - 1);
}

std::vector<ValueBucket> Recorder::Decimate(std::size_t channel, double from, double to,
                                            std::size_t buckets) const {
  std::vector<ValueBucket> out(buckets);
  if (buckets == 0 || !(to > from) || times_.empty()) return out;
  const Runs& runs = runs_[channel];
  const double width = (to - from) / static_cast<double>(buckets);
  std::size_t sample = SampleAtOrAfter(from);
  std::size_t run = sample < times_.size() ? RunOf(runs, sample) : 0;
  for (std::size_t b = 0; b < buckets && sample < times_.size(); ++b) {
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

void Recorder::Mark(double time, MarkerKind kind, std::string text) {
  if (markers_.size() >= kMaxMarkers) return;
  Marker marker{time, kind, std::move(text)};
  if (markers_.empty() || markers_.back().time <= time) {
    markers_.push_back(std::move(marker));
  } else {
    const auto at = std::upper_bound(markers_.begin(), markers_.end(), time,
                                     [](double t, const Marker& m) { return t < m.time; });
    markers_.insert(at, std::move(marker));
  }
  ++revision_;
}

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

std::string CsvNumber(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return std::string(text, end.ptr);
}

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
