// The forked-child runner now lives with the other shared test helpers in tests/support; these
// names stay for the tests that still call it by its old namespace.
#pragma once

#include "tests/support/child_run.h"

namespace common_testing {
using testing_support::RunInChild;
}  // namespace common_testing
