// The rich-text reader: small RTF inputs and the HTML they give, pages as two kinds of word processor
// write them (fixtures in fixtures/rtf/), hostile input that must give a clean page or a clear error
// within the output bound, every shipped page, and finding a page file whatever the case of its name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/rich_text.h"
#include "fixtures/case_names.h"
#include "fixtures/file_fixtures.h"

namespace oxa {
namespace {

using namespace oxa::testing;

// Fixture pages are read from the source tree, not from a copy, so the writer cases below depend
// on those files being present under OXA_SOURCE_DIR.
const std::filesystem::path kFixtures = std::filesystem::path(OXA_SOURCE_DIR) / "tests/fixtures/rtf";

// The bytes go into the string unchanged, with no decoding step, so Windows-1252 bytes in a page
// reach RtfToHtml exactly as they are stored.
std::string ReadText(const std::filesystem::path& path) {
  const Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Writes the bytes of the text as given, so a test controls every byte of the page file it
// creates.
void WriteText(const std::filesystem::path& path, std::string_view text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

// The text a reader sees: tags removed, a line end after each paragraph and for each line break, the
// entities this reader writes decoded. An empty paragraph is an empty line.
std::string PlainText(std::string_view html) {
  std::string text;
  // Set again at each "<p " tag and kept until the next one, so a bare "<p>" tag leaves the
  // previous paragraph's value in place.
  bool emptyParagraph = false;
  // The index is moved by hand because a tag or an entity uses up several characters at once.
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      // A tag with no closing '>' ends the reading, and the text after it is dropped.
      if (end == std::string_view::npos) break;
      const std::string_view tag = html.substr(i, end + 1 - i);
      // The writer marks an empty paragraph in its style and gives it a "<br />". Remembering that
      // mark lets the empty paragraph count as one line, from its "</p>" alone, and not two.
      if (tag.starts_with("<p ")) emptyParagraph = tag.find("-qt-paragraph-type:empty") != tag.npos;
      if (tag == "</p>") text += '\n';
      // For example, "<p style=\"-qt-paragraph-type:empty\"><br /></p>" adds one '\n'. In an
      // ordinary paragraph, "a<br />b</p>" gives "a\nb\n".
      if (tag == "<br />" && !emptyParagraph) text += '\n';
      i = end + 1;
      continue;
    }
    bool entity = false;
    // Only these three entities are decoded, because they are the ones PlainText assumes the
    // writer produces. Any other "&...;" is copied as it stands.
    for (const auto& [name, character] : {std::pair{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}}) {
      if (html.substr(i).starts_with(name)) {
        text += character;
        // The name is a const char*, so its length has to be taken through a string_view.
        i += std::string_view(name).size();
        entity = true;
        break;
      }
    }
    // Any other byte, including the parts of a multi-byte UTF-8 character, is copied one at a
    // time.
    if (!entity) text += html[i++];
  }
  return text;
}

// A minimal base64 decoder that covers only what Pictures needs.
std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  // Holds the bits that have not been emitted yet. Shifting left on an unsigned value drops the
  // high bits, and only the lowest count+6 bits are ever read.
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    const std::size_t value = kAlphabet.find(c);
    // Reading stops at the first character outside the alphabet. That is '=' padding in practice,
    // but it would also be any stray character.
    if (value == std::string_view::npos) break;  // '=' padding
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    // Each character adds 6 bits, and a byte is emitted once 8 are waiting. For "iVBO": after i
    // count=6, after V count=12 and a byte is emitted with count 4, after B count=10 and a byte is
    // emitted with count 2, after O count=8 and a byte is emitted with count 0. That gives 3
    // bytes. Leftover bits below 8 are dropped.
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// The bytes of every picture in a page, in order.
std::vector<std::vector<std::uint8_t>> Pictures(const std::string& html) {
  std::vector<std::vector<std::uint8_t>> pictures;
  static const std::string kPrefix = "<img src=\"data:image/png;base64,";
  // Searching again from at+1 finds each image in document order. Only PNG data URIs are counted,
  // so an image of another type would not be seen.
  for (std::size_t at = html.find(kPrefix); at != std::string::npos; at = html.find(kPrefix, at + 1)) {
    const std::size_t start = at + kPrefix.size();
    // The data runs up to the next double quote. If none is found, the length passed to substr
    // wraps to a huge value, and substr clamps it to the end of the page.
    pictures.push_back(DecodeBase64(std::string_view(html).substr(start, html.find('"', start) - start)));
  }
  return pictures;
}

// --- Small inputs ---

struct FragmentCase {
  // Shown by PrintTo when a case fails.
  const char* name;
  std::string rtf;
  std::string text;                        // the whole plain text of the page
  std::vector<std::string> contains = {};  // pieces of HTML the page must hold
  std::vector<std::string> lacks = {};     // and must not
};

// GoogleTest calls this overload to print a parameter, so failures name the case instead of
// dumping every field.
void PrintTo(const FragmentCase& c, std::ostream* os) {
  *os << c.name;
}

class RichTextFragments : public ::testing::TestWithParam<FragmentCase> {};

// Each case checks three things separately: the visible text, pieces that must be present, and
// pieces that must be absent. A layout change can therefore fail one of them without the others.
TEST_P(RichTextFragments, GiveTheirHtml) {
  const FragmentCase& c = GetParam();
  std::string html;
  const Status status = RtfToHtml(c.rtf, html);
  // A failed conversion stops the case here, because the other checks would only compare against
  // empty HTML.
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(PlainText(html), c.text) << html;
  for (const std::string& piece : c.contains)
    EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html;
  for (const std::string& piece : c.lacks)
    EXPECT_EQ(html.find(piece), std::string::npos) << piece << "\n" << html;
}

// A tiny valid PNG (2 x 2 pixels) as hexadecimal, as word processors embed it.
constexpr std::string_view kTinyPngHex =
    "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73000000134944415478da63f8cfc0c0b000"
    "8819fe0301001c97059cfb71d65e0000000049454e44ae426082";

// The expected pieces pin down how units are converted. \fs counts half-points, so \fs21 gives
// 10.5pt, and \fs0 falls back to 12pt. Paragraph spacing gives 15 twips per pixel, so \sb150 gives
// 10px and \fi-300 gives -20px. A picture's goal size is converted the same way and then scaled by
// \picscalex and \picscaley as percentages. For example, \picwgoal150 is 10px, and with
// \picscalex200 it becomes 20px.
INSTANTIATE_TEST_SUITE_P(
    RichText, RichTextFragments,
    ::testing::Values(
        FragmentCase{"Bold",
                     R"({\rtf1 a\b b\b0 c\b1 d})",
                     "abcd\n",
                     {R"(<span style="font-size:12pt">a</span>)",
                      R"(<span style="font-weight:bold; font-size:12pt">b</span>)",
                      R"(<span style="font-size:12pt">c</span>)",
                      R"(<span style="font-weight:bold; font-size:12pt">d</span>)"}},
        FragmentCase{"Italic",
                     R"({\rtf1 {\i x}\i y\i0 z})",
                     "xyz\n",
                     {R"(<span style="font-style:italic; font-size:12pt">xy</span>)"}},
        FragmentCase{"UnderlineAndItsEnds",
                     R"({\rtf1 \ul u\ulnone n\uldb v\ul0 w})",
                     "unvw\n",
                     {R"(<span style="text-decoration:underline; font-size:12pt">u</span>)",
                      R"(<span style="font-size:12pt">n</span>)",
                      R"(<span style="text-decoration:underline; font-size:12pt">v</span>)",
                      R"(<span style="font-size:12pt">w</span>)"}},
        FragmentCase{
            "ColoursFromTheTable",
            R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green96\blue0;}\cf1 r\cf2 g\cf0 a\cf9 z})",
            "rgaz\n",
            {R"(<span style="color:#ff0000; font-size:12pt">r</span>)",
             R"(<span style="color:#006000; font-size:12pt">g</span>)",
             // automatic and a colour the table lacks are both the view's colour
             R"(<span style="font-size:12pt">az</span>)"}},
        FragmentCase{"HighlightAndBackground",
                     R"({\rtf1{\colortbl;\red255\green255\blue0;}\highlight1 h\highlight0 n\cb1 c})",
                     "hnc\n",
                     {R"(<span style="background-color:#ffff00; font-size:12pt">h</span>)",
                      R"(<span style="font-size:12pt">n</span>)",
                      R"(<span style="background-color:#ffff00; font-size:12pt">c</span>)"}},
        FragmentCase{
            "FontSizesInPoints",
            R"({\rtf1\fs20 a\fs21 b\fs0 c})",
            "abc\n",
            {R"(<span style="font-size:10pt">a</span>)", R"(<span style="font-size:10.5pt">b</span>)",
             R"(<span style="font-size:12pt">c</span>)"}},
        FragmentCase{
            "Alignment",
            R"({\rtf1\qc c\par\qr r\par\qj j\par\ql l\par})",
            "c\nr\nj\nl\n",
            {R"(text-align:center; white-space:pre-wrap"><span style="font-size:12pt">c<)",
             R"(text-align:right; white-space:pre-wrap"><span style="font-size:12pt">r<)",
             R"(text-align:justify; white-space:pre-wrap"><span style="font-size:12pt">j<)",
             R"(<p style="margin-top:0px; margin-bottom:0px; white-space:pre-wrap"><span style="font-size:12pt">l<)"}},
        FragmentCase{
            "SpacingAndIndentsInPixels",
            R"({\rtf1\sb150\sa300\li600\ri90\fi-300 x\par})",
            "x\n",
            {R"(<p style="margin-top:10px; margin-bottom:20px; margin-left:40px; margin-right:6px; text-indent:-20px; white-space:pre-wrap">)"}},
        FragmentCase{
            "PardResetsTheParagraphOnly",
            R"({\rtf1\qc\li300\b a\par\pard b\par})",
            "a\nb\n",
            {R"(<p style="margin-top:0px; margin-bottom:0px; white-space:pre-wrap"><span style="font-weight:bold; font-size:12pt">b<)"}},
        FragmentCase{"ParagraphFormatAtTheMarkApplies",
                     R"({\rtf1 a{\qc b\par}c})",
                     "ab\nc\n",
                     {R"(text-align:center; white-space:pre-wrap"><span style="font-size:12pt">ab<)"}},
        FragmentCase{"EmptyParagraphIsAnEmptyLine",
                     R"({\rtf1 a\par\fs30\par b\par})",
                     "a\n\nb\n",
                     {R"(-qt-paragraph-type:empty; font-size:15pt"><br /></p>)"}},
        FragmentCase{"LastParagraphWithoutMark", R"({\rtf1 a\par b})", "a\nb\n"},
        FragmentCase{"Windows1252Bytes", R"({\rtf1 caf\'e9 \'80\'96\'93x\'94})", "café €–“x”\n"},
        FragmentCase{"BrokenHexEscapeGivesNothing", R"({\rtf1 a\'zzb\'4x})", "azzbx\n"},
        FragmentCase{"RawBytesAreWindows1252", "{\\rtf1 caf\xE9}", "café\n"},
        FragmentCase{"UnicodeWithFallbackSkipped", R"({\rtf1 \u8364? \u-200?})", "€ Ｘ\n"},
        FragmentCase{"UnicodeFallbackLengthFromUc", R"({\rtf1 \uc2\u8364\'80\'80z{\uc0\u233}e\u233?})",
                     "€zéeé\n"},
        FragmentCase{"UnicodeSurrogatePair", R"({\rtf1 \u-10179?\u-8704?!})", "\xF0\x9F\x98\x80!\n"},
        FragmentCase{"LoneSurrogateIsReplaced", R"({\rtf1 \u-10179?x})", "\xEF\xBF\xBDx\n"},
        FragmentCase{"TabsAndLineBreaks", R"({\rtf1 a\tab b\line c})", "a\tb\nc\n", {"a\tb<br />c"}},
        FragmentCase{"SpacesKept", R"({\rtf1 a  b})", "a  b\n", {"white-space:pre-wrap"}},
        FragmentCase{"SpecialSymbols",
                     R"({\rtf1 \\\{\}\~\_\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
                     "\\{}\u00A0\u2011\u2014\u2013\u2022\u2018\u2019\u201C\u201D\n"},
        FragmentCase{"TextEscaped", R"({\rtf1 <a & b>})", "<a & b>\n", {"&lt;a &amp; b&gt;"}},
        FragmentCase{"UnknownStarredDestinationSkipped",
                     R"({\rtf1 a{\*\unknowndest secret {\b nested \par}}b})",
                     "ab\n",
                     {},
                     {"secret", "nested", "font-weight"}},
        FragmentCase{
            "KnownDestinationsWithoutTextSkipped",
            R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\stylesheet{\s1 Heading Style;}}{\info{\title TitleText}})"
            R"({\header HeaderText\par}{\footer FooterText}{\*\generator WriterName;})"
            R"({\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}} x})",
            "link x\n"},
        FragmentCase{"UnknownControlWordsIgnored", R"({\rtf1 a\foo123 b\zzz c\Bar-5 d})", "abcd\n"},
        FragmentCase{"NestedGroupsRestoreFormatting",
                     R"({\rtf1 a{\b b{\i\fs30 c}d}e})",
                     "abcde\n",
                     {R"(<span style="font-size:12pt">a</span>)",
                      R"(<span style="font-weight:bold; font-size:12pt">b</span>)",
                      R"(<span style="font-weight:bold; font-style:italic; font-size:15pt">c</span>)",
                      R"(<span style="font-weight:bold; font-size:12pt">d</span>)",
                      R"(<span style="font-size:12pt">e</span>)"}},
        FragmentCase{"PlainResetsCharacters",
                     R"({\rtf1\b\i\ul\fs30 a\plain b})",
                     "ab\n",
                     {R"(<span style="font-size:12pt">b</span>)"}},
        FragmentCase{"AdjacentRunsOfOneFormatMerge",
                     R"({\rtf1 {\b a}{\b b}\b c})",
                     "abc\n",
                     {R"(<span style="font-weight:bold; font-size:12pt">abc</span>)"}},
        FragmentCase{"StrikeSuperSub",
                     R"({\rtf1\strike s\strike0 H\sub 2\nosupersub O x\super 2})",
                     "sH2O x2\n",
                     {R"(<span style="text-decoration:line-through; font-size:12pt">s</span>)",
                      R"(<span style="vertical-align:sub; font-size:12pt">2</span>)",
                      R"(<span style="vertical-align:super; font-size:12pt">2</span>)"}},
        FragmentCase{"HiddenTextNotShown", R"({\rtf1 a{\v hidden}b})", "ab\n"},
        FragmentCase{"SymbolFontBullet", R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}{\f1\'b7}\'b7})", "•·\n"},
        FragmentCase{"TableCellsAsTabs", R"({\rtf1\trowd a\cell b\cell\row c})", "a\tb\t\nc\n"},
        FragmentCase{"PngPicture",
                     "{\\rtf1 a{\\pict\\pngblip\\picw2\\pich2\\picwgoal60\\pichgoal90 " +
                         std::string(kTinyPngHex) + "}b}",
                     "ab\n",
                     {R"(<img src="data:image/png;base64,iVBORw0KGgo)", R"(width="4" height="6" />)"}},
        FragmentCase{"PictureScaled",
                     "{\\rtf1{\\pict\\pngblip\\picwgoal150\\pichgoal150\\picscalex200\\picscaley50 " +
                         std::string(kTinyPngHex) + "}}",
                     "\n",
                     {R"(width="20" height="5" />)"}},
        FragmentCase{"PictureFromBinaryData",
                     "{\\rtf1{\\pict\\pngblip\\bin8 \x89PNG\r\n\x1A\n}}",
                     "\n",
                     {R"(<img src="data:image/png;base64,iVBORw0KGgo=")"}},
        FragmentCase{
            "OtherPictureTypesSkipped", R"({\rtf1 a{\pict\wmetafile8 0100090000}b})", "ab\n", {}, {"<img"}},
        FragmentCase{"PictureThatIsNotWhatItSaysSkipped",
                     R"({\rtf1 a{\pict\pngblip ffd8ffe000}b})",
                     "ab\n",
                     {},
                     {"<img"}},
        FragmentCase{"ShapePictureShownAndItsFallbackSkipped",
                     "{\\rtf1{\\*\\shppict{\\pict\\pngblip " + std::string(kTinyPngHex) +
                         "}}{\\nonshppict{\\pict\\wmetafile8 0100}}}",
                     "\n",
                     {"<img"}}),
    CaseName{});

// --- Pages as word processors write them ---

struct WriterCase {
  const char* name;
  const char* file;
  // Each piece must appear somewhere in the converted page. It does not have to be in any order
  // relative to the others.
  std::vector<std::string> contains;  // bold and coloured runs, list bullets
  // The width and height attribute text expected on the page's single picture.
  std::string pictureSize;
  // Font names, style names, header text and field codes from tables and destinations that must
  // never leak into the output.
  std::vector<std::string> lacks;  // fonts, styles, headers and other texts that are not on the page
};

// Prints only the case name, keeping the long HTML pieces out of the parameter listing.
void PrintTo(const WriterCase& c, std::ostream* os) {
  *os << c.name;
}

class RichTextWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(RichTextWriters, PageShowsItsFormattingAndPicture) {
  const WriterCase& c = GetParam();
  // Each fixture is converted from the bytes stored on disk, so the files must not be re-encoded.
  const std::string rtf = ReadText(kFixtures / c.file);
  std::string html;
  const Status status = RtfToHtml(rtf, html);
  ASSERT_TRUE(status.ok) << status.message;
  for (const std::string& piece : c.contains)
    EXPECT_NE(html.find(piece), std::string::npos) << piece << "\n" << html;
  for (const std::string& piece : c.lacks)
    EXPECT_EQ(html.find(piece), std::string::npos) << piece << "\n" << html;

  // One picture, whole: from the PNG signature to the end chunk.
  const auto pictures = Pictures(html);
  // Every writer fixture must give exactly one picture. A lost or duplicated image both fail here.
  ASSERT_EQ(pictures.size(), 1u) << html;
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const std::vector<std::uint8_t> end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  // The picture must be longer than the signature and the end bytes together, so that the two
  // comparisons below cannot overlap or read past its ends.
  ASSERT_GT(pictures[0].size(), signature.size() + end.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), pictures[0].begin()));
  // Compares the last bytes of the picture. A picture cut short would fail this check while still
  // passing the one on its first bytes.
  EXPECT_TRUE(
      std::equal(end.begin(), end.end(), pictures[0].end() - static_cast<std::ptrdiff_t>(end.size())));
  EXPECT_NE(html.find(c.pictureSize), std::string::npos) << html;

  // The text has no control words or braces left in it.
  const std::string text = PlainText(html);
  // A leftover backslash or brace means RTF syntax reached the text. It follows that these
  // fixtures must hold no literal backslash or brace in their visible text.
  EXPECT_EQ(text.find_first_of("\\{}"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    RichText, RichTextWriters,
    ::testing::Values(
        WriterCase{
            "OfficeSuite",
            "office_suite.rtf",
            {R"(<p style="margin-top:0px; margin-bottom:11px; text-align:center; white-space:pre-wrap">)"
             R"(<span style="font-weight:bold; color:#000080; font-size:14pt">MAIN STEAM ISOLATION</span></p>)",
             R"(<span style="font-weight:bold; color:#000000; font-size:10pt">MSIV CLOSE</span>)",
             R"(<span style="font-weight:bold; color:#b00000; font-size:10pt">CAUTION:</span>)",
             R"(<span style="text-decoration:underline; color:#0000ff; font-size:10pt">scram page</span>)",
             "margin-left:48px; text-indent:-24px", "•\tSteam flow falls", "The operator’s next step"},
            R"(width="20" height="20")",
            {"RUNNING HEADER", "Page ", "Times New Roman", "Calibri", "Normal", "heading 1",
             "Default Paragraph Font", "Microsoft Word", "Shift Instructor", "HYPERLINK", "MERGEFORMAT",
             "shapeType", "wordml"}},
        WriterCase{
            "SimpleEditor",
            "simple_editor.rtf",
            {R"(<span style="font-weight:bold; color:#004dbb; font-size:14pt">FEEDWATER PUMP TRIP</span>)",
             R"(<span style="font-weight:bold; font-size:11pt">REACTOR WATER LEVEL</span>)",
             R"(<span style="font-weight:bold; color:#ff0000; font-size:11pt">CAUTION:</span>)",
             R"(<span style="font-style:italic; color:#00b050; font-size:11pt">Level recovering</span>)",
             "•\tReduce recirculation flow"},
            R"(width="40" height="40")",
            {"Riched20", "Calibri", "Symbol"}}),
    CaseName{});

// --- Hostile input ---

enum class Outcome { kPage, kError, kEither };

// One case of malformed or oversized input, together with what the reader must do with it.
struct HostileCase {
  const char* name;
  std::string rtf;
  // With kEither only the general rules are checked: the output bound and valid UTF-8 on success,
  // or a non-empty message on failure.
  Outcome outcome;
  std::string expect;  // a piece of the page, or of the error message
};

// Prints the size in place of the input, which can run to megabytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name << " (" << c.rtf.size() << " bytes)";
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  // Reserving space up front avoids repeated growth when building inputs of a million or more
  // characters.
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Garbage(std::size_t size, unsigned seed) {
  // A fixed seed makes each garbage input the same on every run, so a failure can be reproduced.
  std::mt19937 random(seed);
  // The input starts with the RTF header, so it is read as RTF and not turned away at once the way
  // the NotRtf case is. The size counts only the random bytes after this header.
  std::string out = "{\\rtf1 ";
  // Masking to the low byte gives all 256 byte values, including NUL and bytes that are not valid
  // UTF-8.
  for (std::size_t i = 0; i < size; ++i) out += static_cast<char>(random() & 0xFF);
  return out;
}

// Garbage of RTF's own characters, which reaches deeper into the reader than random bytes do.
std::string RtfGarbage(std::size_t size, unsigned seed) {
  static constexpr std::string_view kPieces[] = {"{",     "}",   "\\", "\\'", "\\u", "\\bin", "\\pict", "\\*",
                                                 "\\par", "\\b", "-",  "9",   "f",   "a",     " ",      ";"};
  std::mt19937 random(seed);
  // The loop keeps adding whole pieces until the total, header included, reaches the size, so the
  // result can exceed it by up to four characters.
  std::string out = "{\\rtf1 ";
  while (out.size() < size) out += kPieces[random() % std::size(kPieces)];
  return out;
}

class RichTextHostile : public ::testing::TestWithParam<HostileCase> {};

// The checks under each outcome are added to the general rules below them; they do not replace
// those rules.
TEST_P(RichTextHostile, GivesAPageOrAClearError) {
  const HostileCase& c = GetParam();
  std::string html;
  const Status status = RtfToHtml(c.rtf, html);
  if (c.outcome == Outcome::kPage) {
    ASSERT_TRUE(status.ok) << status.message;
    EXPECT_NE(html.find(c.expect), std::string::npos) << html.substr(0, 2000);
  }
  if (c.outcome == Outcome::kError) {
    ASSERT_FALSE(status.ok);
    EXPECT_NE(status.message.find(c.expect), std::string::npos) << status.message;
  }
  // These rules apply to every case. With kEither they are the only rules applied.
  if (status.ok) {
    // The bound is a function of the input's size, so it grows with the page instead of being a
    // fixed limit.
    EXPECT_LE(html.size(), MaxRichTextHtmlBytes(c.rtf.size()));
    // The HTML must be exactly what ValidUtf8 returns for it. Any change ValidUtf8 would make to
    // the text counts as a failure.
    EXPECT_EQ(ValidUtf8(html), html);
  } else {
    EXPECT_FALSE(status.message.empty());
  }
}

// The "{\rtf1" group counts as one level. In NestingAtTheLimit, 1+255 gives 256 levels, which are
// accepted. In NestingOneOverTheLimit, 1+256 gives 257 levels, which gives this error.
const std::string kDepthError = "nested deeper than 256";

// Oversized numbers must come out as one fixed result: HugeFontSize (20 digits) and LongNumber (a
// million digits) both expect the same 1638pt. A negative \bin count reads no data, so "xyz" stays
// as text. A huge \bin count takes up everything that follows it. Truncated inputs still give a
// page holding the text read before the cut.
INSTANTIATE_TEST_SUITE_P(
    RichText, RichTextHostile,
    ::testing::Values(
        HostileCase{"HundredThousandOpenGroups", "{\\rtf1 " + Repeat("{", 100000) + "x", Outcome::kError,
                    kDepthError},
        HostileCase{"NestingAtTheLimit", "{\\rtf1 " + Repeat("{", 255) + "\\b deep" + Repeat("}", 256),
                    Outcome::kPage, R"(<span style="font-weight:bold; font-size:12pt">deep</span>)"},
        HostileCase{"NestingOneOverTheLimit", "{\\rtf1 " + Repeat("{", 256) + "x" + Repeat("}", 257),
                    Outcome::kError, kDepthError},
        HostileCase{"TruncatedInAGroup", "{\\rtf1 a\\par {\\b cut", Outcome::kPage,
                    R"(<span style="font-weight:bold; font-size:12pt">cut</span></p>)"},
        HostileCase{"TruncatedInAPicture", "{\\rtf1 a{\\pict\\pngblip 89504e47", Outcome::kPage,
                    ">a</span></p>"},
        HostileCase{"TruncatedControlWord", "{\\rtf1 ab\\", Outcome::kPage, ">ab</span>"},
        HostileCase{"TruncatedHexByte", "{\\rtf1 ab\\'e", Outcome::kPage, ">ab</span></p>"},
        HostileCase{"TruncatedNumber", "{\\rtf1 ab\\fs-", Outcome::kPage, ">ab-</span>"},
        HostileCase{"ExtraClosingBraces", "{\\rtf1 a}}}}b", Outcome::kPage, ">a</span></p>"},
        HostileCase{"HugeFontSize", "{\\rtf1\\fs99999999999999999999 x}", Outcome::kPage, "font-size:1638pt"},
        HostileCase{"HugeNegativeIndent", "{\\rtf1\\li-99999999999999999999 x}", Outcome::kPage,
                    "margin-left:-2112px"},
        HostileCase{"HugeUnicode", "{\\rtf1 \\u99999999999999?x}", Outcome::kPage, "\xEF\xBF\xBDx"},
        HostileCase{"HugeUnicodeFallback", "{\\rtf1 \\uc99999999999\\u233 abcdefghijklmnopqrstuvwxyz}",
                    Outcome::kPage, "éqrstuvwxyz"},
        HostileCase{"HugeColourIndex", "{\\rtf1{\\colortbl;\\red1;}\\cf99999999999 x\\cf-5 y}",
                    Outcome::kPage, R"(<span style="font-size:12pt">xy</span>)"},
        HostileCase{"ManyColourTableEntries",
                    "{\\rtf1{\\colortbl" + Repeat("\\red9;", 100000) + "}\\cf50000 x}", Outcome::kPage,
                    ">x<"},
        HostileCase{"BinWithHugeCount", "{\\rtf1 a\\bin99999999999999999999 xyz}", Outcome::kPage,
                    ">a</span>"},
        HostileCase{"BinWithNegativeCount", "{\\rtf1 a\\bin-5 xyz}", Outcome::kPage, ">axyz</span>"},
        HostileCase{"LongControlWord", "{\\rtf1 a\\" + Repeat("q", 1000000) + " b}", Outcome::kPage,
                    ">ab</span>"},
        HostileCase{"LongNumber", "{\\rtf1\\fs" + Repeat("7", 1000000) + " x}", Outcome::kPage,
                    "font-size:1638pt"},
        HostileCase{"StarWithoutAWord", "{\\rtf1 a{\\* b}c}", Outcome::kPage, ">ac</span>"},
        HostileCase{"NulAndControlBytes",
                    std::string("{\\rtf1 a\0\x01\x1b\x7f"
                                "b}",
                                14),
                    Outcome::kPage, ">ab</span>"},
        HostileCase{"GiantHexPicture",
                    "{\\rtf1{\\pict\\pngblip " + std::string(kTinyPngHex) + Repeat("0", 3000000) + "}}",
                    Outcome::kPage, "<img src=\"data:image/png;base64,iVBORw0KGgo"},
        HostileCase{"EmptyParagraphsPastTheOutputBound",
                    "{\\rtf1\\li300\\ri300\\fi300\\qj\\sb300\\sa300 " + Repeat("\\par", 200000) + "}",
                    Outcome::kError, "too large"},
        HostileCase{"NotRtf", "hello {\\rtf1 x}", Outcome::kError, "not an RTF file"},
        HostileCase{"BinaryGarbage", Garbage(1 << 20, 1), Outcome::kEither, ""},
        HostileCase{"RtfCharacterGarbage", RtfGarbage(1 << 20, 2), Outcome::kEither, ""}),
    CaseName{});

// --- Shipped pages ---

// Whether the font size at the start of `style` is written as the views rescale it: "font-size:", a
// whole number of points, an optional ".5", "pt" and the end of the style.
bool SizeWrittenInPoints(std::string_view style) {
  // Example: "font-size:10.5pt\"" passes. "font-size:10.25pt\"" fails, and so does
  // "font-size:12pt; color..." because the size is not at the end of the style.
  static constexpr std::string_view kKey = "font-size:";
  if (!style.starts_with(kKey)) return false;
  std::size_t i = kKey.size();
  // Marks where the digits start, so the check below can tell whether at least one digit was read.
  const std::size_t digits = i;
  while (i < style.size() && std::isdigit(static_cast<unsigned char>(style[i]))) ++i;
  if (i == digits) return false;
  // Only a half point is allowed after the whole number. Any other fraction leaves the ".", which
  // fails the "pt" check.
  if (style.substr(i).starts_with(".5")) i += 2;
  // The closing quote after "pt" requires the size to be the last property in the style attribute.
  return style.substr(i).starts_with("pt\"");
}

TEST(RichText, EveryShippedPageConverts) {
  int pages = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(OXA_SOURCE_DIR) / "Data")) {
    std::string extension = entry.path().extension().string();
    // The extension is lower-cased so that pages named ".RTF" or ".Rtf" are checked too.
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension != ".rtf") continue;
    // Attaches the page's path to every failure inside this iteration.
    SCOPED_TRACE(entry.path().string());
    ++pages;
    std::string html;
    const Status status = RtfToHtml(ReadText(entry.path()), html);
    ASSERT_TRUE(status.ok) << status.message;
    const std::string text = PlainText(html);
    // Blank.rtf is the only page allowed to have no visible text.
    if (entry.path().filename() == "Blank.rtf") {
      EXPECT_EQ(text, "\n");  // blank by design: one empty line
    } else {
      EXPECT_NE(text.find_first_not_of(" \t\n"), std::string::npos);
    }
    EXPECT_EQ(text.find_first_of("\\{}"), std::string::npos) << text;
    // Every size as the views rescale it: a number of points right before the end of the style.
    std::size_t sizes = 0;
    // Searching again from at+1 visits every occurrence of a size on the page, including several
    // inside one page.
    for (std::size_t at = html.find("font-size:"); at != std::string::npos;
         at = html.find("font-size:", at + 1)) {
      ++sizes;
      EXPECT_TRUE(SizeWrittenInPoints(std::string_view(html).substr(at))) << html.substr(at, 20);
    }
    // A converted page must set a size at least once.
    EXPECT_GT(sizes, 0u);
    // Loading the page by its path must give the same HTML as converting its bytes directly.
    EXPECT_EQ(LoadRichTextPage(entry.path()), html);
  }
  // Guards against a wrong folder or a missing extension match, either of which would let the loop
  // pass without checking anything.
  EXPECT_GT(pages, 0);  // the loop saw the pages it checks
}

// --- Page files ---

struct FindCase {
  const char* name;
  // Files created in a fresh directory before the lookup, each with the same minimal RTF content.
  std::vector<std::string> files;
  std::string asked;
  // The file name expected in the returned path. It equals the asked name when nothing matches.
  std::string found;
};

void PrintTo(const FindCase& c, std::ostream* os) {
  *os << c.name;
}

class RichTextFindPage : public ::testing::TestWithParam<FindCase> {};

TEST_P(RichTextFindPage, FindsTheFileWhateverTheCase) {
  const FindCase& c = GetParam();
  // A new directory for each case keeps one case's files out of the next case's lookup.
  const ScratchDir dir;
  for (const std::string& file : c.files) WriteText(dir / file, "{\\rtf1 x}");
  // The whole path is compared, so the directory part of the result is checked as well.
  EXPECT_EQ(FindPageFile(dir.path(), c.asked), dir / c.found);
}

// An exact match is preferred. Otherwise the first name in byte order wins, so "BLANK.RTF" comes
// before "bLANK.rtf" because 'B' sorts before 'b'. Only names that equal the asked name apart from
// case can match. When none does, the asked name is returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    RichText, RichTextFindPage,
    ::testing::Values(
        FindCase{"ExactName", {"Blank.rtf"}, "Blank.rtf", "Blank.rtf"},
        FindCase{"LowerCaseAsked", {"Blank.rtf"}, "blank.rtf", "Blank.rtf"},
        FindCase{"UpperCaseAsked", {"obj1.rtf"}, "OBJ1.RTF", "obj1.rtf"},
        FindCase{
            "ExactNameBeforeOtherCases", {"BLANK.RTF", "blank.rtf", "Blank.rtf"}, "blank.rtf", "blank.rtf"},
        FindCase{"FirstInByteOrderAmongOtherCases", {"bLANK.rtf", "BLANK.RTF"}, "blank.rtf", "BLANK.RTF"},
        FindCase{"MissingGivesTheNameAsked", {"other.rtf"}, "blank.rtf", "blank.rtf"},
        FindCase{"LongerNameIsNoMatch", {"blank.rtf.bak", "xblank.rtf"}, "BLANK.RTF", "BLANK.RTF"}),
    CaseName{});

// The file on disk is "Blank.rtf" but "blank.rtf" is asked for. The page still has to load, which
// shows the load goes through a case-insensitive lookup.
TEST(RichText, LoadFindsAPageWhateverTheCaseOfItsName) {
  const ScratchDir dir;
  WriteText(dir / "Blank.rtf", "{\\rtf1 The blank page.}");
  // Finding the text inside a span means the file was found and converted, not replaced by the
  // note given when a page cannot be shown.
  EXPECT_NE(LoadRichTextPage(dir / "blank.rtf").find(">The blank page.</span>"), std::string::npos);
}

TEST(RichText, PageThatCannotBeShownGivesANoteNamingTheFileAndWhy) {
  const ScratchDir dir;
  WriteText(dir / "plain.rtf", "just text");
  // A directory with an .rtf name must give a note that names it as a folder, not an attempt to
  // read it as a page.
  std::filesystem::create_directory(dir / "folder.rtf");
  const struct {
    std::filesystem::path path;
    std::string reason;
  } cases[] = {
      {dir / "missing.rtf", "No such file or directory"},
      {dir / "plain.rtf", "not an RTF file"},
      {dir / "folder.rtf", "folder"},
      {dir / "a<b>.rtf", "No such file or directory"},
  };
  for (const auto& c : cases) {
    const std::string page = LoadRichTextPage(c.path);
    // The note is HTML, so the expected file name has its angle brackets escaped before it is
    // searched for.
    std::string name = c.path.string();
    // Each search starts again from the beginning. This still ends, because "&lt;" holds no '<'.
    for (std::size_t at = name.find('<'); at != std::string::npos; at = name.find('<'))
      name.replace(at, 1, "&lt;");
    for (std::size_t at = name.find('>'); at != std::string::npos; at = name.find('>'))
      name.replace(at, 1, "&gt;");
    // Every failure produces a paragraph of HTML, not an empty string, so the view always has
    // something to show.
    EXPECT_TRUE(page.starts_with("<p>")) << page;
    EXPECT_NE(page.find(name), std::string::npos) << page;
    // The reason must come with the file name, so a reader of the note can tell what went wrong
    // with that file.
    EXPECT_NE(page.find(c.reason), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace oxa
