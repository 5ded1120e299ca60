// Fuzz target: a rich-text page as it comes from disk, through the RTF reader. Every input must give
// either a page or an error with a message, never a crash, a read outside the input or unbounded
// output; a page is valid UTF-8 within MaxRichTextHtmlBytes, its tags are balanced (text is escaped,
// so every '<' is the reader's own markup) and every font size is written as the views rescale it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/record_file.h"
#include "core/rich_text.h"

namespace {

std::size_t Count(std::string_view text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// "font-size:" followed by digits, an optional ".5" and "pt".
bool SizesWrittenInPoints(std::string_view html) {
  static constexpr std::string_view kKey = "font-size:";
  for (std::size_t at = html.find(kKey); at != std::string_view::npos; at = html.find(kKey, at + 1)) {
    std::size_t i = at + kKey.size();
    const std::size_t digits = i;
    while (i < html.size() && html[i] >= '0' && html[i] <= '9') ++i;
    if (i == digits) return false;
    if (html.substr(i).starts_with(".5")) i += 2;
    if (!html.substr(i).starts_with("pt")) return false;
  }
  return true;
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
  if (Count(html, "<p ") != Count(html, "</p>") || Count(html, "<span ") != Count(html, "</span>"))
    std::abort();
  if (Count(html, "<") !=
      2 * Count(html, "<p ") + 2 * Count(html, "<span ") + Count(html, "<br />") + Count(html, "<img ")) {
    std::abort();
  }
  if (!SizesWrittenInPoints(html)) std::abort();
  return 0;
}
