// oxa_malfunction_help: writes the help page of the malfunction library from the library table.
//
//   oxa_malfunction_help [FRAME]                  print the page on the standard output
//   oxa_malfunction_help --check PAGE [FRAME]     exit 1 when PAGE differs from what it would print
//
// FRAME is the page's hand-written frame (default: help/tools/malfunctions_frame.htm of the source
// tree). Regenerate the checked-in page with
//   build/tools/malfunction_help/oxa_malfunction_help > "help/html/Malfunctions.htm"
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/malfunction_help/malfunction_page.h"

namespace {

constexpr std::streamsize kMaxFileBytes = 4 << 20;

bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad() && static_cast<std::streamsize>(text.size()) <= kMaxFileBytes;
}

// The 1-based number of the first line where `a` and `b` differ.
std::size_t FirstDifferentLine(const std::string& a, const std::string& b) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
    if (a[i] == '\n') ++line;
  }
  return line;
}

int Usage() {
  std::fprintf(stderr,
               "usage: oxa_malfunction_help [FRAME]\n       oxa_malfunction_help --check PAGE [FRAME]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string checkPath;
  std::string framePath = OXA_MALFUNCTION_FRAME;
  int i = 1;
  if (i < argc && std::string(argv[i]) == "--check") {
    if (i + 1 >= argc) return Usage();
    checkPath = argv[i + 1];
    i += 2;
  }
  if (i < argc) framePath = argv[i++];
  if (i < argc || (!framePath.empty() && framePath[0] == '-')) return Usage();

  std::string frame;
  if (!ReadText(framePath, frame)) {
    std::fprintf(stderr, "oxa_malfunction_help: cannot read the frame %s\n", framePath.c_str());
    return 2;
  }
  std::string page;
  std::string error;
  if (!oxa::MalfunctionPage(frame, page, error)) {
    std::fprintf(stderr, "oxa_malfunction_help: %s: %s\n", framePath.c_str(), error.c_str());
    return 2;
  }
  if (checkPath.empty()) {
    std::cout << page;
    std::cout.flush();
    return std::cout ? 0 : 2;
  }

  std::string checkedIn;
  if (!ReadText(checkPath, checkedIn)) {
    std::fprintf(stderr, "oxa_malfunction_help: cannot read %s\n", checkPath.c_str());
    return 1;
  }
  if (checkedIn == page) {
    std::printf("%s matches the malfunction library\n", checkPath.c_str());
    return 0;
  }
  std::fprintf(
      stderr,
      "%s differs from the malfunction library (first at line %zu).\n"
      "The page is generated, never edited by hand: edit the library (root/core/malfunctions.cpp) or "
      "the frame (%s), then regenerate it:\n  %s \"%s\" > \"%s\"\n",
      checkPath.c_str(), FirstDifferentLine(checkedIn, page), framePath.c_str(), argv[0], framePath.c_str(),
      checkPath.c_str());
  return 1;
}
