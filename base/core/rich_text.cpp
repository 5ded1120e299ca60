// The rich-text reader: RTF in, the HTML subset of Qt's rich text out.
//
// One pass over the input. A group's state (character format, paragraph format, destination, Unicode
// fallback length) is pushed at `{` and popped at `}`; the stack is at most kMaxRichTextGroupDepth deep
// and every state is a few plain fields, so a `{` costs O(1). The page is written as it is read, into
// one string: text goes into the open <span>, which is closed when text of another format arrives, so
// adjacent text of one format shares one span. A paragraph's opening tag is put in front of its content
// at the paragraph mark, with the paragraph format in effect at the mark, as word processors apply it.
// Every token adds a bounded amount of output (a picture, its bytes), so time and memory are linear in
// the input; the page's size is checked against MaxRichTextHtmlBytes as it grows, so a page built to
// blow up stops at the bound instead of filling memory.
//
// Units: RTF sizes are twips (1/20 pt) and font sizes half-points; the HTML has pixels at 15 twips a
// pixel (96 dpi) and font sizes in points, written exactly as "font-size:10pt" or "font-size:10.5pt"
// because the views rescale sizes by matching that text.
#include "core/rich_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace oxa {

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultHalfPoints = 24;  // RTF's default font size, 12 pt
constexpr int kMaxHalfPoints = 3276;    // 1638 pt, the largest size word processors offer
constexpr int kMaxTwips = 31680;        // 22 inches, the largest page word processors offer
constexpr int kMaxPicturePixels = 16384;
constexpr int kMaxUnicodeSkip = 16;  // fallback bytes after \uN; real writers use 0 to 2
constexpr std::size_t kMaxColours = 1024;
constexpr std::int64_t kMaxParameter = 2147483647;  // numeric parameters saturate here
constexpr char32_t kReplacement = 0xFFFD;

enum class Destination : std::uint8_t { kText, kSkip, kColourTable, kFontTable, kPicture };
enum class Align : std::uint8_t { kLeft, kCenter, kRight, kJustify };
enum class Vertical : std::uint8_t { kBaseline, kSuper, kSub };

// Character format of a group, as RTF has it (colours by table index; 0 is "automatic").
struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool hidden = false;
  bool symbolFont = false;  // the current font has the symbol character set
  Vertical vertical = Vertical::kBaseline;
  int halfPoints = kDefaultHalfPoints;  // 1 .. kMaxHalfPoints
  int colour = 0;
  int background = 0;
};

// Paragraph format of a group; lengths in twips, clamped to +-kMaxTwips.
struct ParaFormat {
  Align align = Align::kLeft;
  int spaceBefore = 0;  // >= 0
  int spaceAfter = 0;   // >= 0
  int leftIndent = 0;
  int rightIndent = 0;
  int firstIndent = 0;
};

struct GroupState {
  CharFormat chars;
  ParaFormat para;
  Destination destination = Destination::kText;
  int unicodeSkip = 1;  // \ucN, 0 .. kMaxUnicodeSkip
};

// The format of a run as it is written: only what the HTML shows, colours resolved to RGB (-1: none).
struct RunFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  Vertical vertical = Vertical::kBaseline;
  int halfPoints = kDefaultHalfPoints;
  std::int32_t colour = -1;
  std::int32_t background = -1;
  bool operator==(const RunFormat&) const = default;
};

// The control words the reader acts on. Everything else is ignored.
enum class Word : std::uint8_t {
  // Destinations.
  kSkipDestination,  // a known destination without page text
  kTextDestination,  // a \* destination whose contents are page text (\shppict)
  kFontTable,
  kColourTable,
  kPicture,
  // Characters.
  kCharacter,  // a named character; the code point is in the table
  kUnicode,
  kUnicodeSkip,
  kBinary,
  // Breaks.
  kParagraph,
  kSoftParagraph,  // ends a paragraph that has content: \page, \sect, \row
  kLine,
  kTab,
  // Paragraph format.
  kParagraphDefault,
  kAlignLeft,
  kAlignCenter,
  kAlignRight,
  kAlignJustify,
  kSpaceBefore,
  kSpaceAfter,
  kLeftIndent,
  kRightIndent,
  kFirstIndent,
  // Character format.
  kPlain,
  kBold,
  kItalic,
  kUnderline,
  kUnderlineNone,
  kStrike,
  kSuper,
  kSub,
  kNoSuperSub,
  kHidden,
  kFontSize,
  kColour,
  kBackground,
  kFont,
  kDefaultFont,
  // Colour table.
  kRed,
  kGreen,
  kBlue,
  // Font table.
  kFontCharset,
  // Pictures.
  kPngBlip,
  kJpegBlip,
  kOtherBlip,
  kPictureWidthGoal,
  kPictureHeightGoal,
  kPictureScaleX,
  kPictureScaleY,
};

struct WordEntry {
  Word word;
  char32_t character = 0;  // for kCharacter
};

const std::unordered_map<std::string_view, WordEntry>& Words() {
  static const std::unordered_map<std::string_view, WordEntry> kWords = {
      // Known destinations without page text. Most writers star them (\*), which would skip them
      // anyway; these are the ones that appear unstarred too.
      {"fonttbl", {Word::kFontTable}},
      {"colortbl", {Word::kColourTable}},
      {"stylesheet", {Word::kSkipDestination}},
      {"info", {Word::kSkipDestination}},
      {"filetbl", {Word::kSkipDestination}},
      {"revtbl", {Word::kSkipDestination}},
      {"listtable", {Word::kSkipDestination}},
      {"listoverridetable", {Word::kSkipDestination}},
      {"rsidtbl", {Word::kSkipDestination}},
      {"generator", {Word::kSkipDestination}},
      {"header", {Word::kSkipDestination}},
      {"headerl", {Word::kSkipDestination}},
      {"headerr", {Word::kSkipDestination}},
      {"headerf", {Word::kSkipDestination}},
      {"footer", {Word::kSkipDestination}},
      {"footerl", {Word::kSkipDestination}},
      {"footerr", {Word::kSkipDestination}},
      {"footerf", {Word::kSkipDestination}},
      {"footnote", {Word::kSkipDestination}},
      {"annotation", {Word::kSkipDestination}},
      {"atnid", {Word::kSkipDestination}},
      {"atnauthor", {Word::kSkipDestination}},
      {"fldinst", {Word::kSkipDestination}},
      {"nonshppict", {Word::kSkipDestination}},  // the fallback copy of a \shppict picture
      {"objdata", {Word::kSkipDestination}},
      {"template", {Word::kSkipDestination}},
      {"xe", {Word::kSkipDestination}},
      {"tc", {Word::kSkipDestination}},
      {"txe", {Word::kSkipDestination}},
      {"rxe", {Word::kSkipDestination}},
      {"ftnsep", {Word::kSkipDestination}},
      {"ftnsepc", {Word::kSkipDestination}},
      {"ftncn", {Word::kSkipDestination}},
      {"aftnsep", {Word::kSkipDestination}},
      {"aftnsepc", {Word::kSkipDestination}},
      {"aftncn", {Word::kSkipDestination}},
      {"shppict", {Word::kTextDestination}},
      {"pict", {Word::kPicture}},
      // Characters.
      {"u", {Word::kUnicode}},
      {"uc", {Word::kUnicodeSkip}},
      {"bin", {Word::kBinary}},
      {"bullet", {Word::kCharacter, 0x2022}},
      {"emdash", {Word::kCharacter, 0x2014}},
      {"endash", {Word::kCharacter, 0x2013}},
      {"emspace", {Word::kCharacter, 0x2003}},
      {"enspace", {Word::kCharacter, 0x2002}},
      {"qmspace", {Word::kCharacter, 0x2005}},
      {"lquote", {Word::kCharacter, 0x2018}},
      {"rquote", {Word::kCharacter, 0x2019}},
      {"ldblquote", {Word::kCharacter, 0x201C}},
      {"rdblquote", {Word::kCharacter, 0x201D}},
      {"zwj", {Word::kCharacter, 0x200D}},
      {"zwnj", {Word::kCharacter, 0x200C}},
      {"zwbo", {Word::kCharacter, 0x200B}},
      {"ltrmark", {Word::kCharacter, 0x200E}},
      {"rtlmark", {Word::kCharacter, 0x200F}},
      // Breaks.
      {"par", {Word::kParagraph}},
      {"page", {Word::kSoftParagraph}},
      {"sect", {Word::kSoftParagraph}},
      {"row", {Word::kSoftParagraph}},
      {"nestrow", {Word::kSoftParagraph}},
      {"line", {Word::kLine}},
      {"tab", {Word::kTab}},
      {"cell", {Word::kTab}},
      {"nestcell", {Word::kTab}},
      // Paragraph format.
      {"pard", {Word::kParagraphDefault}},
      {"ql", {Word::kAlignLeft}},
      {"qc", {Word::kAlignCenter}},
      {"qr", {Word::kAlignRight}},
      {"qj", {Word::kAlignJustify}},
      {"qd", {Word::kAlignJustify}},
      {"sb", {Word::kSpaceBefore}},
      {"sa", {Word::kSpaceAfter}},
      {"li", {Word::kLeftIndent}},
      {"ri", {Word::kRightIndent}},
      {"fi", {Word::kFirstIndent}},
      // Character format.
      {"plain", {Word::kPlain}},
      {"b", {Word::kBold}},
      {"i", {Word::kItalic}},
      {"ul", {Word::kUnderline}},
      {"uld", {Word::kUnderline}},
      {"uldash", {Word::kUnderline}},
      {"uldashd", {Word::kUnderline}},
      {"uldashdd", {Word::kUnderline}},
      {"uldb", {Word::kUnderline}},
      {"ulhwave", {Word::kUnderline}},
      {"ulldash", {Word::kUnderline}},
      {"ulth", {Word::kUnderline}},
      {"ulthd", {Word::kUnderline}},
      {"ulthdash", {Word::kUnderline}},
      {"ulthdashd", {Word::kUnderline}},
      {"ulthdashdd", {Word::kUnderline}},
      {"ulthldash", {Word::kUnderline}},
      {"ululdbwave", {Word::kUnderline}},
      {"ulw", {Word::kUnderline}},
      {"ulwave", {Word::kUnderline}},
      {"ulnone", {Word::kUnderlineNone}},
      {"strike", {Word::kStrike}},
      {"striked", {Word::kStrike}},
      {"super", {Word::kSuper}},
      {"sub", {Word::kSub}},
      {"nosupersub", {Word::kNoSuperSub}},
      {"v", {Word::kHidden}},
      {"fs", {Word::kFontSize}},
      {"cf", {Word::kColour}},
      {"cb", {Word::kBackground}},
      {"highlight", {Word::kBackground}},
      {"f", {Word::kFont}},
      {"deff", {Word::kDefaultFont}},
      // Colour table, font table.
      {"red", {Word::kRed}},
      {"green", {Word::kGreen}},
      {"blue", {Word::kBlue}},
      {"fcharset", {Word::kFontCharset}},
      // Pictures.
      {"pngblip", {Word::kPngBlip}},
      {"jpegblip", {Word::kJpegBlip}},
      {"emfblip", {Word::kOtherBlip}},
      {"wmetafile", {Word::kOtherBlip}},
      {"macpict", {Word::kOtherBlip}},
      {"pmmetafile", {Word::kOtherBlip}},
      {"dibitmap", {Word::kOtherBlip}},
      {"wbitmap", {Word::kOtherBlip}},
      {"picwgoal", {Word::kPictureWidthGoal}},
      {"pichgoal", {Word::kPictureHeightGoal}},
      {"picscalex", {Word::kPictureScaleX}},
      {"picscaley", {Word::kPictureScaleY}},
  };
  return kWords;
}

bool IsDestination(Word word) {
  return word == Word::kSkipDestination || word == Word::kTextDestination || word == Word::kFontTable ||
         word == Word::kColourTable || word == Word::kPicture;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-8 of every Windows-1252 byte, escaped for HTML; control characters are empty.
const std::array<std::string, 256>& Cp1252Html() {
  static const std::array<std::string, 256> kTable = [] {
    std::array<std::string, 256> table;
    for (int byte = 0x20; byte < 256; ++byte) {
      if (byte == 0x7F) continue;
      table[byte] = Cp1252ToUtf8(std::string(1, static_cast<char>(byte)));
    }
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    table['&'] = "&amp;";
    return table;
  }();
  return kTable;
}

void AppendBase64(std::string& out, const std::vector<std::uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == bytes.size()) {
    const std::uint32_t v = bytes[i] << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
}

void AppendColour(std::string& out, std::int32_t rgb) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '#';
  for (int shift = 20; shift >= 0; shift -= 4) out += kHex[(rgb >> shift) & 0xF];
}

void AppendPixels(std::string& out, int twips) {
  // Rounded to the nearest pixel, halves away from zero.
  const int pixels = (twips >= 0 ? twips + kTwipsPerPixel / 2 : twips - kTwipsPerPixel / 2) / kTwipsPerPixel;
  out += std::to_string(pixels);
  out += "px";
}

void AppendFontSize(std::string& out, int halfPoints) {
  out += "font-size:";
  out += std::to_string(halfPoints / 2);
  if (halfPoints % 2 != 0) out += ".5";
  out += "pt";
}

// A picture being read: its kind, its bytes and the size it is shown at.
struct Picture {
  enum class Kind : std::uint8_t { kUnknown, kPng, kJpeg, kOther } kind = Kind::kUnknown;
  std::vector<std::uint8_t> bytes;
  int pendingNibble = -1;  // the high half of a byte whose low half is still to come
  int widthGoal = 0;       // twips, 0: the picture's own size
  int heightGoal = 0;
  int scaleX = 100;  // percent
  int scaleY = 100;
};

class RtfReader {
 public:
  explicit RtfReader(std::string_view rtf) : rtf_(rtf), limit_(MaxRichTextHtmlBytes(rtf.size())) {}

  Status Convert(std::size_t start, std::string& html) {
    pos_ = start;
    while (pos_ < rtf_.size() && !tooLarge_) {
      const char c = rtf_[pos_];
      if (c == '\\') {
        ReadControl();
        continue;
      }
      ++pos_;
      if (c == '\r' || c == '\n') continue;  // line ends in the file are not text
      if (c == '{' || c == '}') {
        unicodeSkipLeft_ = 0;  // a group ends a Unicode fallback
        if (starred_) Star(std::nullopt);
        if (c == '{') {
          if (stack_.size() >= kMaxRichTextGroupDepth) {
            return Status::Error("groups are nested deeper than " + std::to_string(kMaxRichTextGroupDepth));
          }
          stack_.push_back(stack_.empty() ? GroupState{} : stack_.back());
        } else {
          CloseGroup();
          if (stack_.empty()) break;  // the end of the document; anything after it is not read
        }
        continue;
      }
      if (unicodeSkipLeft_ > 0) {
        --unicodeSkipLeft_;
        continue;
      }
      if (starred_) Star(std::nullopt);
      if (c == '\t') {
        Tab();
      } else {
        Byte(static_cast<unsigned char>(c));
      }
    }
    // Input that ends inside groups: close them, which writes out what they hold.
    while (!stack_.empty() && !tooLarge_) CloseGroup();
    if (tooLarge_ || html_.size() > limit_) {
      return Status::Error("the page is too large to show (over " + std::to_string(limit_) +
                           " bytes of HTML)");
    }
    html = std::move(html_);
    return Status::Ok();
  }

 private:
  GroupState& State() { return stack_.back(); }

  // --- Tokens ---

  // A control word or control symbol at pos_ (a backslash).
  void ReadControl() {
    ++pos_;
    if (pos_ >= rtf_.size()) return;
    const char c = rtf_[pos_];
    if (IsLetter(c)) {
      const std::size_t start = pos_;
      while (pos_ < rtf_.size() && IsLetter(rtf_[pos_])) ++pos_;
      const std::string_view name = rtf_.substr(start, pos_ - start);
      std::optional<int> parameter;
      bool negative = false;
      if (pos_ + 1 < rtf_.size() && rtf_[pos_] == '-' && IsDigit(rtf_[pos_ + 1])) {
        negative = true;
        ++pos_;
      }
      if (pos_ < rtf_.size() && IsDigit(rtf_[pos_])) {
        std::int64_t value = 0;
        while (pos_ < rtf_.size() && IsDigit(rtf_[pos_])) {
          value = std::min(value * 10 + (rtf_[pos_] - '0'), kMaxParameter);
          ++pos_;
        }
        parameter = static_cast<int>(negative ? -value : value);
      }
      if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
      ControlWord(name, parameter);
      return;
    }
    ++pos_;
    if (c == '\'') {
      // Two hexadecimal digits; an escape cut short takes the digit it has and gives nothing.
      int value = 0;
      int digits = 0;
      while (digits < 2 && pos_ < rtf_.size() && HexValue(rtf_[pos_]) >= 0) {
        value = value * 16 + HexValue(rtf_[pos_++]);
        ++digits;
      }
      if (digits < 2) value = -1;
      if (unicodeSkipLeft_ > 0) {
        --unicodeSkipLeft_;
        return;
      }
      if (starred_) Star(std::nullopt);
      if (value >= 0) Byte(static_cast<unsigned char>(value));
      return;
    }
    if (unicodeSkipLeft_ > 0) {
      --unicodeSkipLeft_;
      return;
    }
    if (c == '*') {
      starred_ = true;
      return;
    }
    if (starred_) Star(std::nullopt);
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Byte(static_cast<unsigned char>(c));
        break;
      case '~':
        Character(0x00A0);
        break;
      case '-':
        Character(0x00AD);
        break;
      case '_':
        Character(0x2011);
        break;
      case '\r':
      case '\n':
        ParagraphMark(true);
        break;
      case '\t':
        Tab();
        break;
      default:
        break;  // \: \| and unknown symbols
    }
  }

  // After \*: a destination this reader knows is read as such; anything else skips the group.
  // Returns whether the word goes on to be handled.
  bool Star(const std::optional<Word>& word) {
    starred_ = false;
    if (word && IsDestination(*word)) return true;
    if (!stack_.empty()) State().destination = Destination::kSkip;
    return false;
  }

  void ControlWord(std::string_view name, std::optional<int> parameter) {
    const auto found = Words().find(name);
    const std::optional<Word> word =
        found == Words().end() ? std::nullopt : std::optional(found->second.word);
    // \bin's data is never text, even inside a fallback or a skipped group.
    if (word == Word::kBinary) {
      const std::size_t count = static_cast<std::size_t>(std::max(parameter.value_or(0), 0));
      Binary(std::min(count, rtf_.size() - pos_));
      return;
    }
    if (unicodeSkipLeft_ > 0) {
      --unicodeSkipLeft_;
      return;
    }
    if (starred_ && !Star(word)) return;
    if (!word || stack_.empty()) return;
    const Word kind = *word;
    const int value = parameter.value_or(1);
    const bool on = parameter.value_or(1) != 0;
    GroupState& state = State();
    CharFormat& chars = state.chars;
    ParaFormat& para = state.para;
    switch (kind) {
      case Word::kSkipDestination:
        state.destination = Destination::kSkip;
        break;
      case Word::kTextDestination:
        break;
      case Word::kFontTable:
        if (state.destination == Destination::kText) state.destination = Destination::kFontTable;
        break;
      case Word::kColourTable:
        if (state.destination == Destination::kText) {
          state.destination = Destination::kColourTable;
          colours_.clear();
          colourEntry_ = {};
        }
        break;
      case Word::kPicture:
        StartPicture();
        break;
      case Word::kCharacter:
        Character(found->second.character);
        break;
      case Word::kUnicode:
        Unicode(parameter.value_or(0));
        break;
      case Word::kUnicodeSkip:
        state.unicodeSkip = std::clamp(parameter.value_or(1), 0, kMaxUnicodeSkip);
        break;
      case Word::kBinary:
        break;
      case Word::kParagraph:
        ParagraphMark(true);
        break;
      case Word::kSoftParagraph:
        ParagraphMark(false);
        break;
      case Word::kLine:
        Text("<br />");  // markup that counts as text of the current format
        break;
      case Word::kTab:
        Tab();
        break;
      case Word::kParagraphDefault:
        para = ParaFormat{};
        break;
      case Word::kAlignLeft:
        para.align = Align::kLeft;
        break;
      case Word::kAlignCenter:
        para.align = Align::kCenter;
        break;
      case Word::kAlignRight:
        para.align = Align::kRight;
        break;
      case Word::kAlignJustify:
        para.align = Align::kJustify;
        break;
      case Word::kSpaceBefore:
        para.spaceBefore = std::clamp(parameter.value_or(0), 0, kMaxTwips);
        break;
      case Word::kSpaceAfter:
        para.spaceAfter = std::clamp(parameter.value_or(0), 0, kMaxTwips);
        break;
      case Word::kLeftIndent:
        para.leftIndent = std::clamp(parameter.value_or(0), -kMaxTwips, kMaxTwips);
        break;
      case Word::kRightIndent:
        para.rightIndent = std::clamp(parameter.value_or(0), -kMaxTwips, kMaxTwips);
        break;
      case Word::kFirstIndent:
        para.firstIndent = std::clamp(parameter.value_or(0), -kMaxTwips, kMaxTwips);
        break;
      case Word::kPlain:
        chars = CharFormat{};
        chars.symbolFont = symbolFonts_.count(defaultFont_) != 0;
        break;
      case Word::kBold:
        chars.bold = on;
        break;
      case Word::kItalic:
        chars.italic = on;
        break;
      case Word::kUnderline:
        chars.underline = on;
        break;
      case Word::kUnderlineNone:
        chars.underline = false;
        break;
      case Word::kStrike:
        chars.strike = on;
        break;
      case Word::kSuper:
        chars.vertical = on ? Vertical::kSuper : Vertical::kBaseline;
        break;
      case Word::kSub:
        chars.vertical = on ? Vertical::kSub : Vertical::kBaseline;
        break;
      case Word::kNoSuperSub:
        chars.vertical = Vertical::kBaseline;
        break;
      case Word::kHidden:
        chars.hidden = on;
        break;
      case Word::kFontSize:
        // No size or a size below one half-point is the default size.
        chars.halfPoints =
            parameter.value_or(0) > 0 ? std::min(*parameter, kMaxHalfPoints) : kDefaultHalfPoints;
        break;
      case Word::kColour:
        chars.colour = parameter.value_or(0);
        break;
      case Word::kBackground:
        chars.background = parameter.value_or(0);
        break;
      case Word::kFont:
        if (state.destination == Destination::kFontTable) {
          fontTableFont_ = parameter.value_or(0);
        } else {
          chars.symbolFont = symbolFonts_.count(parameter.value_or(0)) != 0;
        }
        break;
      case Word::kDefaultFont:
        defaultFont_ = parameter.value_or(0);
        break;
      case Word::kRed:
      case Word::kGreen:
      case Word::kBlue:
        if (state.destination == Destination::kColourTable) {
          const int shift = kind == Word::kRed ? 16 : kind == Word::kGreen ? 8 : 0;
          colourEntry_.rgb = (colourEntry_.rgb & ~(0xFF << shift)) | (std::clamp(value, 0, 255) << shift);
          colourEntry_.automatic = false;
        }
        break;
      case Word::kFontCharset:
        // Character set 2 is the symbol set: there \'b7 is a bullet, not a middle dot.
        if (state.destination == Destination::kFontTable && value == 2) symbolFonts_.insert(fontTableFont_);
        break;
      case Word::kPngBlip:
      case Word::kJpegBlip:
      case Word::kOtherBlip:
        if (state.destination == Destination::kPicture) {
          picture_.kind = kind == Word::kPngBlip    ? Picture::Kind::kPng
                          : kind == Word::kJpegBlip ? Picture::Kind::kJpeg
                                                    : Picture::Kind::kOther;
        }
        break;
      case Word::kPictureWidthGoal:
        if (state.destination == Destination::kPicture) picture_.widthGoal = std::clamp(value, 0, kMaxTwips);
        break;
      case Word::kPictureHeightGoal:
        if (state.destination == Destination::kPicture) picture_.heightGoal = std::clamp(value, 0, kMaxTwips);
        break;
      case Word::kPictureScaleX:
        if (state.destination == Destination::kPicture) picture_.scaleX = std::clamp(value, 1, 1000);
        break;
      case Word::kPictureScaleY:
        if (state.destination == Destination::kPicture) picture_.scaleY = std::clamp(value, 1, 1000);
        break;
    }
  }

  // --- Groups ---

  void CloseGroup() {
    if (stack_.size() == pictureDepth_) FinishPicture();
    if (stack_.size() == 1) WriteParagraph(false);  // the document's last paragraph may lack its mark
    stack_.pop_back();
  }

  // --- Text ---

  // A byte of text: Windows-1252 in the page, a hexadecimal digit in a picture, an entry's end in the
  // colour table.
  void Byte(unsigned char byte) {
    if (stack_.empty()) return;
    switch (State().destination) {
      case Destination::kText:
        if (byte == 0xB7 && State().chars.symbolFont) {
          Character(0x2022);
        } else {
          Text(Cp1252Html()[byte]);
        }
        break;
      case Destination::kColourTable:
        if (byte == ';' && colours_.size() < kMaxColours) {
          colours_.push_back(colourEntry_);
          colourEntry_ = {};
        }
        break;
      case Destination::kPicture:
        if (const int nibble = HexValue(static_cast<char>(byte)); nibble >= 0) {
          if (picture_.pendingNibble < 0) {
            picture_.pendingNibble = nibble;
          } else {
            picture_.bytes.push_back(static_cast<std::uint8_t>(picture_.pendingNibble * 16 + nibble));
            picture_.pendingNibble = -1;
          }
        }
        break;
      case Destination::kSkip:
      case Destination::kFontTable:
        break;
    }
  }

  // \bin: `count` bytes of binary data at pos_, picture data inside a picture and skipped elsewhere.
  void Binary(std::size_t count) {
    if (!stack_.empty() && State().destination == Destination::kPicture) {
      picture_.bytes.insert(picture_.bytes.end(), rtf_.begin() + pos_, rtf_.begin() + pos_ + count);
    }
    pos_ += count;
  }

  void Unicode(int parameter) {
    unicodeSkipLeft_ = State().unicodeSkip;
    // Parameters are signed 16-bit numbers: -1 is U+FFFF.
    const std::int64_t value = parameter < 0 ? parameter + 65536 : parameter;
    const char32_t cp = value >= 0 && value <= 0xFFFF ? static_cast<char32_t>(value) : kReplacement;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (highSurrogate_) {
        highSurrogate_ = 0;
        Character(kReplacement);
      }
      highSurrogate_ = cp;
      return;
    }
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      const char32_t high = highSurrogate_;
      highSurrogate_ = 0;
      Character(high ? 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00) : kReplacement);
      return;
    }
    Character(cp);
  }

  void Character(char32_t cp) {
    if (cp == '\t') return Tab();
    // Control characters (C0 and C1) are not text; U+FFFE and U+FFFF are not characters.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xFFFE || cp == 0xFFFF) return;
    if (cp < 0x80) return Text(Cp1252Html()[cp]);
    std::string utf8;
    AppendUtf8(utf8, cp);
    Text(utf8);
  }

  void Tab() { Text("\t"); }

  // HTML text (already escaped) in the current format.
  void Text(std::string_view html) {
    if (stack_.empty()) return;
    const GroupState& state = State();
    if (state.destination != Destination::kText || state.chars.hidden || html.empty()) return;
    if (highSurrogate_) {
      highSurrogate_ = 0;
      Text("\xEF\xBF\xBD");  // a lone high surrogate
    }
    const RunFormat format = Resolve(state.chars);
    if (runOpen_ && !(format == runFormat_)) CloseRun();
    if (!runOpen_) {
      html_ += "<span style=\"";
      AppendSpanStyle(html_, format);
      html_ += "\">";
      runOpen_ = true;
      runFormat_ = format;
    }
    html_ += html;
    CheckSize();
  }

  RunFormat Resolve(const CharFormat& chars) const {
    RunFormat format;
    format.bold = chars.bold;
    format.italic = chars.italic;
    format.underline = chars.underline;
    format.strike = chars.strike;
    format.vertical = chars.vertical;
    format.halfPoints = chars.halfPoints;
    format.colour = ColourAt(chars.colour);
    format.background = ColourAt(chars.background);
    return format;
  }

  // The RGB value of colour-table entry `index`, or -1 for "automatic" and entries that do not exist.
  std::int32_t ColourAt(int index) const {
    if (index <= 0 || static_cast<std::size_t>(index) >= colours_.size()) return -1;
    const ColourEntry& entry = colours_[static_cast<std::size_t>(index)];
    return entry.automatic ? -1 : entry.rgb;
  }

  // --- Output ---

  void CloseRun() {
    if (!runOpen_) return;
    html_ += "</span>";
    runOpen_ = false;
  }

  static void AppendSpanStyle(std::string& out, const RunFormat& format) {
    if (format.bold) out += "font-weight:bold; ";
    if (format.italic) out += "font-style:italic; ";
    if (format.underline && format.strike) {
      out += "text-decoration:underline line-through; ";
    } else if (format.underline) {
      out += "text-decoration:underline; ";
    } else if (format.strike) {
      out += "text-decoration:line-through; ";
    }
    if (format.vertical == Vertical::kSuper) out += "vertical-align:super; ";
    if (format.vertical == Vertical::kSub) out += "vertical-align:sub; ";
    if (format.colour >= 0) {
      out += "color:";
      AppendColour(out, format.colour);
      out += "; ";
    }
    if (format.background >= 0) {
      out += "background-color:";
      AppendColour(out, format.background);
      out += "; ";
    }
    AppendFontSize(out, format.halfPoints);
  }

  // A paragraph mark in the input: it ends a paragraph of the page text only.
  void ParagraphMark(bool explicitMark) {
    if (!stack_.empty() && State().destination == Destination::kText) WriteParagraph(explicitMark);
  }

  // Writes out the current paragraph with the current paragraph format: its content is already in
  // the page from paragraphStart_ on, and its opening tag goes in front of it (one move of the
  // paragraph, so linear in all). A paragraph with nothing in it is written only for an explicit mark
  // (\par), as an empty line of the mark's font size.
  void WriteParagraph(bool explicitMark) {
    CloseRun();
    const bool empty = html_.size() == paragraphStart_;
    if (empty && !explicitMark) return;
    const GroupState& state = State();
    const ParaFormat& para = state.para;
    std::string open = "<p style=\"margin-top:";
    AppendPixels(open, para.spaceBefore);
    open += "; margin-bottom:";
    AppendPixels(open, para.spaceAfter);
    if (para.leftIndent != 0) {
      open += "; margin-left:";
      AppendPixels(open, para.leftIndent);
    }
    if (para.rightIndent != 0) {
      open += "; margin-right:";
      AppendPixels(open, para.rightIndent);
    }
    if (para.firstIndent != 0) {
      open += "; text-indent:";
      AppendPixels(open, para.firstIndent);
    }
    switch (para.align) {
      case Align::kLeft:
        break;
      case Align::kCenter:
        open += "; text-align:center";
        break;
      case Align::kRight:
        open += "; text-align:right";
        break;
      case Align::kJustify:
        open += "; text-align:justify";
        break;
    }
    // RTF keeps every space and tab as written.
    open += "; white-space:pre-wrap";
    if (empty) {
      // Qt's own mark for an empty paragraph: the <br /> gives it a line without adding one.
      open += "; -qt-paragraph-type:empty; ";
      AppendFontSize(open, state.chars.halfPoints);
      html_ += open;
      html_ += "\"><br /></p>";
    } else {
      open += "\">";
      html_.insert(paragraphStart_, open);
      html_ += "</p>";
    }
    paragraphStart_ = html_.size();
    CheckSize();
  }

  void StartPicture() {
    GroupState& state = State();
    if (state.destination != Destination::kText || pictureDepth_ != 0) {
      state.destination = Destination::kSkip;
      return;
    }
    state.destination = state.chars.hidden ? Destination::kSkip : Destination::kPicture;
    if (state.destination != Destination::kPicture) return;
    picture_ = Picture{};
    pictureDepth_ = stack_.size();
  }

  // Writes out the picture whose group is closing: PNG and JPEG with their own signature as an inline
  // image; other kinds, and data that is not what the group says, are dropped.
  void FinishPicture() {
    pictureDepth_ = 0;
    Picture picture = std::move(picture_);
    picture_ = Picture{};
    static constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto startsWith = [&picture](const std::uint8_t* prefix, std::size_t size) {
      return picture.bytes.size() >= size && std::equal(prefix, prefix + size, picture.bytes.begin());
    };
    const char* type = nullptr;
    if (picture.kind == Picture::Kind::kPng && startsWith(kPngSignature, sizeof kPngSignature)) {
      type = "image/png";
    }
    static constexpr std::uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
    if (picture.kind == Picture::Kind::kJpeg && startsWith(kJpegSignature, sizeof kJpegSignature)) {
      type = "image/jpeg";
    }
    if (type == nullptr) return;
    // The picture is text of the paragraph it sits in.
    CloseRun();
    html_ += "<img src=\"data:";
    html_ += type;
    html_ += ";base64,";
    AppendBase64(html_, picture.bytes);
    html_ += '"';
    if (picture.widthGoal > 0 && picture.heightGoal > 0) {
      const auto pixels = [](int twips, int percent) {
        const std::int64_t scaled = static_cast<std::int64_t>(twips) * percent / 100;
        return std::clamp<std::int64_t>((scaled + kTwipsPerPixel / 2) / kTwipsPerPixel, 1, kMaxPicturePixels);
      };
      html_ += " width=\"" + std::to_string(pixels(picture.widthGoal, picture.scaleX)) + "\"";
      html_ += " height=\"" + std::to_string(pixels(picture.heightGoal, picture.scaleY)) + "\"";
    }
    html_ += " />";
    CheckSize();
  }

  void CheckSize() {
    if (html_.size() > limit_) tooLarge_ = true;
  }

  struct ColourEntry {
    bool automatic = true;
    std::int32_t rgb = 0;
  };

  std::string_view rtf_;
  std::size_t pos_ = 0;
  std::size_t limit_;
  bool tooLarge_ = false;
  std::vector<GroupState> stack_;
  bool starred_ = false;     // a \* waits for its destination word
  int unicodeSkipLeft_ = 0;  // fallback characters still to skip after \uN
  char32_t highSurrogate_ = 0;
  std::vector<ColourEntry> colours_;
  ColourEntry colourEntry_;
  std::set<int> symbolFonts_;
  int fontTableFont_ = 0;
  int defaultFont_ = 0;
  Picture picture_;
  std::size_t pictureDepth_ = 0;  // stack size of the open picture's group; 0: none
  bool runOpen_ = false;          // a <span> is open in html_, with runFormat_
  RunFormat runFormat_;
  std::string html_;                // the page so far; the open paragraph has no opening tag yet
  std::size_t paragraphStart_ = 0;  // where the open paragraph's content starts in html_
};

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&lower](char x, char y) { return lower(x) == lower(y); });
}

std::string CannotShow(const std::filesystem::path& path, std::string_view reason) {
  return "<p>The page " + EscapeHtml(ValidUtf8(path.string())) +
         " cannot be shown: " + EscapeHtml(ValidUtf8(reason)) + ".</p>";
}

}  // namespace

Status RtfToHtml(std::string_view rtf, std::string& html) {
  // A byte-order mark or blank lines before the document are tolerated; anything else is not RTF.
  std::size_t start = 0;
  if (rtf.starts_with("\xEF\xBB\xBF")) start = 3;
  while (start < rtf.size() &&
         (rtf[start] == ' ' || rtf[start] == '\t' || rtf[start] == '\r' || rtf[start] == '\n')) {
    ++start;
  }
  if (!rtf.substr(start).starts_with("{\\rtf")) return Status::Error("not an RTF file");
  RtfReader reader(rtf);
  return reader.Convert(start, html);
}

std::filesystem::path FindPageFile(const std::filesystem::path& dir, std::string_view name) {
  const std::filesystem::path exact = dir / std::filesystem::path(name);
  std::error_code error;
  if (std::filesystem::exists(exact, error) || name.empty() || name.find('/') != std::string_view::npos) {
    return exact;
  }
  std::optional<std::string> best;
  std::filesystem::directory_iterator entries(dir.empty() ? std::filesystem::path(".") : dir, error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    const std::string entryName = entries->path().filename().string();
    if (EqualIgnoringAsciiCase(entryName, name) && (!best || entryName < *best)) best = entryName;
  }
  return best ? dir / *best : exact;
}

std::string LoadRichTextPage(const std::filesystem::path& path) {
  const std::filesystem::path file = FindPageFile(path.parent_path(), path.filename().string());
  std::vector<std::uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(file, kMaxRichTextBytes, bytes, reason)) return CannotShow(path, reason);
  std::string html;
  const Status status =
      RtfToHtml(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), html);
  if (!status.ok) return CannotShow(file, status.message);
  return html;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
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
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace oxa
