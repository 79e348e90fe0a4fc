// What a fuzz target asserts: a check that fails prints the condition and where it stands, then
// aborts, which libFuzzer reports as a crash and keeps the input that caused it.
#pragma once

#include <string_view>

namespace fuzz_support {

[[noreturn]] void FailCheck(std::string_view condition, std::string_view file, int line,
                            std::string_view detail);

}  // namespace fuzz_support

#define FUZZ_CHECK(condition)         \
  ((condition) ? static_cast<void>(0) \
               : ::fuzz_support::FailCheck(#condition, __FILE__, __LINE__, ""))

// As FUZZ_CHECK, with a text that tells more about the failure (built only when it fails).
#define FUZZ_CHECK_SAYING(condition, detail) \
  ((condition) ? static_cast<void>(0)        \
               : ::fuzz_support::FailCheck(#condition, __FILE__, __LINE__, (detail)))
