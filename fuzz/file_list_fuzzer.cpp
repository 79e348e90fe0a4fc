// Any text as a VDLOAD file list, after a 13-byte frame of options: flags (bit 0 two-line
// descriptions, bit 1 keywords, bits 2 and 3 the reading: 1 code page 437, 2 UTF-8, else found
// from the list), the starting area (16 bits), the name, size, date and description columns and
// the header lines to skip (16 bits each, signed; only the low 16 bits of these options count).
// The entry lines, their areas and the other lines are those a model of the reading rules finds;
// every entry fits the VD file record, keeps to its field rules, and goes to the catalogue once
// per name; every entry line gives one progress message.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/bad_key_list.h"
#include "common/code_page.h"
#include "common/vd_file_record.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/keyword_checks.h"
#include "fuzz/support/scratch_directory.h"
#include "host/clock.h"
#include "host/utf8.h"
#include "load/list_import.h"
#include "load/list_reader.h"

namespace {

constexpr std::size_t kFrameSize = 13;
// The sample board's list of bad words.
constexpr std::string_view kBadKeys = "SHAREWARE\r\nDEMO\r\nVERSION\r\nPROGRAM\r\n";
constexpr load::StartMonth kStartMonth{1994, 6};

std::int16_t SignedWordAt(const std::uint8_t* bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

bool IsTrimmed(std::string_view text) {
  return text.empty() || (static_cast<unsigned char>(text.front()) > 32 &&
                          static_cast<unsigned char>(text.back()) > 32);
}

// A DOS text file read line by line: CR LF, CR or LF end a line, a Ctrl-Z ends the file, and a
// read at the end gives an empty line.
class ModelReader {
 public:
  explicit ModelReader(std::string_view text) : text_(text.substr(0, text.find('\x1a'))) {}
  bool AtEnd() const { return position_ >= text_.size(); }
  std::string ReadLine() {
    std::string line;
    while (position_ < text_.size()) {
      const char c = text_[position_++];
      if (c == '\n') break;
      if (c == '\r') {
        if (position_ < text_.size() && text_[position_] == '\n') ++position_;
        break;
      }
      line.push_back(c);
    }
    return line;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

char CharacterAt(std::string_view line, std::int32_t column) {
  return column >= 1 && static_cast<std::size_t>(column) <= line.size() ? line[column - 1] : '\0';
}

// A line of a list read as UTF-8: one code page 437 character for each character, an accent or
// zero-width character written after it taking no column of its own.
std::string FromUtf8(const std::string& line) {
  if (host::IsAscii(line)) return line;
  const std::string converted = common::Utf8ToCodePage437(line);
  std::size_t characters = 0;
  for (std::size_t at = 0; at < line.size();) {
    const host::Utf8Character character = host::DecodeUtf8(line, at);
    at += character.length;
    if (!character.valid || !common::BelongsToPreviousCharacter(character.codePoint)) ++characters;
  }
  FUZZ_CHECK(converted.size() == characters);
  return converted;
}

struct ModelList {
  std::vector<std::uint16_t> entryAreas;  // the area of every entry line, in order
  std::uint32_t otherLines = 0;
};

// The list by the reading rules: read as UTF-8 when asked, or when it is valid UTF-8 beyond ASCII;
// the header lines skipped, lines held to 255 characters, a "*" or shade block as third
// character moving the area on, and in two-line mode the line after an entry taken as its
// continuation.
ModelList ReadModelList(std::string_view text, const load::RunSettings& settings) {
  const std::string_view content = text.substr(0, text.find('\x1a'));
  const bool utf8 = settings.listEncoding == load::ListEncoding::kUtf8 ||
                    (settings.listEncoding == load::ListEncoding::kDetect &&
                     !host::IsAscii(content) && host::IsValidUtf8(content));
  ModelReader reader(text);
  auto readLine = [&] {
    const std::string line = reader.ReadLine();
    return (utf8 ? FromUtf8(line) : line).substr(0, 255);
  };
  ModelList list;
  for (int skip = static_cast<std::int16_t>(settings.linesToSkip); skip > 0 && !reader.AtEnd();
       --skip) {
    readLine();
    ++list.otherLines;
  }
  const bool empty = reader.AtEnd();
  const std::int32_t dateColumn = static_cast<std::int16_t>(settings.dateColumn);
  std::uint16_t area = settings.startingArea;
  do {
    const std::string line = readLine();
    if (line.size() >= 3 && (static_cast<unsigned char>(line[2]) == 0xB2 || line[2] == '*')) ++area;
    const char a = CharacterAt(line, dateColumn + 2);
    const char b = CharacterAt(line, dateColumn + 3);
    if (!((a == '/' && b != '/') || (a == '-' && b != '-'))) {
      if (!empty) ++list.otherLines;
      continue;
    }
    if (settings.twoLineDescriptions) readLine();
    list.entryAreas.push_back(area);
  } while (!reader.AtEnd());
  return list;
}

// The catalogue in memory: names by their packed name key, as the table's unique index has them.
class MemoryCatalogue : public load::FileCatalogue {
 public:
  MemoryCatalogue(std::vector<std::uint16_t> areas, bool keywords,
                  const std::unordered_set<std::string>* badWords)
      : areas_(std::move(areas)), keywords_(keywords), badWords_(badWords) {}

  common::Outcome Contains(std::string_view fileName, bool* contained) override {
    ++lookups_;
    *contained = keys_.contains(common::VdFileNameKey(fileName).str());
    return {};
  }

  common::Outcome Add(const common::VdFileRecord& record, bool* stored) override {
    FUZZ_CHECK(keys_.insert(common::VdFileNameKey(record.fileName).str()).second);
    CheckRecord(record);
    *stored = true;
    return {};
  }

  int Lookups() const { return lookups_; }

 private:
  void CheckRecord(const common::VdFileRecord& record) {
    FUZZ_CHECK(record.fileName.size() <= common::kVdFileNameCapacity && IsTrimmed(record.fileName));
    FUZZ_CHECK(record.description.size() <= common::kVdFileDescriptionCapacity);
    FUZZ_CHECK(record.recordLink == 0);
    FUZZ_CHECK(record.secondDate == record.fileDate);
    if (record.fileDate != 0xFFFF) {
      int year = 0, month = 0, day = 0;
      host::DateFromDayNumber(record.fileDate, &year, &month, &day);
      FUZZ_CHECK(year >= 1900 && year <= 2078);
      FUZZ_CHECK(host::DayNumber(year, month, day) == record.fileDate);
    }
    FUZZ_CHECK(lookups_ <= static_cast<int>(areas_.size()));
    FUZZ_CHECK(record.areaNumber == areas_[lookups_ - 1]);
    if (keywords_) {
      fuzz_support::CheckKeywords(record, *badWords_);
    } else {
      for (const std::string& keyword : record.keywords) FUZZ_CHECK(keyword.empty());
    }
    // The record fits its 154 bytes.
    const common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
    FUZZ_CHECK(common::DecodeVdFileRecord(bytes) == record);
  }

  std::vector<std::uint16_t> areas_;  // of each entry line, as the model reads the list
  bool keywords_;
  const std::unordered_set<std::string>* badWords_;
  std::set<std::string> keys_;
  int lookups_ = 0;
};

class CountingProgress : public load::ProgressDisplay {
 public:
  void Show(std::string_view) override { ++shown_; }
  void EntryDone(const common::VdFileRecord&, bool stored) override {
    ++(stored ? stored_ : found_);
  }
  int Shown() const { return shown_; }
  int Stored() const { return stored_; }
  int Found() const { return found_; }

 private:
  int shown_ = 0;
  int stored_ = 0;
  int found_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::WriteScratchFile("BADKEYS.LST", kBadKeys);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kFrameSize) return 0;
  load::RunSettings settings;
  settings.twoLineDescriptions = (data[0] & 1) != 0;
  settings.keywordsWanted = (data[0] & 2) != 0;
  settings.startingArea = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
  settings.nameColumn = SignedWordAt(data + 3);
  settings.sizeColumn = SignedWordAt(data + 5);
  settings.dateColumn = SignedWordAt(data + 7);
  settings.descriptionColumn = SignedWordAt(data + 9);
  settings.linesToSkip = SignedWordAt(data + 11);
  const int reading = (data[0] >> 2) & 3;
  settings.listEncoding = reading == 1   ? load::ListEncoding::kCodePage437
                          : reading == 2 ? load::ListEncoding::kUtf8
                                         : load::ListEncoding::kDetect;
  const std::string_view list(reinterpret_cast<const char*>(data) + kFrameSize, size - kFrameSize);
  settings.listFileName = fuzz_support::WriteScratchFile("FILES.LST", list);
  const ModelList model = ReadModelList(list, settings);

  const std::unordered_set<std::string> badWords = fuzz_support::BadWordsOf(kBadKeys);
  common::BadKeyList badKeys(fuzz_support::ScratchDirectory());
  MemoryCatalogue catalogue(model.entryAreas, settings.keywordsWanted, &badWords);
  CountingProgress progress;
  load::ImportCounts counts;
  FUZZ_CHECK(!load::ImportList(settings, kStartMonth, settings.keywordsWanted ? &badKeys : nullptr,
                               &catalogue, &progress, &counts)
                  .Failed());
  FUZZ_CHECK(static_cast<int>(counts.entries) == catalogue.Lookups());
  FUZZ_CHECK(catalogue.Lookups() == static_cast<int>(model.entryAreas.size()));
  FUZZ_CHECK(counts.otherLines == model.otherLines);
  FUZZ_CHECK(progress.Shown() == catalogue.Lookups());
  FUZZ_CHECK(progress.Stored() == static_cast<int>(counts.added));
  FUZZ_CHECK(progress.Found() == static_cast<int>(counts.alreadyStored));
  FUZZ_CHECK(counts.added + counts.alreadyStored == counts.entries);
  return 0;
}
