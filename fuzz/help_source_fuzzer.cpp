// The help compiler over any source text (first byte: bit 0 set reads it as UTF-8). A source
// that compiles gives a file the reader opens, whose topics, names and index are the compiled
// ones, and whose listing compiles back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/help_compile.h"
#include "fuzz/support/scratch_directory.h"
#include "screen/help_file.h"
#include "tools/vdhelpc/help_listing.h"
#include "tools/vdhelpc/utf8_source.h"

namespace {

// Every defined topic reads back as compiled; the numbers in between are absent.
void CheckReadsAsCompiled(screen::HelpFile* file, const help_compiler::HelpSource& source) {
  const int highest = source.topics.empty() ? 0 : source.topics.rbegin()->first;
  FUZZ_CHECK(file->Header().topicCount == highest);
  for (int topic = 1; topic <= highest; ++topic) {
    std::string text;
    const screen::HelpStatus status = file->ReadTopicText(topic, &text);
    const auto defined = source.topics.find(topic);
    if (defined == source.topics.end()) {
      FUZZ_CHECK(status == screen::HelpStatus::kAbsentTopic);
      continue;
    }
    FUZZ_CHECK(status == screen::HelpStatus::kOk);
    // The packed form may end in a filler half byte, which decodes to one byte past the end.
    const std::string& compiled = defined->second.text;
    FUZZ_CHECK(text.compare(0, compiled.size(), compiled) == 0);
    FUZZ_CHECK(text.size() <= compiled.size() + 1);
    screen::HelpName name;
    FUZZ_CHECK(file->ReadTopicName(topic, &name) == screen::HelpStatus::kOk);
    FUZZ_CHECK(name.text == defined->second.name);
    if (!name.text.empty()) FUZZ_CHECK(name.searchable == defined->second.searchable);
  }
  std::vector<int> index;
  FUZZ_CHECK(file->ReadIndex(&index) == screen::HelpStatus::kOk);
  FUZZ_CHECK(index == source.index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  std::vector<std::string> lines = fuzz_support::ReadSourceLines(
      "SOURCE.TXT", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (utf8) {
    for (std::string& line : lines) {
      std::string converted, problem;
      if (!help_compiler::CodePageFromUtf8(line, &converted, &problem)) return 0;
      line = std::move(converted);
    }
  }
  help_compiler::HelpSource source;
  std::string bytes;
  if (!fuzz_support::CompileHelpSource(lines, &source, &bytes)) return 0;

  screen::HelpFile file;
  FUZZ_CHECK(file.Open(fuzz_support::WriteScratchFile("COMPILED.HLP", bytes)).ok());
  CheckReadsAsCompiled(&file, source);

  std::vector<std::string> listing;
  std::string failure;
  FUZZ_CHECK_SAYING(help_compiler::ListHelpFile(&file, &listing, &failure), failure);
  if (utf8) {
    for (std::string& line : listing) {
      std::string back, problem;
      FUZZ_CHECK_SAYING(
          help_compiler::CodePageFromUtf8(help_compiler::Utf8FromCodePage(line), &back, &problem),
          problem);
      FUZZ_CHECK(back == line);
    }
  }
  listing = fuzz_support::WriteAndReadSource("LISTING.TXT", listing);
  help_compiler::HelpSource again;
  std::string recompiled;
  FUZZ_CHECK(fuzz_support::CompileHelpSource(listing, &again, &recompiled));
  FUZZ_CHECK(recompiled == bytes);
  return 0;
}
