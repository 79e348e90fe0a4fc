// Any text as a VDLOAD file list, after a 13-byte frame of options: flags (bit 0 two-line
// descriptions, bit 1 keywords), the starting area (16 bits), the name, size, date and
// description columns and the header lines to skip (16 bits each, signed; only the low 16 bits
// of these options count). Every entry fits the VD file record, keeps to its field rules, and
// goes to the catalogue once per name; every entry line gives one progress message.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/vd_file_record.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/keyword_checks.h"
#include "fuzz/support/scratch_directory.h"
#include "host/clock.h"
#include "load/bad_key_list.h"
#include "load/list_import.h"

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

// The catalogue in memory: names by their packed name key, as the table's unique index has them.
class MemoryCatalogue : public load::FileCatalogue {
 public:
  MemoryCatalogue(std::uint16_t startingArea, bool keywords,
                  const std::unordered_set<std::string>* badWords)
      : startingArea_(startingArea), keywords_(keywords), badWords_(badWords) {}

  bool Contains(std::string_view fileName) override {
    ++lookups_;
    return keys_.contains(common::VdFileNameKey(fileName).str());
  }

  void Add(const common::VdFileRecord& record) override {
    FUZZ_CHECK(keys_.insert(common::VdFileNameKey(record.fileName).str()).second);
    CheckRecord(record);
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
    // The area only moves on, one heading at a time.
    const std::uint16_t advanced = static_cast<std::uint16_t>(record.areaNumber - startingArea_);
    FUZZ_CHECK(advanced >= lastAdvance_);
    lastAdvance_ = advanced;
    if (keywords_) {
      fuzz_support::CheckKeywords(record, *badWords_);
    } else {
      for (const std::string& keyword : record.keywords) FUZZ_CHECK(keyword.empty());
    }
    // The record fits its 154 bytes.
    const common::VdFileRecordBytes bytes = common::EncodeVdFileRecord(record);
    FUZZ_CHECK(common::DecodeVdFileRecord(bytes.data()) == record);
  }

  std::uint16_t startingArea_;
  bool keywords_;
  const std::unordered_set<std::string>* badWords_;
  std::set<std::string> keys_;
  int lookups_ = 0;
  std::uint16_t lastAdvance_ = 0;
};

class CountingProgress : public load::ProgressDisplay {
 public:
  void Show(std::string_view) override { ++shown_; }
  int Shown() const { return shown_; }

 private:
  int shown_ = 0;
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
  settings.listFileName = fuzz_support::WriteScratchFile(
      "FILES.LST",
      std::string_view(reinterpret_cast<const char*>(data) + kFrameSize, size - kFrameSize));

  const std::unordered_set<std::string> badWords = fuzz_support::BadWordsOf(kBadKeys);
  load::BadKeyList badKeys(fuzz_support::ScratchDirectory());
  MemoryCatalogue catalogue(settings.startingArea, settings.keywordsWanted, &badWords);
  CountingProgress progress;
  const load::ImportCounts counts = load::ImportList(
      settings, kStartMonth, settings.keywordsWanted ? &badKeys : nullptr, &catalogue, &progress);
  FUZZ_CHECK(static_cast<int>(counts.entries) == catalogue.Lookups());
  FUZZ_CHECK(progress.Shown() == catalogue.Lookups());
  return 0;
}
