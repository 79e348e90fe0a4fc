// Running a program's code in the fuzzing process, where a run that ends (common::EndRun of a
// fatal error, an I/O failure, a run-time error) must not end the process: the end is caught and
// its exit code handed back, every file and table the run held closed on the way out.
#pragma once

#include <functional>
#include <optional>

namespace fuzz_support {

// The exit code the body ended the run with, or nothing when it returned.
std::optional<int> RunUntilExit(const std::function<void()>& body);

}  // namespace fuzz_support
