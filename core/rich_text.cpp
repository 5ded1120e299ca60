/*
 * Converts RTF to a single HTML paragraph by dropping braces, line breaks and control words,
 * turning each \par into a newline and escaping what is left. LoadRichTextPage reads the file with
 * a size cap and, when reading or converting fails, returns a note page that names the file and
 * the reason.
 */
#include "core/rich_text.h"

#include <vector>

namespace oxa {

namespace {

// Only the three characters that could open a tag or an entity are replaced, which is enough for
// text inside an element.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// A first reader: the text of the page, its groups and control words dropped; paragraphs kept.
Status RtfToHtml(std::string_view rtf, std::string& html) {
  if (!rtf.starts_with("{\\rtf")) return Status::Error("not an RTF file");
  std::string text;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{' || c == '}' || c == '\r' || c == '\n') continue;
    if (c == '\\') {
      // A control word runs over lowercase letters, digits and '-', so \par12 gives the word
      // par12, which does not match par. The one space that may follow belongs to the word and is
      // skipped.
      std::size_t j = i + 1;
      while (j < rtf.size() &&
             ((rtf[j] >= 'a' && rtf[j] <= 'z') || rtf[j] == '-' || (rtf[j] >= '0' && rtf[j] <= '9')))
        ++j;
      const std::string_view word = rtf.substr(i + 1, j - i - 1);
      if (word == "par") text += "\n";
      if (j < rtf.size() && rtf[j] == ' ') ++j;
      i = j - 1;
      continue;
    }
    text += c;
  }
  html = "<p>" + Escape(text) + "</p>";
  return Status::Ok();
}

std::string LoadRichTextPage(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  std::string html;
  if (!ReadWholeFile(path, kMaxRichTextBytes, bytes, reason)) {
    return "<p>The page " + Escape(path.string()) + " cannot be shown: " + Escape(reason) + ".</p>";
  }
  const Status status =
      RtfToHtml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), html);
  if (!status.ok) {
    return "<p>The page " + Escape(path.string()) + " cannot be shown: " + Escape(status.message) + ".</p>";
  }
  return html;
}

}  // namespace oxa
