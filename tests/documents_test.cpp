// The printable documents against the model: the rod sequence sheet lists the core map's groups, rods
// and limits; the operating map's lines are where the model acts; the manual has the chapters that the
// written examination cites. The PDFs are read back as text with pdftotext (poppler-utils).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_map.h"
#include "core/initial_conditions.h"
#include "core/plant_parameters.h"
#include "fixtures/case_names.h"
#include "fixtures/sim_fixture.h"
#include "physics/feedwater.h"
#include "physics/recirc.h"
#include "plant/protection.h"
#include "tools/make_documents/document_data.h"

namespace oxa {
namespace {

namespace fs = std::filesystem;
using documents::LineKind;
using documents::MapLine;
using testing::TestSim;

const fs::path kDocumentsDir = OXA_DOCUMENTS_DIR;
const fs::path kSourceDir = OXA_SOURCE_DIR;
// The assembled HTML, the reference tables, the timelines and the help's manual pages of the build.
const fs::path kDocumentsWork = OXA_DOCUMENTS_WORK_DIR;

// The output of a shell command, or nullopt when it failed.
std::optional<std::string> Shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

// The text of a document, laid out as on the page.
std::string DocumentText(const std::string& name) {
  const fs::path path = kDocumentsDir / name;
  if (!fs::exists(path)) ADD_FAILURE() << path << " was not generated";
  const auto text = Shell("pdftotext -layout '" + path.string() + "' - 2>/dev/null");
  if (!text) ADD_FAILURE() << "pdftotext could not read " << path << " (is poppler-utils installed?)";
  // The typesetter joins "fi", "fl", "ff" into ligature glyphs, which pdftotext gives back as such.
  std::string plain = text.value_or("");
  for (const auto& [ligature, letters] :
       {std::pair{"\xEF\xAC\x80", "ff"}, std::pair{"\xEF\xAC\x81", "fi"}, std::pair{"\xEF\xAC\x82", "fl"},
        std::pair{"\xEF\xAC\x83", "ffi"}, std::pair{"\xEF\xAC\x84", "ffl"}}) {
    for (std::size_t at; (at = plain.find(ligature)) != std::string::npos;) plain.replace(at, 3, letters);
  }
  return plain;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// ---- Every document is a valid PDF ----

struct DocumentCase {
  std::string name;
  std::string file;
  int minPages;
};

class Document : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(Document, IsAValidPdfWithItsPages) {
  const auto info = Shell("pdfinfo '" + (kDocumentsDir / GetParam().file).string() + "' 2>&1");
  ASSERT_TRUE(info.has_value()) << GetParam().file << " is not a valid PDF";
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(*info, pages, std::regex(R"(Pages:\s+(\d+))"))) << *info;
  EXPECT_GE(std::stoi(pages[1].str()), GetParam().minPages);
}

INSTANTIATE_TEST_SUITE_P(Documents, Document,
                         ::testing::Values(DocumentCase{"Manual", "OXA Simulator Manual.pdf", 25},
                                           DocumentCase{"GettingStarted", "Getting Started.pdf", 1},
                                           DocumentCase{"RodSequence", "Rod Sequence.pdf", 2},
                                           DocumentCase{"Map", "Map.pdf", 1}),
                         testing::CaseName());

// ---- The rod sequence sheet against the core map tables ----

TEST(RodSequenceSheet, ListsEveryGroupsRodsAndLimitsAsTheCoreMapTables) {
  // The tables as a run sees them: rod identifiers from InitRodIDs, lists and limits from the group tables.
  TestSim t;
  InitRodIDs(t.sim);
  FillGroupTables(t.s());

  // Sheet rows: "  12     08      16      18-23   42-23 ...", continuation rows hold identifiers only.
  const std::string text = DocumentText("Rod Sequence.pdf");
  const std::regex groupRow(R"(^\s*(\d{1,2})\s+(\d\d)\s+(\d\d)\s+(\d\d-\d\d.*)$)");
  const std::regex idOnly(R"(^\s*(\d\d-\d\d\s*)+$)");
  const std::regex id(R"(\d\d-\d\d)");
  std::map<int, std::vector<std::string>> rods;
  std::map<int, std::pair<std::string, std::string>> limits;
  int current = 0;
  std::istringstream lines(text);
  const std::regex icMark(R"(\s*(IC\d\s+)+starts here\s*$)");
  for (std::string line; std::getline(lines, line);) {
    line = std::regex_replace(line, icMark, "");
    std::smatch m;
    std::string ids;
    if (std::regex_match(line, m, groupRow)) {
      current = std::stoi(m[1].str());
      limits[current] = {m[2].str(), m[3].str()};
      ids = m[4].str();
    } else if (current != 0 && std::regex_match(line, idOnly)) {
      ids = line;
    } else {
      continue;
    }
    for (auto it = std::sregex_iterator(ids.begin(), ids.end(), id); it != std::sregex_iterator(); ++it)
      rods[current].push_back(it->str());
  }

  ASSERT_EQ(rods.size(), static_cast<std::size_t>(kGroupCount)) << text;
  for (int g = 1; g <= kGroupCount; ++g) {
    std::vector<std::string> expected;
    for (int rod : ScanRodList(t.s().GroupRodList[g])) expected.push_back(t.s().RodID[rod]);
    EXPECT_EQ(rods[g], expected) << "group " << g;
    EXPECT_EQ(limits[g].first, t.s().GroupInsertLimit[g]) << "insert limit of group " << g;
    EXPECT_EQ(limits[g].second, t.s().GroupWithdrawLimit[g]) << "withdraw limit of group " << g;
  }
}

// ---- The operating map against the model ----

const MapLine* FindLine(const documents::OperatingMap& map, const std::string& label) {
  for (const MapLine& line : map.lines) {
    if (line.label == label) return &line;
  }
  return nullptr;
}

// Protection evaluated on a plant set to `flow` and `power` in RUN; true when alarm `latch` is set.
bool LatchAt(int latch, double flow, double power) {
  TestSim t;
  t.Start(6);
  t.RunTicks(1);
  t.s().CoreFlow = flow;
  t.s().ReactorPower = power;
  UpdateProtectionAndAlarms(t.sim);
  return t.s().AlarmLatch[latch] == 1;
}

struct TripLineCase {
  std::string name;
  std::string label;
  int latch;  // the alarm the line stands for
};

class MapTripLine : public ::testing::TestWithParam<TripLineCase> {};

TEST_P(MapTripLine, TheModelActsJustAboveTheLineAndNotBelow) {
  const documents::OperatingMap map = documents::PowerToFlowMap();
  const MapLine* line = FindLine(map, GetParam().label);
  ASSERT_NE(line, nullptr) << GetParam().label;
  ASSERT_GE(line->points.size(), 2u);
  // Every tenth point, where the power stays below the fixed 118 percent scram.
  for (std::size_t i = 0; i < line->points.size(); i += 10) {
    const auto& p = line->points[i];
    if (p.power > 117) continue;
    EXPECT_TRUE(LatchAt(GetParam().latch, p.flow, p.power + 0.05)) << "above the line at flow " << p.flow;
    EXPECT_FALSE(LatchAt(GetParam().latch, p.flow, p.power - 0.05)) << "below the line at flow " << p.flow;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Map, MapTripLine,
    ::testing::Values(TripLineCase{"FlowBiasedRodBlock", "APRM flow-biased rod block (RUN)", 2},
                      TripLineCase{"FlowBiasedScram", "APRM flow-biased scram (RUN)", 16}),
    testing::CaseName());

TEST(OperatingMap, FixedScramLineIsWhereTheModelScramsAtFullFlow) {
  const documents::OperatingMap map = documents::PowerToFlowMap();
  const MapLine* line = FindLine(map, "APRM fixed scram (RUN)");
  ASSERT_NE(line, nullptr);
  const double power = line->points.front().power;
  EXPECT_TRUE(LatchAt(16, 100, power));  // at 100 percent flow the flow-biased scram is at 120
  EXPECT_FALSE(LatchAt(16, 100, power - 0.05));
}

TEST(OperatingMap, MinimumFlowLineIsWhereTheDriverHoldsFlow) {
  const documents::OperatingMap map = documents::PowerToFlowMap();
  const MapLine* line = FindLine(map, "Minimum core-flow line");
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->points.front().flow, 26.0);
  ASSERT_EQ(line->points.back().power, kMinimumFlowLineEndPower);
  for (const auto& p : line->points) {
    if (p.power >= kMinimumFlowLineEndPower) continue;  // the line ends there: no hold at 20 percent
    TestSim t;
    t.s().ReactorPower = p.power;
    t.s().CoreFlow = 0;
    MinimumCoreFlowLine(t.sim);
    EXPECT_EQ(static_cast<double>(t.s().CoreFlow), std::floor(p.flow))
        << "at " << p.power << " percent power";
  }
}

TEST(OperatingMap, RodLinesAreThePlantsOwnResponseToFlow) {
  const documents::OperatingMap map = documents::PowerToFlowMap();
  struct Expected {
    const char* label;
    double startFlow, startPower;  // the IC
    double endFlow;
  };
  for (const Expected& e : {Expected{"Rod line of 100 PERCENT POWER", 100, 100, kRecircLowerMinimumFlow},
                            Expected{"Rod line of 40 PERCENT POWER", 40, 40, kRecircHighSpeedFlow},
                            Expected{"Rod line of 20 PERCENT POWER", 40, 20, kRecircHighSpeedFlow}}) {
    const MapLine* line = FindLine(map, e.label);
    ASSERT_NE(line, nullptr) << e.label;
    ASSERT_EQ(line->kind, LineKind::RodLine);
    // From the IC across the whole flow range, without a trip.
    EXPECT_NEAR(line->points.front().flow, e.startFlow, 0.5) << e.label;
    EXPECT_NEAR(line->points.front().power, e.startPower, 2.0) << e.label << ": the IC is steady";
    EXPECT_EQ(line->points.back().flow, e.endFlow) << e.label;
    // Power rises with flow along a rod line and stays below the rod block.
    for (std::size_t i = 1; i < line->points.size(); ++i) {
      const auto& [low, high] = line->points[i].flow > line->points[i - 1].flow
                                    ? std::pair(line->points[i - 1], line->points[i])
                                    : std::pair(line->points[i], line->points[i - 1]);
      EXPECT_GE(high.power, low.power - 0.5) << e.label << " at flow " << high.flow;
      EXPECT_LT(high.power, FlowBiasedRodBlockPower(high.flow)) << e.label << " at flow " << high.flow;
    }
  }
  // The help pages' figure: from 20 percent power at 40 percent flow, flow alone gives about 45 percent.
  const MapLine* low = FindLine(map, "Rod line of 20 PERCENT POWER");
  ASSERT_NE(low, nullptr);
  EXPECT_NEAR(low->points.back().power, 45, 3);
}

TEST(OperatingMap, MarksTheSixInitialConditionsAtTheirPowerAndFlow) {
  const documents::OperatingMap map = documents::PowerToFlowMap();
  ASSERT_EQ(map.initialConditions.size(), 6u);
  for (int ic = 1; ic <= 6; ++ic) {
    // The IC as a run starts it.
    TestSim t;
    t.Start(ic);
    const auto& marker = map.initialConditions[static_cast<std::size_t>(ic - 1)];
    EXPECT_EQ(marker.name, t.s().ICName) << "IC " << ic;
    EXPECT_EQ(marker.point.power, static_cast<double>(t.s().ReactorPower)) << "IC " << ic;
    EXPECT_EQ(marker.point.flow, static_cast<double>(t.s().CoreFlow)) << "IC " << ic;
  }
}

TEST(OperatingMap, RegionIsWhereRecirculationFlowControlWorksBothWays) {
  const documents::OperatingMap map = documents::PowerToFlowMap();
  ASSERT_FALSE(map.operatingRegion.empty());
  double lowestPower = map.operatingRegion.front().power;
  for (const auto& p : map.operatingRegion) lowestPower = std::min(lowestPower, p.power);
  // RAISE works at the region's lowest power and is refused just below it.
  for (const auto& [power, raises] : {std::pair{lowestPower, true}, std::pair{lowestPower - 0.1, false}}) {
    TestSim t;
    t.Start(5);
    t.RunTicks(1);
    t.s().ReactorPower = power;
    t.s().RecircLoadFollow = 0;  // only the button moves the flow,
    t.s().CoreFlow = 60;         // well right of the minimum core-flow line
    const double flow = t.s().CoreFlow;
    t.Click("frmPanel.cmdRecircSpeedInc");  // the tick that is due runs after the click
    EXPECT_EQ(static_cast<double>(t.s().CoreFlow) == flow + 1, raises)
        << "RAISE at " << power << " percent power";
  }
}

// The printable area of the map's page (letter, landscape, 15 mm margins), in points.
constexpr double kMapMargin = 15 / 25.4 * 72;
constexpr double kMapWidth = 11 * 72 - 2 * kMapMargin;
constexpr double kMapHeight = 8.5 * 72 - 2 * kMapMargin;

// Words of a PDF page with their boxes, in points from the page's top left (pdftotext -bbox).
struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
std::vector<PdfWord> PdfWords(const std::string& name) {
  const auto html = Shell("pdftotext -bbox '" + (kDocumentsDir / name).string() + "' - 2>/dev/null");
  if (!html) ADD_FAILURE() << "pdftotext could not read " << name;
  std::vector<PdfWord> words;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  const std::string text = html.value_or("");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
    words.push_back({(*it)[5].str(), std::stod((*it)[1].str()), std::stod((*it)[2].str()),
                     std::stod((*it)[3].str()), std::stod((*it)[4].str())});
  }
  return words;
}

TEST(OperatingMap, InitialConditionMarksStandApartAndNoLineCrossesTheirLabels) {
  const documents::OperatingMap map = documents::PowerToFlowMap();
  const documents::MapLayout layout = documents::LayOutMap(map, kMapWidth, kMapHeight);
  ASSERT_EQ(layout.marks.size(), 6u);

  for (const auto& mark : layout.marks) {
    const documents::MapFrame& frame = mark.inDetail ? layout.detail : layout.plot;
    // The circle stands clear of every other circle of its frame, and its label of every circle.
    for (const auto& other : layout.marks) {
      if (other.inDetail != mark.inDetail) continue;
      if (other.ic != mark.ic) {
        EXPECT_GT(std::hypot(other.centre.x - mark.centre.x, other.centre.y - mark.centre.y),
                  mark.radius + other.radius)
            << "the marks of IC " << mark.ic << " and IC " << other.ic << " overlap";
        const auto& a = mark.label;
        const auto& b = other.label;
        EXPECT_FALSE(a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom())
            << "the labels of IC " << mark.ic << " and IC " << other.ic << " overlap";
      }
      const bool apart = other.centre.x + other.radius < mark.label.left ||
                         other.centre.x - other.radius > mark.label.right() ||
                         other.centre.y + other.radius < mark.label.top ||
                         other.centre.y - other.radius > mark.label.bottom();
      EXPECT_TRUE(apart) << "the label of IC " << mark.ic << " touches the mark of IC " << other.ic;
    }
    // No line of the frame passes through the label, where the frame shows lines.
    const documents::PageBox shown{
        std::max(mark.label.left, frame.box.left), std::max(mark.label.top, frame.box.top),
        std::min(mark.label.right(), frame.box.right()) - std::max(mark.label.left, frame.box.left),
        std::min(mark.label.bottom(), frame.box.bottom()) - std::max(mark.label.top, frame.box.top)};
    ASSERT_GT(shown.width, 0) << "the label of IC " << mark.ic << " is outside its frame";
    const auto lines = documents::FramePolylines(map, frame);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_FALSE(documents::PolylineCrossesBox(lines[i], shown))
          << map.lines[i].label << " crosses the label of IC " << mark.ic;
    }
  }

  // The labels as printed: "IC n" lies inside the box the layout kept free for it. Words right of the
  // plot are the legend's.
  const std::vector<PdfWord> words = PdfWords("Map.pdf");
  std::set<int> found;
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    const PdfWord& ic = words[i];
    const PdfWord& number = words[i + 1];
    if (ic.text != "IC" || number.text.size() != 1 || ic.xMin - kMapMargin > layout.plot.box.right())
      continue;
    const int n = number.text[0] - '0';
    ASSERT_TRUE(n >= 1 && n <= 6) << number.text;
    found.insert(n);
    const auto& box = layout.marks[static_cast<std::size_t>(n - 1)].label;
    constexpr double kTolerance = 0.5;  // points: rounding of the PDF's coordinates
    EXPECT_GE(ic.xMin - kMapMargin, box.left - kTolerance) << "IC " << n;
    EXPECT_LE(number.xMax - kMapMargin, box.right() + kTolerance) << "IC " << n;
    EXPECT_GE(std::min(ic.yMin, number.yMin) - kMapMargin, box.top - kTolerance) << "IC " << n;
    EXPECT_LE(std::max(ic.yMax, number.yMax) - kMapMargin, box.bottom() + kTolerance) << "IC " << n;
  }
  EXPECT_EQ(found, (std::set<int>{1, 2, 3, 4, 5, 6})) << "not every IC is labelled on the map";
}

TEST(OperatingMap, NotesSayWhenTheRecirculationPumpsTrip) {
  const std::string text =
      std::regex_replace(DocumentText("Map.pdf"), std::regex(R"(\s+)"), std::string(" "));
  EXPECT_EQ(text.find("never trip"), std::string::npos);
  // Where the protection trips them (protection_test checks the trip itself).
  EXPECT_NE(text.find("below 91 inches at pressure (RECIRC PUMP TRIP"), std::string::npos);
}

// ---- The manual's chapters against the examination's references ----

const std::vector<std::string> kChapterTitles = {
    "Reactor theory for the operator",
    "The plant and its systems",
    "The control panel",
    "Operating procedures",
    "Transients and accidents",
    "The training programme",
    "Certification",
    "Instructor's tools",
    "Reference tables",
};

TEST(Manual, HasTheEightChaptersInOrderWithTheirTitles) {
  // A long heading wraps: one blank for every run of blanks and line ends.
  const std::string text =
      std::regex_replace(DocumentText("OXA Simulator Manual.pdf"), std::regex(R"(\s+)"), std::string(" "));
  std::size_t previous = 0;
  for (std::size_t n = 1; n <= kChapterTitles.size(); ++n) {
    const std::string heading = "Chapter " + std::to_string(n) + ": " + kChapterTitles[n - 1];
    // The contents list each heading once, the chapter itself a second time.
    const std::size_t inContents = text.find(heading);
    ASSERT_NE(inContents, std::string::npos) << heading << " is not in the manual";
    const std::size_t chapter = text.find(heading, inContents + heading.size());
    ASSERT_NE(chapter, std::string::npos) << heading << " has no chapter after the contents";
    EXPECT_GT(chapter, previous) << heading << " is out of order";
    previous = chapter;
  }
}

TEST(Manual, EveryChapterTheExaminationCitesExists) {
  const std::string questions = ReadFile(kSourceDir / "content/exam/questions.txt");
  const std::regex reference(R"(\(See Chapter (\d+)\))");
  int references = 0;
  for (auto it = std::sregex_iterator(questions.begin(), questions.end(), reference);
       it != std::sregex_iterator(); ++it) {
    ++references;
    const int n = std::stoi((*it)[1].str());
    EXPECT_TRUE(n >= 1 && n <= static_cast<int>(kChapterTitles.size())) << "Chapter " << n << " is cited";
  }
  EXPECT_GT(references, 0) << "no chapter reference found in the questions";
}

TEST(Manual, ChapterListOfTheExaminationNotesAgrees) {
  const std::string notes = ReadFile(kSourceDir / "docs/manual_chapters.md");
  const std::regex heading(R"(## Chapter (\d+): ([^\n]+))");
  std::vector<std::string> titles;
  for (auto it = std::sregex_iterator(notes.begin(), notes.end(), heading); it != std::sregex_iterator();
       ++it) {
    EXPECT_EQ(std::stoi((*it)[1].str()), static_cast<int>(titles.size()) + 1);
    titles.push_back((*it)[2].str());
  }
  EXPECT_EQ(titles, kChapterTitles);
}

// ---- What the manual says against what the plant does ----

struct ManualStatement {
  std::string name;
  std::string wording;  // the manual says this
  std::string wrong;    // and never this, which the plant contradicts
};

class ManualSays : public ::testing::TestWithParam<ManualStatement> {};

TEST_P(ManualSays, WhatThePlantDoes) {
  const std::string text =
      std::regex_replace(DocumentText("OXA Simulator Manual.pdf"), std::regex(R"(\s+)"), std::string(" "));
  EXPECT_NE(text.find(GetParam().wording), std::string::npos)
      << "the manual does not say: " << GetParam().wording;
  EXPECT_EQ(text.find(GetParam().wrong), std::string::npos) << "the manual says: " << GetParam().wrong;
}

INSTANTIATE_TEST_SUITE_P(
    Manual, ManualSays,
    ::testing::Values(
        // TurbineTripScramsOnTheValveSignalToHalfPowerAndOnHighPressureAbove below.
        ManualStatement{
            "TurbineTripScram",
            "From about half power the pressure rises so fast that the REACTOR HIGH PRESSURE SCRAM "
            "comes first",
            "Above 30 percent power the turbine trip is followed by a scram (turbine control valve "
            "fast closure)"},
        // The synchronisation checks the angle one step after CLOSE (turbine_test).
        ManualStatement{"BreakerClosure", "when CLOSE is pressed while GEN SYNCH reads 340, 350 or 360",
                        "with GEN SYNCH at 350, 360 or 10 degrees. Any other"},
        // ThirteenPercentPowerGives149MWe below.
        ManualStatement{"LoadForTheTurbineObjective", "13.0 percent gives 149 MWe",
                        "150 MWe needs about 13 percent power"}),
    testing::CaseName());

// Opening the generator breaker at power: whether the alarm list shows the turbine control valve fast
// closure scram and the high pressure scram.
std::pair<bool, bool> TurbineTripScrams(int ic, int flowSteps) {
  TestSim t;
  t.Start(ic);
  t.RunTicks(1);
  for (int step = 0; step < flowSteps; ++step) {
    t.Click("frmPanel.cmdRecircSpeedInc");
    t.RunTicks(1);
  }
  t.RunTicks(190);  // the power settles on the new flow
  t.Click("frmPanel.cmdBreakerOpen");
  t.RunTicks(5);
  const auto shows = [&t](const std::string& line) {
    for (const std::string& item : t.view("frmPanel.lstAlarmDisplay").items) {
      if (item.rfind(line, 0) == 0) return true;
    }
    return false;
  };
  return {shows("TURBINE CONTROL VALVE FAST CLOSURE SCRAM"), shows("REACTOR HIGH PRESSURE SCRAM")};
}

TEST(Manual, TurbineTripScramsOnTheValveSignalToHalfPowerAndOnHighPressureAbove) {
  // 40 percent power: the turbine control valve fast closure scram.
  EXPECT_EQ(TurbineTripScrams(5, 0), std::pair(true, false));
  // About 47 percent (40 PERCENT POWER with 50 percent flow): still the valve signal.
  EXPECT_EQ(TurbineTripScrams(5, 10), std::pair(true, false));
  // About 53 percent (60 percent flow): the high pressure scram first.
  EXPECT_EQ(TurbineTripScrams(5, 20), std::pair(false, true));
  // Full power: the high pressure scram, as the turbine trip demonstration shows.
  EXPECT_EQ(TurbineTripScrams(6, 0), std::pair(false, true));
}

TEST(Manual, ThirteenPercentPowerGives149MWe) {
  TestSim t;
  t.Start(4);
  t.RunTicks(1);
  t.s().LoadSet = 20;
  // On line at 13.0 percent power, with the regulated pressure that power gives.
  t.s().ReactorPower = 13.0;
  t.s().RPVPressure = 920 + 0.85 * 13.0;
  UpdateSteamDemand(t.sim);
  EXPECT_EQ(static_cast<int>(t.s().GeneratorLoad), 149);
}

// ---- The typeset documents: pages, contents, bookmarks ----

// The pages of a document's text (pdftotext separates them with form feeds).
std::vector<std::string> Pages(const std::string& name) {
  std::vector<std::string> pages;
  std::string text = DocumentText(name);
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\f', start);
    pages.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

std::string OneLine(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

// A document's text in reading order (without -layout), on one line: a table cell that wraps reads whole.
std::string ReadingText(const std::string& name) {
  const auto text = Shell("pdftotext '" + (kDocumentsDir / name).string() + "' - 2>/dev/null");
  if (!text) ADD_FAILURE() << "pdftotext could not read " << name;
  return OneLine(text.value_or(""));
}

struct PageNumberCase {
  std::string name;
  std::string file;
};

class PageNumbers : public ::testing::TestWithParam<PageNumberCase> {};

TEST_P(PageNumbers, EveryPageSaysPageXOfY) {
  const std::vector<std::string> pages = Pages(GetParam().file);
  ASSERT_GE(pages.size(), 2u);
  // The manual's title page carries no number.
  for (std::size_t n = GetParam().name == "Manual" ? 2 : 1; n <= pages.size(); ++n) {
    const std::string expected = "Page " + std::to_string(n) + " of " + std::to_string(pages.size());
    EXPECT_NE(OneLine(pages[n - 1]).find(expected), std::string::npos) << GetParam().file << ": " << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, PageNumbers,
                         ::testing::Values(PageNumberCase{"Manual", "OXA Simulator Manual.pdf"},
                                           PageNumberCase{"RodSequence", "Rod Sequence.pdf"}),
                         testing::CaseName());

TEST(Manual, ContentsGiveThePageWhereEachChapterStarts) {
  const std::vector<std::string> pages = Pages("OXA Simulator Manual.pdf");
  ASSERT_GT(pages.size(), 10u);
  const std::string all = OneLine(DocumentText("OXA Simulator Manual.pdf"));
  for (std::size_t n = 1; n <= kChapterTitles.size(); ++n) {
    const std::string heading = "Chapter " + std::to_string(n) + ": " + kChapterTitles[n - 1];
    // In the contents: the heading, its leader dots and a page number.
    std::smatch entry;
    const std::regex withPage(std::regex_replace(heading, std::regex(R"([()'.])"), "\\$&") +
                              R"([ .]*?(\d+) )");
    ASSERT_TRUE(std::regex_search(all, entry, withPage)) << heading << " has no page number in the contents";
    const int listed = std::stoi(entry[1].str());
    // The page that starts with that chapter's heading (the contents list it too, so look past them).
    int found = 0;
    for (std::size_t p = 3; p < pages.size() && found == 0; ++p) {
      const std::string page = OneLine(pages[p]);
      if (page.find(heading) != std::string::npos && page.find("Contents") == std::string::npos)
        found = static_cast<int>(p) + 1;
    }
    EXPECT_EQ(listed, found) << heading;
  }
}

TEST(Manual, HasABookmarkForEveryChapter) {
  const auto xml = Shell("pdftohtml -xml -stdout -i '" +
                         (kDocumentsDir / "OXA Simulator Manual.pdf").string() + "' 2>/dev/null");
  ASSERT_TRUE(xml.has_value()) << "pdftohtml could not read the manual (is poppler-utils installed?)";
  ASSERT_NE(xml->find("<outline>"), std::string::npos) << "the manual has no bookmarks";
  for (std::size_t n = 1; n <= kChapterTitles.size(); ++n) {
    std::string title = "Chapter " + std::to_string(n) + ": " + kChapterTitles[n - 1];
    EXPECT_NE(xml->find(title), std::string::npos) << "no bookmark for " << title;
  }
  for (const char* appendix : {">Glossary<", ">Index<", ">Contents<"})
    EXPECT_NE(xml->find(appendix), std::string::npos) << "no bookmark for " << appendix;
}

TEST(Manual, ShowsThePanelAsTheProgramDrawsIt) {
  const std::string html = ReadFile(kDocumentsWork / "manual.html");
  EXPECT_NE(html.find("src=\"figures/panel.png\""), std::string::npos);
  EXPECT_TRUE(fs::exists(kDocumentsWork / "figures/panel.png"));
  const auto images =
      Shell("pdfimages -list '" + (kDocumentsDir / "OXA Simulator Manual.pdf").string() + "'");
  ASSERT_TRUE(images.has_value());
  EXPECT_NE(images->find("image"), std::string::npos) << "the manual holds no picture";
}

TEST(GettingStarted, IsOnePageWithTheProgramPicturedAndWhatToKeep) {
  EXPECT_EQ(Pages("Getting Started.pdf").size(), 1u);
  const std::string text = OneLine(DocumentText("Getting Started.pdf"));
  EXPECT_NE(text.find("What to print and keep beside you"), std::string::npos);
  const auto images = Shell("pdfimages -list '" + (kDocumentsDir / "Getting Started.pdf").string() + "'");
  ASSERT_TRUE(images.has_value());
  // The main menu, the panel and a lesson page (each may come with a soft mask).
  std::istringstream lines(*images);
  int pictures = 0;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, std::regex(R"(^\s*\d+\s+\d+\s+image\b)"))) ++pictures;
  EXPECT_EQ(pictures, 3) << *images;
}

// ---- The rod sequence sheet: sign-off, rods of no group, where each IC starts ----

TEST(RodSequenceSheet, HasSignOffColumns) {
  const std::string text = ReadingText("Rod Sequence.pdf");
  for (const char* column : {"DATE / TIME", "OPERATOR", "VERIFIER"})
    EXPECT_NE(text.find(column), std::string::npos) << column;
}

TEST(RodSequenceSheet, NamesTheFortyRodsOfNoGroup) {
  TestSim t;
  InitRodIDs(t.sim);
  FillGroupTables(t.s());
  std::set<int> grouped;
  for (int g = 1; g <= kGroupCount; ++g)
    for (int rod : ScanRodList(t.s().GroupRodList[g])) grouped.insert(rod);
  std::set<std::string> none;
  for (int rod = 1; rod <= kRodCount; ++rod)
    if (!grouped.count(rod)) none.insert(t.s().RodID[rod]);
  ASSERT_EQ(none.size(), 40u);

  const std::string text = OneLine(DocumentText("Rod Sequence.pdf"));
  const std::size_t start = text.find("rods of no group");
  ASSERT_NE(start, std::string::npos);
  const std::string paragraph = text.substr(start, text.find('.', start) - start);
  std::set<std::string> named;
  const std::regex id(R"(\d\d-\d\d)");
  for (auto it = std::sregex_iterator(paragraph.begin(), paragraph.end(), id); it != std::sregex_iterator();
       ++it)
    named.insert(it->str());
  EXPECT_EQ(named, none);
}

TEST(RodSequenceSheet, MarksTheGroupWhereEachInitialConditionStarts) {
  const std::string text = DocumentText("Rod Sequence.pdf");
  const std::regex groupRow(R"(^\s*(\d{1,2})\s+(\d\d)\s+(\d\d)\s+\d\d-\d\d)");
  const std::regex mark(R"(IC(\d))");
  std::map<int, int> marked;  // IC -> group
  int current = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, groupRow)) current = std::stoi(m[1].str());
    if (current == 0 || line.find("starts here") == std::string::npos) continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), mark); it != std::sregex_iterator(); ++it)
      marked[std::stoi((*it)[1].str())] = current;
  }
  for (int ic = 1; ic <= 6; ++ic) {
    TestSim t;
    t.Start(ic);
    EXPECT_EQ(marked[ic], t.s().RodGroup) << "IC " << ic;
  }
}

// ---- The reference tables against the model ----

// The rows of a generated table: each <tr> with its data-* attributes.
std::vector<std::map<std::string, std::string>> TableRows(const fs::path& file) {
  const std::string html = ReadFile(file);
  std::vector<std::map<std::string, std::string>> rows;
  const std::regex row(R"(<tr ([^>]*data-[^>]*)>(.*?)</tr>)");
  const std::regex attribute(R"re(data-([a-z]+)="([^"]*)")re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it) {
    std::map<std::string, std::string> fields;
    const std::string attributes = (*it)[1].str();
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         a != std::sregex_iterator(); ++a)
      fields[(*a)[1].str()] = (*a)[2].str();
    fields["html"] = (*it)[2].str();
    rows.push_back(fields);
  }
  return rows;
}

double PrintedNumber(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  return std::stod(text);
}

TEST(ReferenceTables, EverySetPointIsTheModelsOwn) {
  const auto& p = kPlant.protection;
  const std::map<int, double> expected = {{15, p.startupAPRMScramPower},
                                          {1, p.startupAPRMRodBlockPower},
                                          {16, FlowBiasedScramPower(60)},
                                          {2, FlowBiasedRodBlockPower(60)},
                                          {3, p.aprmDownscalePower},
                                          {12, p.irmTripLevelOddRange},
                                          {4, p.irmAlarmLevelOddRange},
                                          {6, p.irmDownscaleReading},
                                          {7, p.srmUpscaleCountRate},
                                          {8, p.srmDownscaleCountRate},
                                          {9, p.srmNotFullInCountRate},
                                          {19, p.highPressureScram},
                                          {40, p.highPressureAlarm},
                                          {24, p.reliefValveOpenPressure},
                                          {13, p.lowSteamLinePressure},
                                          {20, p.turbineValveClosurePower},
                                          {32, p.highWaterLevel},
                                          {33, p.highHighWaterLevel},
                                          {26, p.lowWaterLevel},
                                          {17, p.lowLevelScram},
                                          {36, p.lowLevelHighPressureInjection},
                                          {35, p.lowLowWaterLevel},
                                          {41, kPlant.recirc.highSpeedFlow}};
  std::set<int> seen;
  const std::string manual = ReadingText("OXA Simulator Manual.pdf");
  for (const auto& row : TableRows(kDocumentsWork / "generated/trips.html")) {
    const int alarm = std::stoi(row.at("alarm"));
    seen.insert(alarm);
    // The alarm's first line is printed in the manual.
    const std::string html = row.at("html");
    const std::string firstLine = html.substr(4, html.find_first_of("<", 4) - 4);
    EXPECT_NE(manual.find(firstLine), std::string::npos) << "alarm " << alarm << ": " << firstLine;
    const auto value = expected.find(alarm);
    if (value == expected.end()) continue;  // a signal, not a number
    EXPECT_DOUBLE_EQ(PrintedNumber(row.at("setpoint")), value->second) << "alarm " << alarm;
  }
  for (const auto& [alarm, value] : expected)
    EXPECT_TRUE(seen.count(alarm)) << "alarm " << alarm << " missing";
  // The relief valves' lift pressure, which the chapter states beside the table.
  EXPECT_NE(manual.find("relieve pressure above " +
                        std::to_string(static_cast<int>(kPlant.vessel.reliefValveLiftPressure)) + " psig"),
            std::string::npos);
}

TEST(ReferenceTables, InitialConditionsAreAsARunHasThemAfterOneSecond) {
  const auto rows = TableRows(kDocumentsWork / "generated/initial-conditions.html");
  ASSERT_EQ(rows.size(), 6u);
  for (const auto& row : rows) {
    const int ic = std::stoi(row.at("ic"));
    TestSim t;
    t.Start(ic);
    t.RunTicks(1);
    const std::regex cell(R"(<td data-(power|flow|group)>([^<]*)</td>)");
    const std::string html = row.at("html");
    std::map<std::string, std::string> cells;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), cell); it != std::sregex_iterator(); ++it)
      cells[(*it)[1].str()] = (*it)[2].str();
    const double power = t.s().ReactorPower;
    EXPECT_NEAR(PrintedNumber(cells["power"]), power, std::fabs(power) * 1e-3) << "IC " << ic;  // 4 digits
    EXPECT_EQ(PrintedNumber(cells["flow"]), static_cast<double>(t.s().CoreFlow)) << "IC " << ic;
    EXPECT_EQ(std::stoi(cells["group"]), t.s().RodGroup) << "IC " << ic;
  }
}

TEST(Manual, ShowsTheTimelineOfEveryDemonstration) {
  const std::string html = ReadFile(kDocumentsWork / "manual.html");
  for (const char* name :
       {"manual_scram", "high_pressure_scram", "low_level_scram", "irm_upscale_scram", "feed_pump_trip",
        "turbine_trip", "msiv_closure", "small_steam_line_break", "stuck_open_relief_valve", "large_break"}) {
    const std::size_t at = html.find("data-timeline=\"" + std::string(name) + "\"");
    ASSERT_NE(at, std::string::npos) << name;
    const std::string table = html.substr(at, html.find("</table>", at) - at);
    EXPECT_NE(table.find("<tr><td>"), std::string::npos) << name << ": the timeline is empty";
  }
  // The scram of the manual scram demonstration comes at once.
  EXPECT_NE(html.find("<tr><td>0 s</td><td>REACTOR MANUAL SCRAM</td></tr>"), std::string::npos);
}

TEST(Manual, LeavesAMarkedPlaceForTheMalfunctionTable) {
  const std::string chapter = ReadFile(kSourceDir / "docs/manual/08-instructors-tools.html");
  EXPECT_NE(chapter.find("<!-- include-optional: malfunctions.html -->"), std::string::npos);
}

TEST(HelpManualPages, OneForEveryChapterFromTheSameSources) {
  for (std::size_t n = 1; n <= kChapterTitles.size(); ++n) {
    const fs::path page = kDocumentsWork / "help" / ("Manual Chapter " + std::to_string(n) + ".htm");
    ASSERT_TRUE(fs::exists(page)) << page;
    EXPECT_NE(ReadFile(page).find(kChapterTitles[n - 1]), std::string::npos) << page;
  }
}

// What print.css adds on paper is written out in the help: a label before each hold point, caution and
// note on OXA (the help browser draws no generated content), and rules around every table.
TEST(HelpManualPages, SpellOutTheLabelsAndRuleTheTables) {
  const auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  int labels = 0;
  for (int n = 1; n <= 9; ++n) {
    const std::string source = [&] {
      for (const auto& entry : fs::directory_iterator(kSourceDir / "docs/manual")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("0" + std::to_string(n) + "-")) return ReadFile(entry.path());
      }
      return std::string();
    }();
    const std::string page =
        ReadFile(kDocumentsWork / "help" / ("Manual Chapter " + std::to_string(n) + ".htm"));
    for (const auto& [kind, label] :
         {std::pair{"hold", "HOLD POINT"}, std::pair{"caution", "CAUTION"}, std::pair{"differs", "IN OXA"}}) {
      const int marked = count(source, std::string("<p class=\"") + kind + "\">");
      EXPECT_EQ(count(page, std::string("<p class=\"") + kind + "\"><b><font color=\"#"), marked)
          << "chapter " << n << ", " << kind;
      EXPECT_GE(count(page, label), marked) << "chapter " << n;
      labels += marked;
    }
    EXPECT_EQ(count(page, "<table"), count(page, R"(<table class="data" border="1")")) << "chapter " << n;
  }
  EXPECT_GE(labels, 8);
}

// Every help topic a chapter names is a page of the help, one the program itself can open.
TEST(HelpManualPages, EveryHelpTopicTheManualNamesExists) {
  std::set<std::string> topics;
  std::istringstream list(ReadFile(kSourceDir / "help/tools/topics.txt"));
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line[0] != '#') topics.insert(line);
  }
  ASSERT_GT(topics.size(), 50u);
  const std::regex link(R"re(href="help:([^"]*)")re");
  int named = 0;
  for (const auto& entry : fs::directory_iterator(kSourceDir / "docs/manual")) {
    if (entry.path().extension() != ".html") continue;
    const std::string text = ReadFile(entry.path());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string topic = (*it)[1];
      EXPECT_TRUE(topics.count(topic)) << entry.path().filename() << " names the help topic " << topic;
      EXPECT_TRUE(fs::exists(kSourceDir / "help/html" / topic)) << topic;
      ++named;
    }
  }
  EXPECT_GE(named, 30);
  // In the help, the name is a link to the topic's page.
  EXPECT_NE(
      ReadFile(kDocumentsWork / "help" / "Manual Chapter 3.htm").find(R"(<a href="Label SRM.htm">SRM</a>)"),
      std::string::npos);
}

TEST(OperatingMap, HasATitleBlockAndMarksTheHighestRodLine) {
  const std::string text = ReadingText("Map.pdf");
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(REVISION \d+\.\d+\.\d+)"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"(DATE \d{4}-\d\d-\d\d)"))) << text;
  EXPECT_NE(text.find("Rod line of 100 PERCENT POWER: HIGHEST ROD LINE"), std::string::npos);
}

}  // namespace
}  // namespace oxa
