#include "tools/vdfiles/name_pattern.h"

#include "host/text.h"

namespace vdfiles {

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != text.npos; }

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // The classic two-pointer walk: on a mismatch, go back to the last `*` and let it take one
  // more character. Linear in practice, never exponential.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::string_view::npos;
  std::size_t starName = 0;
  const auto same = [](char a, char b) {
    return host::UpperChar(static_cast<unsigned char>(a)) ==
           host::UpperChar(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace vdfiles
