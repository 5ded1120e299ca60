// The help page of the malfunction library: the library table (core/malfunctions.h) written as HTML, per
// category, into the hand-written frame of the page (help/tools/malfunctions_frame.htm), which holds the
// page's head, its other sections and the mark kMalfunctionsMark where the table goes.
#pragma once

#include <string>
#include <string_view>

namespace oxa {

// The line of the frame that the library replaces.
inline constexpr std::string_view kMalfunctionsMark = "<!-- MALFUNCTIONS -->";

// `text` with the characters that HTML reads as markup written as references (&amp; &lt; &gt; &quot;).
std::string HtmlEscaped(std::string_view text);

// The library as HTML: per category a heading, a table of identifier, name, parameters and clearing,
// then each malfunction's effect, the alarms and indications to expect and the operator's response.
std::string MalfunctionLibraryHtml();

// The whole page: `frame` with its one mark line replaced by the library. False, with the reason in
// `error`, when the frame holds the mark not exactly once as a line of its own.
bool MalfunctionPage(std::string_view frame, std::string& page, std::string& error);

}  // namespace oxa
