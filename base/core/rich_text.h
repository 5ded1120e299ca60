// Rich-text pages: the lesson steps, the objective texts and the examination results are RTF files in
// the data folder, so that an instructor can adapt them in any word processor. The reader turns RTF into
// a page that the views show as it was written: HTML of the small subset that Qt's rich text renders
// (paragraphs, bold, italic, underline, font sizes in points, colours, alignment, tabs, pictures as
// data: URLs). Qt-free; hostile input gives a clean page or a clear error, never a crash or unbounded
// memory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/record_file.h"

namespace oxa {

// The largest page file read, in bytes (pictures included).
inline constexpr std::size_t kMaxRichTextBytes = 4 * 1024 * 1024;
// The deepest nesting of groups read, the document's own group included; deeper input is an error.
inline constexpr std::size_t kMaxRichTextGroupDepth = 256;

// The most HTML that `rtfBytes` bytes of RTF may give. Real pages give less HTML than RTF (a word
// processor writes many control words a character); only input built to blow up hits the bound.
constexpr std::size_t MaxRichTextHtmlBytes(std::size_t rtfBytes) {
  return 16 * rtfBytes + 64 * 1024;
}

// Converts RTF text to a page; an error when the text is not RTF at all or breaks the reader's limits
// (group depth, output size). Input that simply ends early (unbalanced braces) converts as far as it
// goes. On success, html.size() <= MaxRichTextHtmlBytes(rtf.size()).
//
// What it reads: groups, with character and paragraph formatting pushed at `{` and popped at `}`; the
// colour table; paragraphs, line breaks, tabs, alignment, paragraph spacing and indents; bold, italic,
// underline, strike-through, super- and subscript, hidden text, font sizes, text and background colours;
// Windows-1252 bytes (\'hh and raw), Unicode characters (\uN with its fallback skipped per \ucN),
// the named special characters; PNG and JPEG pictures (as data: URLs, sized from \picwgoal and
// \pichgoal). Skipped: unknown \* destinations and the known ones that hold no page text (font table,
// stylesheet, information, headers and footers, footnotes, field instructions, other picture types).
// Fonts are not carried over: the view's font is used, in the page's sizes.
Status RtfToHtml(std::string_view rtf, std::string& html);

// `text` with the characters that mean markup in HTML (& < > ") written as character references.
std::string EscapeHtml(std::string_view text);

// The page file `name` in `dir`: the exact file when it exists, else the one entry of `dir` whose name
// matches `name` ignoring ASCII case (the first in byte order when several do), else `dir` / `name`,
// so that a note about a missing file names the file that was asked for. Pages are named in the
// lessons as they were on a file system that ignores case ("blank.rtf" for "Blank.rtf").
std::filesystem::path FindPageFile(const std::filesystem::path& dir, std::string_view name);

// Reads and converts a page file, found as FindPageFile finds it. A file that is missing or cannot be
// converted gives, instead of an error, a page with a short note that names the file and why it cannot
// be shown, so that whatever shows pages goes on.
std::string LoadRichTextPage(const std::filesystem::path& path);

}  // namespace oxa
