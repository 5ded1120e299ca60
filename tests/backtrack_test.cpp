// Backtrack: a run that keeps checkpoints and a log of its inputs, rewound to a second between two
// checkpoints and given the same inputs again, is at every later tick what it was the first time, bit
// for bit (the plant, the view, the run's data, the malfunctions and the random numbers).
#include "core/backtrack.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/initial_conditions.h"
#include "fixtures/compare_sims.h"
#include "fixtures/file_fixtures.h"
#include "script/script_player.h"

namespace oxa {
namespace {

using testing::StateDifference;
using testing::ViewDifference;

struct Timed {
  double time;  // plant seconds
  Input input;
};

Input Click(const char* control) {
  return Input{InputKind::Click, control, MouseButton::Left, "", -1};
}

Input Malfunction(const char* words) {
  Input input;
  input.kind = InputKind::Malfunction;
  input.text = words;
  return input;
}

// An operator at full power with an instructor: inputs between ticks and on their moments, rods,
// recirculation, a malfunction on a trigger and one at once.
std::vector<Timed> Session() {
  Input select{InputKind::Select, "30-35", MouseButton::Left, "", -1};
  return {
      {3.25, Click("frmPanel.cmdRecircSpeedDec")},
      {12.0, select},
      {14.5, Click("frmPanel.cmdRodIn")},
      {21.0, Malfunction("RR03 rate=3")},
      {33.7, Click("frmPanel.cmdLevelSetLower")},
      {40.0, Malfunction("FW03 when RPVLevel > 196")},
      {52.125, Click("frmPanel.cmdRecircSpeedInc")},
      {61.5, Click("frmPanel.cmdStopFP")},
      {75.0, Click("frmPanel.cmdLevelSetLower")},
  };
}

struct Station {
  explicit Station(const std::filesystem::path& data) : sim(clock, host), backtrack(sim, 10, 8 * 3600) {
    sim.dataDir = data;
    host.holdMessageBoxes = true;
    sim.state.ICNumber = 6;
    ShowWindow(sim, "frmPanel");
    HideWindow(sim, "frmBlank");
    sim.scheduler.Spawn(StartInitialCondition(sim));
  }
  // Gives the inputs after `from` up to `to` at their moments, then runs to `to`.
  void Play(const std::vector<Timed>& inputs, double from, double to) {
    for (const Timed& t : inputs) {
      if (t.time <= from || t.time > to) continue;
      RunUntil(sim, clock, t.time);
      Dispatch(sim, t.input);
    }
    RunUntil(sim, clock, to);
  }

  VirtualClock clock{6.5 * 3600};
  RecordingHost host;
  Sim sim;
  Backtrack backtrack;
};

TEST(Backtrack, RewindAndReplayGiveTheSameRunAtEveryLaterTick) {
  testing::ScratchDir scratch;
  const std::filesystem::path data = testing::CopyDataFolder(scratch);
  const std::vector<Timed> inputs = Session();
  constexpr double kEnd = 120.5;

  Station first(data);
  std::map<long long, PlantState> states;
  first.sim.tickCompleted.Add([&] { states[first.sim.ticksCompleted] = first.sim.state; });
  first.Play(inputs, -1, kEnd);
  const PlantState endState = first.sim.state;
  const ViewState endView = first.sim.view;
  ASSERT_GE(first.backtrack.CheckpointCount(), 11u);
  ASSERT_EQ(first.backtrack.Inputs().size(), inputs.size());
  ASSERT_NE(first.sim.malfunctions.entries.size(), 0u);

  // Back to a moment between two checkpoints and between two inputs, then the same inputs again.
  for (double back : {37.3, 14.5, 61.5}) {
    ASSERT_EQ(first.backtrack.RewindTo(first.clock, back), "") << back;
    EXPECT_EQ(first.clock.Now(), back);
    std::string difference;
    auto token = first.sim.tickCompleted.Add([&] {
      const auto expected = states.find(first.sim.ticksCompleted);
      if (difference.empty() && expected != states.end())
        difference = StateDifference(expected->second, first.sim.state);
    });
    first.Play(inputs, back, kEnd);
    first.sim.tickCompleted.Remove(token);
    EXPECT_EQ(difference, "") << "after going back to " << back;
    EXPECT_EQ(StateDifference(endState, first.sim.state), "") << back;
    EXPECT_EQ(ViewDifference(endView, first.sim.view), "") << back;
  }
}

TEST(Backtrack, RefusesTimesItDoesNotHaveAndStartsANewHistory) {
  testing::ScratchDir scratch;
  Station station(testing::CopyDataFolder(scratch));
  EXPECT_NE(station.backtrack.RewindTo(station.clock, 0), "");  // no checkpoint yet
  station.Play(Session(), -1, 60);
  const double earliest = *station.backtrack.Earliest();
  EXPECT_NE(station.backtrack.RewindTo(station.clock, earliest - 1), "");
  EXPECT_NE(station.backtrack.RewindTo(station.clock, station.clock.Now() + 1), "");
  ASSERT_EQ(station.backtrack.RewindTo(station.clock, 25), "");
  // What followed 25 s is gone: the log holds the inputs up to it, the checkpoints end at 20 s.
  for (const Backtrack::LoggedInput& l : station.backtrack.Inputs()) EXPECT_LE(l.time, 25);
  EXPECT_LE(station.backtrack.CheckpointTimes().back(), 25);
  // A different future: no stop of a feed pump this time.
  station.Play({}, 25, 90);
  EXPECT_EQ(station.sim.state.FeedPumpsRunning, 2);
}

TEST(Backtrack, KeepsOnlyItsSpan) {
  testing::ScratchDir scratch;
  const std::filesystem::path data = testing::CopyDataFolder(scratch);
  VirtualClock clock{0};
  RecordingHost host;
  Sim sim(clock, host);
  sim.dataDir = data;
  host.holdMessageBoxes = true;
  Backtrack backtrack(sim, 10, 60);
  sim.state.ICNumber = 6;
  ShowWindow(sim, "frmPanel");
  sim.scheduler.Spawn(StartInitialCondition(sim));
  RunUntil(sim, clock, 300);
  EXPECT_LE(backtrack.CheckpointCount(), 8u);
  EXPECT_GE(*backtrack.Earliest(), 300 - 60 - 10);
}

}  // namespace
}  // namespace oxa
