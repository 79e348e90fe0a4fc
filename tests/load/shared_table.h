// Test helper: whether the engine refuses a second station the write lock a first one holds
// (the tests of sharing are skipped until it does).
#pragma once

namespace load_testing {

// Probes with a scratch table named C:\PROBE; drive C: must be mapped to a scratch directory.
bool EngineLocksTables();

}  // namespace load_testing
