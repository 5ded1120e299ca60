// The lessons and demonstrations as a trainee plays them: each script of tests/lessons starts at program
// start, opens its lesson from the tutorial menu or the accidents window, and does what the pages ask.
// Played through the headless runner, every page of the lesson must come up in order, up to its last
// page; the lessons must not scram the reactor, and the demonstrations must scram it where they mean to.
//
// The pages are watched after every tick and after every script action, and inside the turbine run-up
// and synchronisation, where no tick runs (the turbine model moves 316 to 317 and 318 to 319 there). Each
// case prints the tick and the simulated time at which each page came up ("lesson-timing" lines);
// tools/lesson_timings.py turns them into docs/lesson_timings.md.
//
// A second table holds what the pages and help topics tell the trainee to expect at a page of a lesson
// (a reading, a number on the panel, what is left alone): the text must say it, and the plant, played
// through the lesson's script, must show it there.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/headless.h"
#include "core/core_map.h"
#include "core/format.h"
#include "core/rich_text.h"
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

// Plays the lesson script `name` with its data folder `data`; `watch`, when given, sees the plant after
// every tick and script action while the lesson runs.
LessonRecord Play(const std::string& name, const std::filesystem::path& data,
                  const std::function<void(const Sim&)>& watch = {}) {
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
  options.observer = [&record, &startSeconds, &watch](const Sim& sim) {
    const PlantState& s = sim.state;
    // Only while the lesson runs: the menus before it and the exit after it show no page.
    if (s.TutorialStep == 0) return;
    if (watch) watch(sim);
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
                      // 210 passes in the tick that brings it up (the period is past 100 seconds before
                      // the water reaches 181 deg F); 209 and 211 tell what it would.
                      LessonCase{"heatup", Steps(201, 215), {210}, false},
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

// ---- What the texts say against what the plant does ----

// The visible text of a page (RTF) or help topic (HTML) of the source tree: tags removed and every run
// of blanks and line ends one blank, so that a wording can be looked up whatever the line breaks.
std::string VisibleText(const std::string& relativePath) {
  std::ifstream in(std::string(OXA_SOURCE_DIR) + "/" + relativePath, std::ios::binary);
  EXPECT_TRUE(in.good()) << relativePath << " cannot be read";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (relativePath.ends_with(".rtf")) {
    std::string html;
    const Status converted = RtfToHtml(text, html);
    EXPECT_TRUE(converted.ok) << relativePath << ": " << converted.message;
    text = html;
  }
  std::string visible;
  bool inTag = false;
  for (const char c : text) {
    if (c == '<') {
      inTag = true;
    } else if (c == '>') {
      inTag = false;
      visible += ' ';
    } else if (!inTag) {
      visible += c;
    }
  }
  std::string joined;
  for (const char c : visible) {
    if (std::isspace(static_cast<unsigned char>(c)) == 0) {
      joined += c;
    } else if (!joined.empty() && joined.back() != ' ') {
      joined += ' ';
    }
  }
  return joined;
}

// When on a page a statement is checked: as the page comes up, or as the plant stands just before the
// page gives way to the next one.
enum class When { Arrival, Departure };

struct TextClaim {
  const char* name;
  const char* script;  // tests/lessons/<script>.txt
  int page;            // the step at which the statement applies
  When when;
  const char* file;     // the page or help topic that makes it, from the source tree
  const char* wording;  // the statement, as its visible text has it
  bool (*holds)(const Sim&);
};

std::string Caption(const Sim& sim, const char* control) {
  return sim.view.Get(ControlHandle(control)).caption;
}

std::string SelectedRodName(const PlantState& s) {
  const int rod = s.SelectedRod;
  return TwoDigits(RodColumn(rod)) + "-" + TwoDigits(RodRow(rod));
}

class TextAgainstPlant : public ::testing::TestWithParam<TextClaim> {};

TEST_P(TextAgainstPlant, TheTextSaysItAndThePlantShowsItThere) {
  const TextClaim& claim = GetParam();
  EXPECT_NE(VisibleText(claim.file).find(claim.wording), std::string::npos)
      << claim.file << " does not say \"" << claim.wording << "\"";

  // The result of `holds` as the page came up, and at the last moment it stood.
  std::optional<bool> atArrival;
  std::optional<bool> atDeparture;
  ScratchDir scratch;
  Play(claim.script, CopyDataFolder(scratch), [&](const Sim& sim) {
    if (sim.state.TutorialStep != claim.page) return;
    const bool holds = claim.holds(sim);
    if (!atArrival) atArrival = holds;
    atDeparture = holds;
  });
  ASSERT_TRUE(atArrival.has_value()) << "page " << claim.page << " never came up";
  EXPECT_TRUE(claim.when == When::Arrival ? *atArrival : *atDeparture)
      << "the plant does not show \"" << claim.wording << "\" at page " << claim.page
      << (claim.when == When::Arrival ? " as it comes up" : " as it gives way");
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, TextAgainstPlant,
    ::testing::Values(
        // The heat-up: the period lengthens from about 100 seconds while the water warms its first
        // degree, so page 210 passes in the tick that brings it up and pages 209 and 211 tell it.
        TextClaim{"HeatupPeriodStartsNearOneHundredSeconds", "heatup", 209, When::Arrival, "Data/209.rtf",
                  "longer than the 100 seconds you started with",
                  [](const Sim& sim) {
                    return sim.state.ReactorPeriod > 90 && sim.state.ReactorPeriod <= 100 &&
                           sim.state.RPVTemperature <= 180.5;
                  }},
        TextClaim{
            "HeatupPeriodPassesTwoHundredSecondsBefore181F", "heatup", 209, When::Departure, "Data/209.rtf",
            "past 200 seconds within half a minute",
            [](const Sim& sim) { return sim.state.ReactorPeriod > 200 && sim.state.RPVTemperature <= 181; }},
        TextClaim{"HeatupPeriodAlreadyPastTwoHundredSecondsAt181F", "heatup", 211, When::Arrival,
                  "Data/211.rtf", "the PERIOD is already past 200 seconds",
                  [](const Sim& sim) {
                    return sim.state.ReactorPeriod > 200 && sim.state.RPVTemperature > 181 &&
                           sim.state.RPVTemperature < 182;
                  }},
        TextClaim{"HeatupPowerPeaksNearOnePointTwoPercent", "heatup", 211, When::Departure, "Data/211.rtf",
                  "power peaks near 1.2 percent",
                  [](const Sim& sim) {
                    return sim.state.ReactorPower > 1.15 && sim.state.ReactorPower < 1.25 &&
                           sim.state.ReactorPeriod > 1000;
                  }},
        // One feed pump at its limit, as the feed pump trip demonstration shows it.
        TextClaim{"OneFeedPumpAtItsLimitReadsEightPointOne", "demo_feed_pump_trip", 612, When::Departure,
                  "Data/503.rtf", "FEED FLOW reads 8.1 Mlb/hr",
                  [](const Sim& sim) {
                    return sim.state.FeedPumpsRunning == 1 && Caption(sim, "frmPanel.lblFeedFlow") == "8.1";
                  }},
        TextClaim{"FeedPumpTripLeavesEightPointOne", "demo_feed_pump_trip", 612, When::Departure,
                  "Data/612.rtf", "FEED FLOW fell to 8.1 Mlb/hr",
                  [](const Sim& sim) {
                    return sim.state.FeedPumpsRunning == 1 && Caption(sim, "frmPanel.lblFeedFlow") == "8.1";
                  }},
        // The IRM demonstration: rods out, the range switch never touched.
        TextClaim{
            "TransientsHelpIrmDemonstrationWithdrawsRods", "demo_irm_upscale", 609, When::Departure,
            "help/html/Transients.htm", "ROD OUT, three notches on 18-51 (the IRM range switch left alone)",
            [](const Sim& sim) {
              const PlantState& s = sim.state;
              return s.IRMRange == 8 && SelectedRodName(s) == "18-51" && s.RodPosition[s.SelectedRod] == 16;
            }},
        TextClaim{"IrmHelpIrmDemonstrationWithdrawsRods", "demo_irm_upscale", 609, When::Departure,
                  "help/html/IRM.htm", "three notches of rod withdrawal and the range switch left alone",
                  [](const Sim& sim) {
                    const PlantState& s = sim.state;
                    return s.IRMRange == 8 && SelectedRodName(s) == "18-51" &&
                           s.RodPosition[s.SelectedRod] == 16;
                  }}),
    CaseName());

}  // namespace
}  // namespace oxa
