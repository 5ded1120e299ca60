#include "core/backtrack.h"

#include <algorithm>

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

void Backtrack::OnTick() {
  if (replaying_) return;
  const double now = sim_.scheduler.Now();
  if (!points_.empty() && now - points_.back().time < interval_) return;
  std::optional<Checkpoint> checkpoint = TakeCheckpoint(sim_);
  if (!checkpoint) return;
  points_.push_back({now, std::move(*checkpoint)});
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
  RestoreCheckpoint(sim_, clock, point->checkpoint);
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
  return {};
}

}  // namespace oxa
