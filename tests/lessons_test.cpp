// The lessons and demonstrations as a trainee plays them: each script of tests/lessons starts at program
// start, opens its lesson from the tutorial menu or the accidents window, and does what the pages ask.
// Played through the headless runner, every page of the lesson must come up in order, up to its last
// page; the lessons must not scram the reactor, and the demonstrations must scram it where they mean to.
//
// The pages are watched after every tick and after every script action, and inside the turbine run-up
// and synchronisation, where no tick runs (the turbine model moves 316 to 317 and 318 to 319 there). Each
// case prints the tick and the simulated time at which each page came up ("lesson-timing" lines);
// tools/lesson_timings.py turns them into docs/lesson_timings.md.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "fixtures/case_names.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using testing::CaseName;
using testing::CopyDataFolder;
using testing::ScratchDir;

// Steps first..last, in order.
std::vector<int> Steps(int first, int last) {
  std::vector<int> steps;
  for (int step = first; step <= last; ++step) steps.push_back(step);
  return steps;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> steps;
  for (const std::vector<int>& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

struct LessonCase {
  const char* name;  // the script tests/lessons/<name>.txt
  // The pages the trainee meets, in order; the last one is the lesson's last page.
  std::vector<int> pages;
  // Pages that only ask the trainee to watch and that the engine may pass in the same tick that brings
  // them up, its conditions being tested one after the other (a reading already past the next one's
  // mark). Every other page must be seen.
  std::set<int> mayChain;
  bool scrams;  // the reactor is meant to scram
};

// A page as it came up: the tick completed then and the simulated seconds since the lesson's first page.
struct PageSeen {
  int step;
  long long tick;
  double seconds;
};

// What the run showed: the pages in the order they came up (each change of TutorialStep while the
// lesson ran) and whether the reactor scrammed while it ran.
struct LessonRecord {
  std::vector<PageSeen> pages;
  bool scrammed = false;
};

// A script that goes wrong inside the turbine synchronisation would spin there without a tick, where the
// tick limit cannot end it; the observer ends it at this much simulated time instead.
constexpr double kLessonSecondsLimit = 4 * 3600.0;

LessonRecord Play(const std::string& name, const std::filesystem::path& data) {
  LessonRecord record;
  RunOptions options;
  options.start = true;
  options.screenWidth = 1280;
  options.screenHeight = 1024;
  options.ticks = 5000;
  options.dataDir = data;
  const Status parsed =
      ParseScriptFile(std::string(OXA_SOURCE_DIR) + "/tests/lessons/" + name + ".txt", options.script);
  EXPECT_TRUE(parsed.ok) << parsed.message;
  double startSeconds = -1;
  options.observer = [&record, &startSeconds](const Sim& sim) {
    const PlantState& s = sim.state;
    // Only while the lesson runs: the menus before it and the exit after it show no page.
    if (s.TutorialStep == 0) return;
    if (startSeconds < 0) startSeconds = sim.scheduler.Now();
    const double seconds = sim.scheduler.Now() - startSeconds;
    if (seconds > kLessonSecondsLimit) throw std::runtime_error("the lesson runs on without an end");
    if (record.pages.empty() || record.pages.back().step != s.TutorialStep) {
      record.pages.push_back({s.TutorialStep, sim.ticksCompleted, seconds});
    }
    if (s.ScramActive == 1) record.scrammed = true;
  };
  HeadlessRunner runner(std::move(options));
  const Status ran = runner.Run();
  EXPECT_TRUE(ran.ok) << ran.message;
  // Every script leaves its lesson with EXIT TUTORIAL, back at the menu it came from.
  EXPECT_EQ(runner.sim().endReason, "the script has ended");
  EXPECT_EQ(runner.sim().state.TutorialStep, 0);
  return record;
}

// The pages seen must be the expected ones in order, each expected page seen unless it may chain.
// Returns what went wrong, or an empty text.
std::string CompareWithExpected(const std::vector<PageSeen>& seen, const LessonCase& lesson) {
  std::size_t next = 0;  // index into lesson.pages of the next page due
  for (const PageSeen& page : seen) {
    while (next < lesson.pages.size() && lesson.pages[next] != page.step &&
           lesson.mayChain.count(lesson.pages[next]) != 0) {
      ++next;
    }
    if (next == lesson.pages.size() || lesson.pages[next] != page.step) {
      return "page " + std::to_string(page.step) + " at tick " + std::to_string(page.tick) + " where " +
             (next < lesson.pages.size() ? std::to_string(lesson.pages[next]) : std::string("no page")) +
             " was due";
    }
    ++next;
  }
  if (next != lesson.pages.size()) {
    return "the lesson stopped before page " + std::to_string(lesson.pages[next]);
  }
  return "";
}

class LessonScript : public ::testing::TestWithParam<LessonCase> {};

TEST_P(LessonScript, ReachesEveryPageInOrderUpToTheLast) {
  const LessonCase& lesson = GetParam();
  ScratchDir scratch;
  const LessonRecord record = Play(lesson.name, CopyDataFolder(scratch));
  ASSERT_FALSE(record.pages.empty()) << "the lesson never started";

  std::string seenText;
  for (const PageSeen& page : record.pages) seenText += " " + std::to_string(page.step);
  EXPECT_EQ(CompareWithExpected(record.pages, lesson), "") << "pages seen:" << seenText;
  EXPECT_EQ(record.pages.back().step, lesson.pages.back()) << "pages seen:" << seenText;
  EXPECT_EQ(record.scrammed, lesson.scrams);

  // The tick and time of each page, for docs/lesson_timings.md.
  for (const PageSeen& page : record.pages) {
    std::printf("lesson-timing %s %d %lld %.1f\n", lesson.name, page.step, page.tick, page.seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonScript,
    ::testing::Values(LessonCase{"introduction", Steps(901, 906), {}, false},
                      LessonCase{"criticality", Steps(101, 139), {133, 135, 137}, false},
                      LessonCase{"heatup", Steps(201, 215), {209, 210, 211}, false},
                      // NEXT on 320 goes on to 322: 321 is reached only by BACK.
                      LessonCase{"turbine_startup", Join({Steps(301, 320), Steps(322, 326)}), {}, false},
                      LessonCase{"core_flow", Steps(401, 414), {}, false},
                      LessonCase{"full_power", Steps(501, 511), {}, false},
                      LessonCase{"demo_manual_scram", {603, 604}, {}, true},
                      LessonCase{"demo_high_pressure", {605, 606}, {}, true},
                      LessonCase{"demo_low_level", {607, 608}, {}, true},
                      LessonCase{"demo_irm_upscale", {609, 610}, {}, true},
                      // The recirculation runback keeps the level above the scram.
                      LessonCase{"demo_feed_pump_trip", {611, 612}, {}, false},
                      LessonCase{"demo_turbine_trip", {613, 614}, {}, true},
                      LessonCase{"demo_msiv_closure", {615, 616}, {}, true},
                      LessonCase{"demo_small_steamline_break", {619, 620}, {}, true},
                      LessonCase{"demo_stuck_open_relief_valve", {621, 622}, {}, true},
                      LessonCase{"demo_design_basis_loca", {623, 624}, {}, true}),
    CaseName());

}  // namespace
}  // namespace oxa
