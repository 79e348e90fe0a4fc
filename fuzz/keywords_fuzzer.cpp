// Any bytes as BADKEYS.LST, then (after the first NUL byte) descriptions one per line. The list
// matches a word exactly when one of its lines, upper-cased, is that word; and the keywords built
// from each description keep to what the keyword rules allow.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/bad_key_list.h"
#include "common/keywords.h"
#include "common/vd_file_record.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/keyword_checks.h"
#include "fuzz/support/scratch_directory.h"
#include "host/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\0'), input.size());
  const std::string_view listBytes = input.substr(0, split);
  const std::string_view descriptions = input.substr(std::min(split + 1, input.size()));
  fuzz_support::WriteScratchFile("BADKEYS.LST", listBytes);
  const std::unordered_set<std::string> badWords = fuzz_support::BadWordsOf(listBytes);

  common::BadKeyList list(fuzz_support::ScratchDirectory());
  FUZZ_CHECK(!list.CheckForChanges().Failed());
  for (const std::string& word : badWords) FUZZ_CHECK(list.ListedAtLastCheck(word));

  std::size_t start = 0;
  while (start <= descriptions.size()) {
    std::size_t end = std::min(descriptions.find('\n', start), descriptions.size());
    std::string_view line = descriptions.substr(start, end - start);
    start = end + 1;
    // A description holds at most 60 characters.
    common::VdFileRecord record;
    record.description = std::string(line.substr(0, common::kVdFileDescriptionCapacity));
    FUZZ_CHECK(!common::BuildKeywords(&record, &list).Failed());
    fuzz_support::CheckKeywords(record, badWords);
    // A word of the description is listed exactly when a line says so.
    const std::string word = host::UpperCase(line.substr(0, common::kVdFileKeywordCapacity));
    bool listed = false;
    FUZZ_CHECK(!list.Lists(word, &listed).Failed());
    FUZZ_CHECK(listed == badWords.contains(word));
  }
  return 0;
}
