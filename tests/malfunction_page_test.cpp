// The help page of the malfunction library (tools/malfunction_help): every malfunction of the table with
// its parameters, clearing, effect, indications and response, escaped as HTML, one section per category,
// inside the frame's mark line. That the checked-in page is the generated one is the CTest
// malfunction_help_page.
#include "tools/malfunction_help/malfunction_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/malfunctions.h"
#include "fixtures/case_names.h"

namespace oxa {
namespace {

// Counts the matches that do not overlap, since each search starts again just past the end of the
// last match: "aa" is found once in "aaa", and "<h3>" is found once per heading.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// ---- Escaping ----

struct EscapeCase {
  std::string name;
  std::string text;
  std::string html;
};

class Escape : public ::testing::TestWithParam<EscapeCase> {};

// HtmlEscaped writes &, <, > and the double quote as references and leaves the apostrophe as it
// is. An existing reference such as "&amp;" gets no special treatment: its ampersand is escaped
// again, giving "&amp;amp;".
TEST_P(Escape, WritesMarkupCharactersAsReferences) {
  EXPECT_EQ(HtmlEscaped(GetParam().text), GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(
    MalfunctionPage, Escape,
    ::testing::Values(EscapeCase{"Plain", "RPV LEVEL at 220", "RPV LEVEL at 220"},
                      EscapeCase{"Empty", "", ""}, EscapeCase{"Ampersand", "HPCI & RCIC", "HPCI &amp; RCIC"},
                      EscapeCase{"Comparison", "when RPVLevel < 180 or > 200",
                                 "when RPVLevel &lt; 180 or &gt; 200"},
                      EscapeCase{"Tag", "<b>", "&lt;b&gt;"},
                      EscapeCase{"Quote", "\"MSIV CLOSURE SCRAM\"", "&quot;MSIV CLOSURE SCRAM&quot;"},
                      EscapeCase{"Reference", "&amp;", "&amp;amp;"},
                      EscapeCase{"Apostrophe", "the rod's drive", "the rod's drive"}),
    testing::CaseName());

// ---- Every malfunction of the table ----

struct EntryCase {
  std::string name;
  const MalfunctionDefinition* definition;
};

// One case for each entry of the library, named by its identifier. Each case holds the entry's
// address in MalfunctionLibrary() rather than a copy.
std::vector<EntryCase> EntryCases() {
  std::vector<EntryCase> cases;
  for (const MalfunctionDefinition& d : MalfunctionLibrary()) cases.push_back({std::string(d.id), &d});
  return cases;
}

class Entry : public ::testing::TestWithParam<EntryCase> {};

// Finds the entry's row by its opening cells and requires exactly one row for the identifier. It
// then checks the parameter and clearing cells against the definition's flags, and requires each
// of the three description lines exactly once anywhere on the page.
TEST_P(Entry, ShowsItsParametersClearingAndTexts) {
  const MalfunctionDefinition& d = *GetParam().definition;
  const std::string html = MalfunctionLibraryHtml();
  const std::string id(d.id);
  // Its row: identifier, name, parameters, clearing.
  const std::string rowStart = "<tr><td>" + id + "</td><td>" + HtmlEscaped(d.name) + "</td><td>";
  const std::size_t row = html.find(rowStart);
  ASSERT_NE(row, std::string::npos) << id << " has no row";
  EXPECT_EQ(Count(html, "<tr><td>" + id + "</td>"), 1u);
  // The row's text runs from its opening cells up to the first "</tr>" after them, so a parameter
  // written into another row cannot satisfy the checks below.
  const std::string rowText = html.substr(row, html.find("</tr>", row) - row);
  // The "rod=" parameter is shown exactly when kTakesRod is set. Rate and severity are shown with
  // the meaning text the library gives, and must be absent when their bit is clear.
  EXPECT_EQ(rowText.find("<b>rod=</b>") != std::string::npos, (d.parameters & kTakesRod) != 0) << rowText;
  if ((d.parameters & kTakesRate) != 0) {
    EXPECT_NE(rowText.find("<b>rate=</b>" + HtmlEscaped(RateMeaning(d))), std::string::npos) << rowText;
  } else {
    EXPECT_EQ(rowText.find("rate="), std::string::npos) << rowText;
  }
  if ((d.parameters & kTakesSeverity) != 0) {
    EXPECT_NE(rowText.find("<b>severity=</b>" + HtmlEscaped(SeverityMeaning(d))), std::string::npos)
        << rowText;
  } else {
    EXPECT_EQ(rowText.find("severity="), std::string::npos) << rowText;
  }
  // An entry with no parameter bits at all must say "none" in its parameter cell.
  if (d.parameters == kNoParameters) {
    EXPECT_NE(rowText.find("<td>none</td>"), std::string::npos) << rowText;
  }
  // A clearable entry reads "yes"; any other reads "no, once it has acted".
  EXPECT_NE(rowText.find(d.clearable ? "<td>yes</td>" : "<td>no, once it has acted</td>"), std::string::npos)
      << rowText;
  // Its description: effect, indications and response, each once.
  EXPECT_EQ(Count(html, "<dt><b>" + id + " " + HtmlEscaped(d.name) + "</b></dt>"), 1u);
  EXPECT_EQ(Count(html, "<dd><i>What happens:</i> " + HtmlEscaped(d.effect) + "</dd>"), 1u);
  EXPECT_EQ(Count(html, "<dd><i>What to expect:</i> " + HtmlEscaped(d.indications) + "</dd>"), 1u);
  EXPECT_EQ(Count(html, "<dd><i>What to do:</i> " + HtmlEscaped(d.response) + "</dd>"), 1u);
}

INSTANTIATE_TEST_SUITE_P(MalfunctionPage, Entry, ::testing::ValuesIn(EntryCases()), testing::CaseName());

// One section per category, in the library's order, each holding its own malfunctions.
TEST(MalfunctionPage, HasOneSectionPerCategoryHoldingItsMalfunctions) {
  // Categories are counted by the changes of category from one entry to the next. Since each
  // heading must also occur once, a category split into two runs would give more counted
  // categories than headings and fail the final comparison.
  const std::string html = MalfunctionLibraryHtml();
  std::size_t categories = 0;
  std::string_view last;
  for (const MalfunctionDefinition& d : MalfunctionLibrary()) {
    const std::string heading = "<h3>" + HtmlEscaped(d.category) + "</h3>";
    EXPECT_EQ(Count(html, heading), 1u) << d.category << " is not one section";
    const std::size_t section = html.find(heading);
    const std::size_t next = html.find("<h3>", section + heading.size());
    const std::size_t row = html.find("<tr><td>" + std::string(d.id) + "</td>");
    // The row must lie between its own heading and the next "<h3>". For the last section the next
    // heading is npos, so only the first half of the check constrains it.
    EXPECT_TRUE(section < row && row < next) << d.id << " is not in the section of " << d.category;
    if (d.category != last) ++categories;
    last = d.category;
  }
  EXPECT_EQ(Count(html, "<h3>"), categories);
  // The summary sentence must use the library's size and the number of categories just counted.
  EXPECT_NE(html.find("The library holds " + std::to_string(MalfunctionLibrary().size()) +
                      " malfunctions in " + std::to_string(categories) + " groups."),
            std::string::npos);
}

// ---- The frame ----

TEST(MalfunctionPage, ReplacesTheMarkLineAndKeepsTheRestOfTheFrame) {
  // The mark stands alone on its line. The whole mark line, with its line end, is replaced by the
  // library HTML, which is why "<h2>After" follows the generated part directly.
  const std::string frame = "<h2>Before</h2>\n" + std::string(kMalfunctionsMark) + "\n<h2>After</h2>\n";
  std::string page;
  std::string error;
  ASSERT_TRUE(MalfunctionPage(frame, page, error)) << error;
  EXPECT_EQ(page, "<h2>Before</h2>\n" + MalfunctionLibraryHtml() + "<h2>After</h2>\n");
}

struct FrameCase {
  std::string name;
  std::string frame;
};

class BadFrame : public ::testing::TestWithParam<FrameCase> {};

// A refused frame makes MalfunctionPage return false with an error that names the mark, and leaves
// the output page exactly as it was given.
TEST_P(BadFrame, IsRefusedWithItsReason) {
  std::string page = "unchanged";
  std::string error;
  EXPECT_FALSE(MalfunctionPage(GetParam().frame, page, error));
  EXPECT_NE(error.find(std::string(kMalfunctionsMark)), std::string::npos) << error;
  EXPECT_EQ(page, "unchanged");
}

// The mark as a std::string, so the frame cases below can be built by concatenation.
const std::string kMark(kMalfunctionsMark);

// The refused frames: no mark, the mark twice, the mark after other text on its line, and the mark
// as the last text with no line end.
INSTANTIATE_TEST_SUITE_P(MalfunctionPage, BadFrame,
                         ::testing::Values(FrameCase{"NoMark", "<h2>The malfunctions</h2>\n"},
                                           FrameCase{"TwoMarks", kMark + "\n<p></p>\n" + kMark + "\n"},
                                           FrameCase{"MarkInsideALine", "<p>" + kMark + "\n"},
                                           FrameCase{"MarkWithoutLineEnd", "<p></p>\n" + kMark}),
                         testing::CaseName());

}  // namespace
}  // namespace oxa
