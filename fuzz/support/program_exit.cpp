/*
 * Turns the end of a run into an exception, so that the body's objects are destroyed before its
 * exit code is returned.
 */
#include "fuzz/support/program_exit.h"

#include "host/runtime.h"

namespace fuzz_support {
namespace {

struct RunEnded {
  int code;
};

[[noreturn]] void ThrowRunEnded(int code) { throw RunEnded{code}; }

}  // namespace

std::optional<int> RunUntilExit(const std::function<void()>& body) {
  host::InterceptExit(&ThrowRunEnded);
  try {
    body();
  } catch (const RunEnded& ended) {
    return ended.code;
  }
  return std::nullopt;
}

}  // namespace fuzz_support
