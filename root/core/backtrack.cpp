#include "core/backtrack.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/scheduler.h"
#include "core/sim.h"

namespace oxa {

void RunUntil(Sim& sim, VirtualClock& clock, double target) {
  for (;;) {
    sim.scheduler.RunReady();
    const std::optional<double> next = sim.scheduler.NextDeadline();
    if (!next || *next > target) break;
    clock.AdvanceTo(std::max(*next, clock.Now()));
  }
  if (target > clock.Now()) clock.AdvanceTo(target);
}

Backtrack::Backtrack(Sim& sim, double intervalSeconds, double spanSeconds)
    : sim_(sim),
      interval_(intervalSeconds),
      span_(spanSeconds),
      tickToken_(sim.tickCompleted.Add([this] { OnTick(); })),
      inputToken_(sim.inputDispatched.Add([this](const Input& input) { OnInput(input); })) {}

Backtrack::~Backtrack() {
  sim_.tickCompleted.Remove(tickToken_);
  sim_.inputDispatched.Remove(inputToken_);
}

std::optional<double> Backtrack::Earliest() const {
  if (points_.empty()) return std::nullopt;
  return points_.front().time;
}

std::deque<double> Backtrack::CheckpointTimes() const {
  std::deque<double> times;
  for (const Point& p : points_) times.push_back(p.time);
  return times;
}

namespace {

// Two values of the record are the same when their bytes are (so that -0.0 and 0.0, or two NaNs, are
// told apart as a restore must), or, for texts and lists, when they compare equal.
template <class T>
bool Same(const T& a, const T& b) {
  if constexpr (std::is_trivially_copyable_v<T>) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else {
    return a == b;
  }
}

// The plant values of `target` that differ from `key`'s, as setters.
std::vector<std::function<void(PlantState&)>> PlantDelta(const PlantState& key, const PlantState& target) {
  std::vector<std::function<void(PlantState&)>> sets;
#define OXA_DELTA_FIELD(type, name, unit, min, max, kind) \
  if (!Same(key.name, target.name))                       \
    sets.emplace_back([value = target.name](PlantState& s) { s.name = value; });
  OXA_PLANT_STATE_FIELDS(OXA_DELTA_FIELD)
#undef OXA_DELTA_FIELD
  return sets;
}

// The controls of `target` that `key` holds otherwise, by handle (a control the key never held reads
// blank there).
std::vector<std::pair<ControlId, Control>> ViewDelta(const ViewState& key, const ViewState& target) {
  std::vector<std::pair<ControlId, Control>> changed;
  const ControlId count = static_cast<ControlId>(ControlHandleCount());
  for (ControlId id = 0; id < count; ++id) {
    const Control& now = target.Get(id);
    if (!(now == key.Get(id))) changed.emplace_back(id, now);
  }
  return changed;
}

}  // namespace

Checkpoint Backtrack::Rebuild(const Point& point) const {
  Checkpoint c = *point.key;
  for (const auto& set : point.plant) set(c.state);
  for (const auto& [id, control] : point.view) c.view[id] = control;
  c.run = point.run;
  c.malfunctions = point.malfunctions;
  c.certification = point.certification;
  c.rng = point.rng;
  c.ticksCompleted = point.ticksCompleted;
  c.beepCount = point.beepCount;
  c.now = point.time;
  c.nextTickAt = point.nextTickAt;
  return c;
}

void Backtrack::OnTick() {
  if (replaying_) return;
  const double now = sim_.scheduler.Now();
  if (!points_.empty() && now - points_.back().time < interval_) return;
  if (!WhyNoCheckpoint(sim_).empty()) return;
  Point point;
  point.time = now;
  if (points_.empty() || sinceKey_ + 1 >= kKeyEvery) {
    std::optional<Checkpoint> checkpoint = TakeCheckpoint(sim_);
    if (!checkpoint) return;
    point.key = std::make_shared<const Checkpoint>(std::move(*checkpoint));
    point.isKey = true;
    sinceKey_ = 0;
  } else {
    point.key = points_.back().key;
    point.plant = PlantDelta(point.key->state, sim_.state);
    point.view = ViewDelta(point.key->view, sim_.view);
    ++sinceKey_;
  }
  point.run = sim_.run;
  point.malfunctions = sim_.malfunctions;
  point.certification = sim_.certification;
  point.rng = sim_.rng;
  point.ticksCompleted = sim_.ticksCompleted;
  point.beepCount = sim_.beepCount;
  point.nextTickAt = NextTickAt(sim_);
  points_.push_back(std::move(point));
  Trim();
}

void Backtrack::OnInput(const Input& input) {
  if (replaying_) return;
  inputs_.push_back({sim_.scheduler.Now(), input});
}

void Backtrack::Trim() {
  const double oldest = sim_.scheduler.Now() - span_;
  while (points_.size() > 1 && points_[1].time <= oldest) points_.pop_front();
  // Inputs before the oldest checkpoint can never be replayed.
  while (!inputs_.empty() && !points_.empty() && inputs_.front().time < points_.front().time)
    inputs_.pop_front();
}

std::string Backtrack::RewindTo(VirtualClock& clock, double time) {
  if (points_.empty()) return "nothing to go back to yet";
  if (time < points_.front().time) return "that is before the oldest point kept";
  if (time > clock.Now()) return "that has not happened yet";
  // The latest checkpoint at or before `time`.
  auto point = std::upper_bound(points_.begin(), points_.end(), time,
                                [](double t, const Point& p) { return t < p.time; });
  --point;
  RestoreCheckpoint(sim_, clock, Rebuild(*point));
  // The inputs after the checkpoint up to `time`, each at its moment, as they were given.
  replaying_ = true;
  auto input = std::find_if(inputs_.begin(), inputs_.end(),
                            [&](const LoggedInput& l) { return l.time >= point->time; });
  // An input given at the checkpoint's own moment came after the tick that took it.
  for (; input != inputs_.end() && input->time <= time; ++input) {
    RunUntil(sim_, clock, input->time);
    Dispatch(sim_, input->input);
  }
  RunUntil(sim_, clock, time);
  replaying_ = false;
  // A new history starts here.
  inputs_.erase(input, inputs_.end());
  points_.erase(point + 1, points_.end());
  // The next checkpoint goes on from the group of the one restored.
  sinceKey_ = 0;
  for (auto it = points_.rbegin(); it != points_.rend() && !it->isKey; ++it) ++sinceKey_;
  return {};
}

}  // namespace oxa
