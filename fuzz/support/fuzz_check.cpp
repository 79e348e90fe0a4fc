/*
 * Prints a failed check to stderr, with a second line for the detail when there is one, and aborts
 * the process.
 */
#include "fuzz/support/fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

void FailCheck(std::string_view condition, std::string_view file, int line,
               std::string_view detail) {
  // The precision bounds each view, which need not end in a NUL.
  std::fprintf(stderr, "%.*s:%d: check failed: %.*s\n", static_cast<int>(file.size()), file.data(),
               line, static_cast<int>(condition.size()), condition.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

}  // namespace fuzz_support
