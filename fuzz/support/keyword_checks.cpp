/*
 * Works out from a description which words may become keywords, and checks the chosen keywords
 * against them. Candidates splits and cuts the text, stop words and bad words are taken out, and
 * CheckKeywords then walks the keywords and the remaining words side by side. A second pass
 * decides whether every remaining word had to be kept.
 */
#include "fuzz/support/keyword_checks.h"

#include <algorithm>
#include <array>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "host/text.h"

namespace fuzz_support {
namespace {

constexpr std::array<std::string_view, 14> kStopWords = {
    "OF", "THE", "AT", "THIS", "FOR", "FROM", "TO", "YOUR", "YOU", "I", "IT", "THAT", "JUST", "A",
};

std::string Trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return std::string(text);
}

// The description's words (runs of characters other than blank and comma), cut to ten
// characters and upper-cased: the candidates in their order.
std::vector<std::string> Candidates(std::string_view description) {
  std::vector<std::string> words;
  std::string word;
  // The loop goes one past the end, so that the last word is stored like one followed by a blank.
  for (std::size_t i = 0; i <= description.size(); ++i) {
    if (i == description.size() || description[i] == ' ' || description[i] == ',') {
      if (!word.empty()) words.push_back(host::UpperCase(word.substr(0, 10)));
      word.clear();
    } else {
      word.push_back(description[i]);
    }
  }
  return words;
}

bool IsStopWord(std::string_view word) {
  return std::find(kStopWords.begin(), kStopWords.end(), word) != kStopWords.end();
}

}  // namespace

std::unordered_set<std::string> BadWordsOf(std::string_view fileBytes) {
  // Without a Ctrl-Z, find gives npos and the whole text stays.
  fileBytes = fileBytes.substr(0, fileBytes.find('\x1a'));
  std::unordered_set<std::string> words;
  std::string line;
  for (std::size_t i = 0; i < fileBytes.size(); ++i) {
    const char c = fileBytes[i];
    if (c == '\r' || c == '\n') {
      // Skips the LF of a CR LF pair, which would otherwise end a second, empty line.
      if (c == '\r' && i + 1 < fileBytes.size() && fileBytes[i + 1] == '\n') ++i;
      if (line.size() <= 10) words.insert(host::UpperCase(line));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // A last line without a line end counts too.
  if (!line.empty() && line.size() <= 10) words.insert(host::UpperCase(line));
  return words;
}

void CheckKeywords(const common::VdFileRecord& record,
                   const std::unordered_set<std::string>& badWords) {
  const std::vector<std::string> candidates = Candidates(record.description);
  std::vector<std::string> acceptable;
  for (const std::string& word : candidates) {
    // Words are compared after the cut to ten characters: INFORMATION is looked up as INFORMATIO.
    if (!IsStopWord(word) && !badWords.contains(word)) acceptable.push_back(word);
  }

  bool emptySeen = false;
  std::size_t next = 0;  // keywords come from the acceptable words in their order
  std::size_t kept = 0;
  for (const std::string& keyword : record.keywords) {
    if (keyword.empty()) {
      emptySeen = true;
      continue;
    }
    ++kept;
    // A keyword after an empty slot means the slots were not filled from the front.
    FUZZ_CHECK(!emptySeen);
    FUZZ_CHECK(keyword.size() <= common::kVdFileKeywordCapacity);
    FUZZ_CHECK(host::UpperCase(keyword) == keyword);
    FUZZ_CHECK(Trimmed(keyword) == keyword);
    while (next < acceptable.size() && Trimmed(acceptable[next]) != keyword) ++next;
    FUZZ_CHECK_SAYING(next < acceptable.size(), "keyword " + keyword + " of " + record.description);
    // Moves past the matched word, so one word of the description cannot account for two keywords.
    ++next;
  }

  // Up to six acceptable words, none empty once trimmed, and none that packs (trimmed) like
  // another one as it was taken or like an empty slot: all kept.
  if (acceptable.size() > common::kVdFileKeywordSlots) return;
  const isam::KeyString emptySlot = common::VdFileKeywordKey("");
  for (std::size_t i = 0; i < acceptable.size(); ++i) {
    if (Trimmed(acceptable[i]).empty()) return;
    const isam::KeyString key = common::VdFileKeywordKey(Trimmed(acceptable[i]));
    // With fewer words than slots, some slot stays empty, and a word that packs like it may be
    // taken for a repeat.
    if (acceptable.size() < common::kVdFileKeywordSlots && key == emptySlot) return;
    for (std::size_t j = 0; j < acceptable.size(); ++j) {
      // The trimmed word is compared with the others untrimmed; on a match, dropping one is
      // allowed and the count is not checked.
      if (j != i && common::VdFileKeywordKey(acceptable[j]) == key) return;
    }
  }
  FUZZ_CHECK_SAYING(kept == acceptable.size(), record.description);
}

}  // namespace fuzz_support
