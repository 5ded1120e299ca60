/*
 * Builds the malfunction help page by splicing generated HTML into a hand-written frame.
 * MalfunctionPage finds the single marker line in the frame and puts MalfunctionLibraryHtml in its
 * place. That function walks MalfunctionLibrary in order and groups consecutive entries of one
 * category into sections, and AppendCategory writes each section as a summary table followed by a
 * list of effect, indications and response.
 */
#include "tools/malfunction_help/malfunction_page.h"

#include <cstddef>
#include <vector>

#include "core/malfunctions.h"
#include "core/rich_text.h"

namespace oxa {

namespace {

std::string Escaped(std::string_view text) {
  return HtmlEscaped(text);
}

// The parameters a malfunction reads, one a line, as the words write them.
std::string ParametersHtml(const MalfunctionDefinition& d) {
  // Lines always come in the order rod, rate, severity and are joined with <br> between them; for
  // example, the flags kTakesRod and kTakesSeverity give two lines and one break.
  std::vector<std::string> lines;
  if ((d.parameters & kTakesRod) != 0)
    lines.push_back("<b>rod=</b>the rod's identifier, for example 18-51 (required)");
  if ((d.parameters & kTakesRate) != 0) lines.push_back("<b>rate=</b>" + Escaped(RateMeaning(d)));
  if ((d.parameters & kTakesSeverity) != 0) lines.push_back("<b>severity=</b>" + Escaped(SeverityMeaning(d)));
  // A definition with no parameter flags set shows "none" rather than an empty cell.
  if (lines.empty()) return "none";
  std::string html;
  for (std::size_t i = 0; i < lines.size(); ++i) html += (i == 0 ? "" : "<br>") + lines[i];
  return html;
}

std::string ClearingHtml(const MalfunctionDefinition& d) {
  return d.clearable ? "yes" : "no, once it has acted";
}

void AppendCategory(std::string& html, std::string_view category,
                    const std::vector<const MalfunctionDefinition*>& members) {
  html += "<h3>" + Escaped(category) + "</h3>\n";
  html += "<table class=\"data\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
  html += "<tr><th>Id</th><th>Malfunction</th><th>Parameters</th><th>Can be cleared</th></tr>\n";
  for (const MalfunctionDefinition* d : members) {
    html += "<tr><td>" + Escaped(d->id) + "</td><td>" + Escaped(d->name) + "</td><td>" + ParametersHtml(*d) +
            "</td><td>" + ClearingHtml(*d) + "</td></tr>\n";
  }
  // A second pass over the same members keeps the detail list in the table's order.
  html += "</table>\n<dl>\n";
  for (const MalfunctionDefinition* d : members) {
    html += "<dt><b>" + Escaped(d->id) + " " + Escaped(d->name) + "</b></dt>\n";
    html += "<dd><i>What happens:</i> " + Escaped(d->effect) + "</dd>\n";
    html += "<dd><i>What to expect:</i> " + Escaped(d->indications) + "</dd>\n";
    html += "<dd><i>What to do:</i> " + Escaped(d->response) + "</dd>\n";
  }
  html += "</dl>\n";
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  return EscapeHtml(text);
}

std::string MalfunctionLibraryHtml() {
  // The library is in category order: each run of one category is one section.
  std::string html;
  std::vector<const MalfunctionDefinition*> members;
  std::string_view category;
  std::size_t categories = 0;
  for (const MalfunctionDefinition& d : MalfunctionLibrary()) {
    // A category that comes back after a different one starts a new section and is counted again;
    // for example, categories A, A, B, A give three sections and "3 groups".
    if (!members.empty() && d.category != category) {
      AppendCategory(html, category, members);
      members.clear();
    }
    if (members.empty()) {
      category = d.category;
      ++categories;
    }
    members.push_back(&d);
  }
  // Writes the last run, which the loop never closes; an empty library gives no sections and "0
  // groups".
  if (!members.empty()) AppendCategory(html, category, members);
  return "<p>The library holds " + std::to_string(MalfunctionLibrary().size()) + " malfunctions in " +
         std::to_string(categories) + " groups.</p>\n" + html;
}

bool MalfunctionPage(std::string_view frame, std::string& page, std::string& error) {
  const std::string mark = std::string(kMalfunctionsMark) + "\n";
  std::size_t at = std::string_view::npos;
  std::size_t found = 0;
  for (std::size_t pos = frame.find(mark); pos != std::string_view::npos; pos = frame.find(mark, pos + 1)) {
    // Only a mark at the start of a line counts, and the mark includes its newline, so a mark on a
    // final line with no newline is not found.
    if (pos == 0 || frame[pos - 1] == '\n') {
      at = pos;
      ++found;
    }
  }
  if (found != 1) {
    error = "the frame must hold the line " + std::string(kMalfunctionsMark) + " once, found " +
            std::to_string(found);
    return false;
  }
  // The mark line and its newline are dropped; the frame text before and after it is kept
  // unchanged.
  page = std::string(frame.substr(0, at)) + MalfunctionLibraryHtml() +
         std::string(frame.substr(at + mark.size()));
  return true;
}

}  // namespace oxa
