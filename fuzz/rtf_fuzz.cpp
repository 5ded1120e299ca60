// Fuzz target: a rich-text page as it comes from disk, through the RTF reader. Every input must give
// either a page or an error with a message, never a crash, a read outside the input or unbounded
// output. A page is valid UTF-8 within MaxRichTextHtmlBytes and is made of the reader's own markup and
// escaped text: every '<' opens one of its tags (text never holds '<' or '>'), paragraphs and spans are
// balanced and not nested in themselves, and every font size in a style is written as the views
// rescale it ("font-size:10pt" or "font-size:10.5pt").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/record_file.h"
#include "core/rich_text.h"

namespace {

// "font-size:" in `style` followed by digits, an optional ".5" and "pt", each time it occurs.
bool SizesWrittenInPoints(std::string_view style) {
  static constexpr std::string_view kKey = "font-size:";
  for (std::size_t at = style.find(kKey); at != std::string_view::npos; at = style.find(kKey, at + 1)) {
    std::size_t i = at + kKey.size();
    const std::size_t digits = i;
    while (i < style.size() && style[i] >= '0' && style[i] <= '9') ++i;
    if (i == digits) return false;
    if (style.substr(i).starts_with(".5")) i += 2;
    if (!style.substr(i).starts_with("pt")) return false;
  }
  return true;
}

// Walks the tags of a page; false at the first tag that the reader does not write or that breaks
// the nesting.
bool WellFormed(std::string_view html) {
  bool inParagraph = false;
  bool inSpan = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '>') return false;  // text escapes it
    if (html[i] != '<') continue;
    const std::size_t end = html.find('>', i);
    if (end == std::string_view::npos) return false;
    const std::string_view tag = html.substr(i, end + 1 - i);
    i = end;
    if (tag.starts_with("<p style=\"")) {
      if (inParagraph || !SizesWrittenInPoints(tag)) return false;
      inParagraph = true;
    } else if (tag == "</p>") {
      if (!inParagraph || inSpan) return false;
      inParagraph = false;
    } else if (tag.starts_with("<span style=\"")) {
      if (!inParagraph || inSpan || !SizesWrittenInPoints(tag)) return false;
      inSpan = true;
    } else if (tag == "</span>") {
      if (!inSpan) return false;
      inSpan = false;
    } else if (tag == "<br />") {
      if (!inParagraph) return false;
    } else if (tag.starts_with("<img src=\"data:image/")) {
      if (!inParagraph || inSpan) return false;
    } else {
      return false;
    }
  }
  return !inParagraph && !inSpan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > oxa::kMaxRichTextBytes) return 0;
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  std::string html;
  const oxa::Status status = oxa::RtfToHtml(rtf, html);
  if (!status.ok) {
    if (status.message.empty()) std::abort();
    return 0;
  }
  if (html.size() > oxa::MaxRichTextHtmlBytes(size)) std::abort();
  if (oxa::ValidUtf8(html) != html) std::abort();
  if (!WellFormed(html)) std::abort();
  return 0;
}
