#include "common/keywords.h"

#include <array>
#include <vector>

#include "common/text_trim.h"
#include "host/text.h"

namespace common {
namespace {

constexpr std::array<std::string_view, 14> kStopWords = {
    "OF", "THE", "AT", "THIS", "FOR", "FROM", "TO", "YOUR", "YOU", "I", "IT", "THAT", "JUST", "A",
};

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && (text[position] == ' ' || text[position] == ',')) ++position;
    std::size_t start = position;
    while (position < text.size() && text[position] != ' ' && text[position] != ',') ++position;
    if (position > start) words.push_back(text.substr(start, position - start));
  }
  return words;
}

// A later slot whose packed key equals an earlier one is emptied. The test compares with the
// slots as they stood before any was emptied, and slot 1 is never emptied, so a keyword held
// three times survives twice, exactly as the door's own catalogue tools leave it.
void RemoveDuplicateKeywords(common::VdFileRecord* record) {
  constexpr std::size_t kSlots = common::kVdFileKeywordSlots;
  std::array<std::string, kSlots> cleaned;
  std::array<isam::KeyString, kSlots> originalKeys;
  for (std::size_t i = 0; i < kSlots; ++i) {
    cleaned[i] = host::UpperCase(TrimControls(record->keywords[i]));
    originalKeys[i] = common::VdFileKeywordKey(record->keywords[i]);
  }
  for (std::size_t i = 0; i < kSlots; ++i) {
    // Slots as BuildKeywords fills them are clean already (unless emptied just now).
    const isam::KeyString key =
        cleaned[i] == record->keywords[i] ? originalKeys[i] : common::VdFileKeywordKey(cleaned[i]);
    for (std::size_t j = 0; j < kSlots; ++j) {
      if (j == i || !(originalKeys[j] == key)) continue;
      if (j >= 1) cleaned[j].clear();
      break;
    }
  }
  std::size_t next = 0;
  record->keywords = {};
  for (std::string& word : cleaned) {
    if (!word.empty()) record->keywords[next++] = std::move(word);
  }
}

bool IsStopWord(std::string_view upperCaseWord) {
  for (std::string_view stopWord : kStopWords) {
    if (upperCaseWord == stopWord) return true;
  }
  return false;
}

}  // namespace

common::Outcome IsBadKeyword(std::string_view word, BadKeyList* badKeys, bool* bad) {
  std::string upper = host::UpperCase(word);
  *bad = IsStopWord(upper);
  if (*bad || badKeys == nullptr) return {};
  return badKeys->Lists(upper, bad);
}

common::Outcome BuildKeywords(common::VdFileRecord* record, BadKeyList* badKeys) {
  record->keywords = {};
  if (badKeys != nullptr) {
    if (common::Outcome checked = badKeys->CheckForChanges(); checked.Failed()) return checked;
  }
  std::size_t accepted = 0;
  for (std::string_view word : SplitWords(record->description)) {
    std::string candidate =
        host::UpperCase(word.substr(0, std::min(word.size(), common::kVdFileKeywordCapacity)));
    if (IsStopWord(candidate) || (badKeys != nullptr && badKeys->ListedAtLastCheck(candidate))) {
      continue;
    }
    ++accepted;
    if (accepted <= common::kVdFileKeywordSlots) record->keywords[accepted - 1] = candidate;
  }
  RemoveDuplicateKeywords(record);
  return {};
}

}  // namespace common
