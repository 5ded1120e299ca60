// Cost of reading a rich-text page, by input size: a page as an office suite writes it (many control
// words a character) repeated up to the largest page file, and the shapes hostile input takes (groups at
// the depth limit with a format change every character, a giant picture). The reader makes one pass, so
// for the office page and the picture the time per byte stays flat from 4 KiB to 4 MiB (fitted O(N)).
// The format-change shape writes 6.5 bytes of HTML a byte, 26 MB in one paragraph at 4 MiB: there the
// time per byte rises with the size of the page in memory (page faults and copies of the growing
// string), so it has no fitted complexity; it shows what the worst page costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/rich_text.h"

namespace {

std::string ReadFixture(const char* name) {
  std::ifstream in(std::filesystem::path(OXA_SOURCE_DIR) / "tests/fixtures/rtf" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The body of `page` (inside its outer group), once and then repeated while the document stays
// within `bytes` bytes.
std::string Repeated(const std::string& page, std::size_t bytes) {
  const std::string body = page.substr(1, page.rfind('}') - 1);
  std::string rtf = "{" + body;
  while (rtf.size() + body.size() + 1 < bytes) rtf += body;
  return rtf + "}";
}

void Convert(benchmark::State& state, const std::string& rtf) {
  std::string html;
  for (auto _ : state) {
    const oxa::Status status = oxa::RtfToHtml(rtf, html);
    if (!status.ok) state.SkipWithError(status.message.c_str());
    benchmark::DoNotOptimize(html.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
  state.SetComplexityN(static_cast<std::int64_t>(rtf.size()));
}

void BM_RtfOfficeSuitePage(benchmark::State& state) {
  Convert(state, Repeated(ReadFixture("office_suite.rtf"), static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_RtfOfficeSuitePage)->RangeMultiplier(8)->Range(4 << 10, 4 << 20)->Complexity();

void BM_RtfDeepGroupsAndFormatChanges(benchmark::State& state) {
  std::string rtf = "{\\rtf1 " + std::string(254, '{');
  while (rtf.size() < static_cast<std::size_t>(state.range(0))) rtf += "{\\b a}{\\i\\cf1 b}\\u8364?";
  Convert(state, rtf + std::string(255, '}'));
}
BENCHMARK(BM_RtfDeepGroupsAndFormatChanges)->RangeMultiplier(8)->Range(4 << 10, 4 << 20);

void BM_RtfGiantPicture(benchmark::State& state) {
  std::string rtf = "{\\rtf1{\\pict\\pngblip 89504e470d0a1a0a";
  rtf.resize(static_cast<std::size_t>(state.range(0)), '7');
  Convert(state, rtf + "}}");
}
BENCHMARK(BM_RtfGiantPicture)->RangeMultiplier(8)->Range(4 << 10, 4 << 20)->Complexity();

}  // namespace
