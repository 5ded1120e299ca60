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

// Converts RTF text to a page; an error when the text is not RTF at all or breaks the reader's limits.
Status RtfToHtml(std::string_view rtf, std::string& html);

// Reads and converts a page file. A file that is missing or cannot be converted gives, instead of an
// error, a page with a short note that names the file and why it cannot be shown, so that whatever
// shows pages goes on.
std::string LoadRichTextPage(const std::filesystem::path& path);

}  // namespace oxa
