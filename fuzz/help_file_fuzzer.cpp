// Any bytes as VDSETUP.HLP (after a frame of keys: byte 0 counts the key bytes that follow).
// Every topic the file holds is read and laid out, one is shown in the help window on the cell
// model with the keys, and the listing of the file, when it compiles, shows the same help.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/help_compile.h"
#include "fuzz/support/scratch_directory.h"
#include "screen/cells.h"
#include "screen/display.h"
#include "screen/help_file.h"
#include "screen/help_format.h"
#include "screen/help_text.h"
#include "screen/help_window.h"
#include "screen/keyboard.h"
#include "tools/vdhelpc/help_listing.h"

namespace {

// The keys the help window and its topic index answer to; kMouseLeft takes its cell from the
// next key byte.
const screen::Key kWindowKeys[] = {
    screen::keys::kEscape,       screen::keys::kUp,        screen::keys::kDown,
    screen::keys::kPageUp,       screen::keys::kPageDown,  screen::keys::kCtrlPageUp,
    screen::keys::kCtrlPageDown, screen::keys::kLeft,      screen::keys::kRight,
    screen::keys::kTab,          screen::keys::kShiftTab,  screen::keys::kEnter,
    screen::keys::kAltF1,        screen::keys::kF1,        screen::keys::kHome,
    screen::keys::kEnd,          screen::CtrlKey('Q'),     screen::CtrlKey('R'),
    screen::CtrlKey('C'),        screen::keys::kMouseLeft,
};
constexpr std::size_t kWindowKeyCount = sizeof kWindowKeys / sizeof kWindowKeys[0];

void ScriptKeys(std::string_view keyBytes) {
  screen::ScriptedKeys* keys = screen::UseScriptedKeys();
  for (std::size_t i = 0; i < keyBytes.size(); ++i) {
    const screen::Key key = kWindowKeys[static_cast<std::uint8_t>(keyBytes[i]) % kWindowKeyCount];
    if (key == screen::keys::kMouseLeft && i + 1 < keyBytes.size()) {
      const auto cell = static_cast<std::uint8_t>(keyBytes[++i]);
      keys->Click(screen::kHelpInterior.top - 1 + cell % 13,
                  screen::kHelpInterior.left - 1 + (cell / 13) % 66);
    } else {
      keys->Add(key);
    }
  }
}

// How many topics have an entry inside the file: those beyond cannot be read.
int TopicsInFile(const screen::HelpHeader& header, std::size_t fileSize) {
  const std::uint64_t table =
      screen::help_format::kHeaderSize +
      screen::help_format::kNameOffsetSize * std::uint64_t(header.topicCount) +
      header.nameTableSize +
      screen::help_format::kIndexEntrySize * std::uint64_t(header.indexCount);
  if (fileSize <= table) return 0;
  return static_cast<int>(std::min<std::uint64_t>(
      header.topicCount, (fileSize - table) / screen::help_format::kTopicEntrySize));
}

// A laid-out text refers only to its own lines and cross-references.
void CheckLayout(const screen::HelpText& text) {
  for (const screen::HelpCrossReference& reference : text.crossReferences) {
    FUZZ_CHECK(reference.line >= 0 && reference.line < text.LineCount());
    FUZZ_CHECK(reference.column >= 0 &&
               static_cast<std::size_t>(reference.column) <= text.lines[reference.line].size());
  }
  for (const auto& line : text.lines) {
    for (const screen::HelpCell& cell : line) {
      FUZZ_CHECK(cell.crossReference < static_cast<int>(text.crossReferences.size()));
      FUZZ_CHECK((cell.crossReference >= 0) == (cell.style == screen::HelpStyle::kCrossReference));
    }
  }
}

std::string_view TrimmedName(std::string_view name) {
  const std::size_t first = name.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

// The listing of a file, compiled, shows every topic, name and index entry the same. Names lose
// leading and trailing blanks, which the source's ".topic" line cannot carry.
void CheckListingShowsTheSame(screen::HelpFile* original, int topicsInFile) {
  std::vector<std::string> listing;
  std::string failure;
  if (!help_compiler::ListHelpFile(original, &listing, &failure)) return;
  listing = fuzz_support::WriteAndReadSource("LISTING.TXT", listing);
  help_compiler::HelpSource source;
  std::string bytes;
  // A cross-reference to a topic the file lacks, or a text beyond the compiler's limits.
  if (!fuzz_support::CompileHelpSource(listing, &source, &bytes)) return;
  screen::HelpFile relisted;
  FUZZ_CHECK(relisted.Open(fuzz_support::WriteScratchFile("RELISTED.HLP", bytes)).ok());
  for (int topic = 1; topic <= topicsInFile; ++topic) {
    std::string text, again;
    const screen::HelpStatus status = original->ReadTopicText(topic, &text);
    const screen::HelpStatus statusAgain = relisted.ReadTopicText(topic, &again);
    if (status == screen::HelpStatus::kAbsentTopic) {
      FUZZ_CHECK(statusAgain == screen::HelpStatus::kAbsentTopic ||
                 statusAgain == screen::HelpStatus::kNoSuchTopic);
      continue;
    }
    FUZZ_CHECK(status == screen::HelpStatus::kOk && statusAgain == screen::HelpStatus::kOk);
    FUZZ_CHECK(screen::LayOutHelpText(text) == screen::LayOutHelpText(again));
    screen::HelpName name, nameAgain;
    FUZZ_CHECK(original->ReadTopicName(topic, &name) == screen::HelpStatus::kOk);
    FUZZ_CHECK(relisted.ReadTopicName(topic, &nameAgain) == screen::HelpStatus::kOk);
    FUZZ_CHECK(TrimmedName(name.text) == nameAgain.text);
    if (!nameAgain.text.empty()) FUZZ_CHECK(name.searchable == nameAgain.searchable);
  }
  std::vector<int> index, indexAgain;
  FUZZ_CHECK(original->ReadIndex(&index) == screen::HelpStatus::kOk);
  FUZZ_CHECK(relisted.ReadIndex(&indexAgain) == screen::HelpStatus::kOk);
  FUZZ_CHECK(index == indexAgain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t keyCount = std::min<std::size_t>(data[0], size - 1);
  const std::string_view keyBytes = input.substr(1, keyCount);
  const std::string_view fileBytes = input.substr(1 + keyCount);
  const std::string path = fuzz_support::WriteScratchFile("VDSETUP.HLP", fileBytes);

  screen::HelpFile file;
  if (!file.Open(path).ok()) return 0;
  const screen::HelpHeader& header = file.Header();
  const int topics = TopicsInFile(header, fileBytes.size());
  int shown = 0;  // the first topic that reads, or 0
  for (int topic = 1; topic <= topics; ++topic) {
    std::string text;
    if (file.ReadTopicText(topic, &text) != screen::HelpStatus::kOk) continue;
    FUZZ_CHECK(text.size() <= header.bufferSize);
    CheckLayout(screen::LayOutHelpText(text));
    screen::HelpName name;
    if (file.ReadTopicName(topic, &name) == screen::HelpStatus::kOk) {
      FUZZ_CHECK(name.text.size() <= screen::help_format::kLongestName);
    }
    if (shown == 0) shown = topic;
  }

  // The window shows a topic over whatever is on the screen and leaves it as it was.
  screen::ResetForTesting();
  screen::FillArea(screen::Rect{1, 1, screen::kColumns, screen::kRows}, 0xB0, 0x1E);
  screen::SetCursor(3, 4);
  const screen::SavedArea before =
      screen::SaveArea(screen::Rect{1, 1, screen::kColumns, screen::kRows});
  screen::HelpWindow window;
  FUZZ_CHECK(window.Open(path).ok());
  ScriptKeys(keyBytes);
  window.ShowTopic(shown == 0 ? 1 : shown);
  const screen::SavedArea after =
      screen::SaveArea(screen::Rect{1, 1, screen::kColumns, screen::kRows});
  FUZZ_CHECK(before.cells == after.cells);
  FUZZ_CHECK(screen::Cursor().row == 3 && screen::Cursor().column == 4 && screen::Cursor().visible);

  CheckListingShowsTheSame(&file, topics);
  return 0;
}
