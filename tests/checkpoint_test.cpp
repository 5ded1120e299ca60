// Checkpoints: taken at a tick boundary, restored into a fresh simulator, the same inputs afterwards
// give the same run bit for bit: every plant value, every control of the view, the run's data, the
// clock and the random numbers, compared after every tick.
#include "core/checkpoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/driver.h"
#include "core/initial_conditions.h"
#include "core/menus.h"
#include "fixtures/compare_sims.h"
#include "fixtures/file_fixtures.h"
#include "script/script_player.h"

namespace oxa {
namespace {

using testing::SimDifference;

// A simulator on virtual time playing a script, stepped as oxa-sim steps it.
struct ScriptedSim {
  explicit ScriptedSim(const std::filesystem::path& data, std::vector<ScriptAction> actions)
      : sim(clock, host), player(sim, std::move(actions)) {
    sim.dataDir = data;
    host.holdMessageBoxes = true;
  }
  // Listeners in this order: a checkpoint taken in `before` sees the tick before the script's actions
  // of that tick are posted, as a checkpoint between ticks does.
  void Listen(std::function<void()> before) {
    sim.tickCompleted.Add(std::move(before));
    sim.tickCompleted.Add([this] { player.OnTick(static_cast<long>(sim.ticksCompleted)); });
  }
  // Runs until one more tick has completed; false when the run can go no further.
  bool NextTick() {
    const long long target = sim.ticksCompleted + 1;
    for (int guard = 0; guard < 1000000 && sim.ticksCompleted < target; ++guard) {
      sim.scheduler.RunReady();
      if (sim.ticksCompleted >= target) break;
      std::optional<double> next = sim.scheduler.NextDeadline();
      if (const auto due = player.NextDue(); due && (!next || *due < *next)) next = due;
      if (!next) {
        if (player.ReleaseNext()) continue;
        return false;
      }
      clock.AdvanceTo(*next);
      player.DispatchDue(clock.Now());
    }
    return sim.ticksCompleted >= target;
  }

  VirtualClock clock{9 * 3600.0 + 1234.5};
  RecordingHost host;
  Sim sim;
  ScriptPlayer player;
};

std::vector<ScriptAction> Parse(const std::string& text) {
  std::vector<ScriptAction> actions;
  const Status parsed = ParseScriptText(text, actions);
  EXPECT_TRUE(parsed.ok) << parsed.message;
  return actions;
}

std::vector<ScriptAction> ParseFile(const std::string& relative) {
  std::vector<ScriptAction> actions;
  const Status parsed = ParseScriptFile(std::string(OXA_SOURCE_DIR) + "/" + relative, actions);
  EXPECT_TRUE(parsed.ok) << parsed.message;
  return actions;
}

// Operator actions before and after the checkpoint: rods, recirculation, level set point, the IRM
// range, a scram late in the run (alarms with time stamps, random numbers in the models).
constexpr const char* kOperatorScript = R"(
5 select 26-31
6 press cmdRodOut
6+0.4 release cmdRodOut
12 click cmdRecircSpeedInc
25 select 30-35
31 click cmdRodOut
33 click cmdRodIn
37 click cmdRecircSpeedInc
38 click cmdLevelSetLower
45 click cmdIRMRaise
52 press cmdRodIn
52+0.7 up cmdRodIn
60 click cmdRecircSpeedInc
90 select 18-27
95 click cmdRodOut
400 click cmdManualScram
)";

struct CheckpointCase {
  const char* name;
  int ic;               // 0: the script starts the program from its title
  const char* script;   // text, or a file under the source folder when it ends in .txt
  long checkpointTick;  // the first tick from which a checkpoint can be taken
};

class Checkpoints : public ::testing::TestWithParam<CheckpointCase> {};

// Run A takes a checkpoint and goes on; run B, a fresh simulator, restores it and plays the rest of the
// same script. After every one of the next 600 ticks both are the same.
TEST_P(Checkpoints, RestoreAndReplayGiveTheSameRun) {
  const CheckpointCase& c = GetParam();
  const std::string script = c.script;
  const std::vector<ScriptAction> actions = script.ends_with(".txt") ? ParseFile(script) : Parse(script);
  testing::ScratchDir scratch;
  const std::filesystem::path data = testing::CopyDataFolder(scratch);

  ScriptedSim a(data, actions);
  std::optional<Checkpoint> checkpoint;
  ScriptPlayer::Position position;
  a.Listen([&] {
    if (checkpoint || a.sim.ticksCompleted < c.checkpointTick) return;
    checkpoint = TakeCheckpoint(a.sim);
    if (checkpoint) position = a.player.Where();
  });
  if (c.ic == 0) {
    StartProgram(a.sim, 1280, 1024);
  } else {
    a.sim.state.ICNumber = c.ic;
    ShowWindow(a.sim, "frmPanel");
    HideWindow(a.sim, "frmBlank");
    a.sim.scheduler.Spawn(StartInitialCondition(a.sim));
  }
  a.player.OnTick(0);
  while (!checkpoint) ASSERT_TRUE(a.NextTick()) << "no checkpoint by tick " << a.sim.ticksCompleted;
  const long long at = checkpoint->ticksCompleted;

  ScriptedSim b(data, actions);
  b.Listen([] {});
  RestoreCheckpoint(b.sim, b.clock, *checkpoint);
  b.player.Seek(position);
  b.player.OnTick(static_cast<long>(at));
  ASSERT_EQ(SimDifference(a.sim, b.sim), "");

  for (int tick = 1; tick <= 600; ++tick) {
    const bool ranA = a.NextTick();
    const bool ranB = b.NextTick();
    ASSERT_EQ(ranA, ranB) << "tick " << at + tick;
    if (!ranA) break;
    ASSERT_EQ(SimDifference(a.sim, b.sim), "") << "after tick " << at + tick;
  }
}

const CheckpointCase kCases[] = {
    {"SourceRange", 1, kOperatorScript, 20},
    {"Heatup", 2, kOperatorScript, 20},
    {"Pressurised", 3, kOperatorScript, 20},
    {"LowPower", 4, kOperatorScript, 20},
    {"OnLine", 5, kOperatorScript, 20},
    {"FullPower", 6, kOperatorScript, 20},
    {"CriticalityLessonMidway", 0, "tests/lessons/criticality.txt", 105},
    {"TurbineStartupLesson", 0, "tests/lessons/turbine_startup.txt", 150},
    {"FeedPumpTripDemonstration", 0, "tests/lessons/demo_feed_pump_trip.txt", 15},
};

INSTANTIATE_TEST_SUITE_P(FromEachStart, Checkpoints, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckpointCase>& info) {
                           return info.param.name;
                         });

// No checkpoint inside a tick, while a handler waits on top of the run, or with an input waiting.
TEST(Checkpoint, IsTakenOnlyAtATickBoundaryWithNothingWaiting) {
  testing::ScratchDir scratch;
  ScriptedSim t(testing::CopyDataFolder(scratch), {});
  EXPECT_EQ(WhyNoCheckpoint(t.sim), "no run");
  t.sim.state.ICNumber = 6;
  ShowWindow(t.sim, "frmPanel");
  t.sim.scheduler.Spawn(StartInitialCondition(t.sim));
  EXPECT_EQ(WhyNoCheckpoint(t.sim), "inside a tick");  // the start of the run, before the first tick
  ASSERT_TRUE(t.NextTick());
  EXPECT_EQ(WhyNoCheckpoint(t.sim), "");
  Dispatch(t.sim, Input{InputKind::Click, "frmPanel.cmdRecircSpeedInc", MouseButton::Left, "", -1});
  EXPECT_EQ(WhyNoCheckpoint(t.sim), "an input waits to run");
  EXPECT_FALSE(TakeCheckpoint(t.sim).has_value());
  t.sim.scheduler.RunReady();
  ShowMessage(t.sim, "a message");  // a waiting activity on top of the run
  EXPECT_EQ(WhyNoCheckpoint(t.sim), "a handler waits on top of the run");
}

}  // namespace
}  // namespace oxa
