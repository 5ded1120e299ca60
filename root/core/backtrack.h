// The instructor's backtrack: the running simulator keeps a checkpoint of itself every `interval` seconds
// of plant time and a log of every input with its plant time, for the last `span` seconds; a rewind to
// any second in that time restores the latest checkpoint at or before it and replays the logged inputs
// up to it on the virtual clock, deadline by deadline as the desktop program runs them. The run then
// stands at that second, exactly as it stood then, bit for bit; what followed is dropped (a new history
// starts there).
//
// Memory: a checkpoint is mostly the view (some 600 controls) and the plant record, and little of either
// changes in ten seconds. So every kKeyEvery-th checkpoint is kept whole (a key) and the others as the
// plant values and controls that differ from their key, with the small parts (the run's data, the
// malfunctions, the random generator, the counters) whole. A rewind rebuilds the checkpoint from its key.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/checkpoint.h"
#include "core/input.h"
#include "core/observers.h"

namespace oxa {

class Sim;
class VirtualClock;

// Runs `sim` on `clock` up to plant time `target`: whatever is ready runs, then the clock moves to each
// deadline due by `target` in turn, and finally to `target` itself. The one way both the desktop
// program and a rewind move time, so that the same inputs at the same times give the same run.
void RunUntil(Sim& sim, VirtualClock& clock, double target);

class Backtrack {
 public:
  struct LoggedInput {
    double time;  // plant time it was given, s
    Input input;
  };

  Backtrack(Sim& sim, double intervalSeconds, double spanSeconds);
  ~Backtrack();
  Backtrack(const Backtrack&) = delete;
  Backtrack& operator=(const Backtrack&) = delete;

  // The earliest plant time a rewind can reach; empty before the first checkpoint.
  std::optional<double> Earliest() const;
  std::size_t CheckpointCount() const { return points_.size(); }
  const std::deque<LoggedInput>& Inputs() const { return inputs_; }
  // Plant times of the checkpoints kept, oldest first.
  std::deque<double> CheckpointTimes() const;

  // Rewinds to plant time `time` (Earliest() <= time <= now); the text of what was wrong, empty when
  // done. Called by the owner of the simulator between two turns of its loop, never from inside the run.
  std::string RewindTo(VirtualClock& clock, double time);

 private:
  // Checkpoints in a group with one key: ten minutes at one every 10 s.
  static constexpr std::size_t kKeyEvery = 60;

  struct Point {
    double time;
    std::shared_ptr<const Checkpoint> key;  // whole; this point is the key when its deltas are empty
    std::vector<std::function<void(PlantState&)>> plant;  // the plant values that differ from the key's
    std::vector<std::pair<ControlId, Control>> view;      // the controls that differ from the key's
    RunData run;
    MalfunctionSet malfunctions;
    CertificationSession certification;
    Rng rng;
    long long ticksCompleted = 0;
    int beepCount = 0;
    double nextTickAt = 0;
    bool isKey = false;
  };
  Checkpoint Rebuild(const Point& point) const;
  void OnTick();
  void OnInput(const Input& input);
  void Trim();

  Sim& sim_;
  double interval_;
  double span_;
  std::deque<Point> points_;
  std::size_t sinceKey_ = 0;
  std::deque<LoggedInput> inputs_;
  bool replaying_ = false;
  Observers<>::Token tickToken_;
  Observers<const Input&>::Token inputToken_;
};

}  // namespace oxa
