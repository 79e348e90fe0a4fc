/*
 * Reads the sweep's step from the environment; a value that is missing, unreadable or below 1
 * gives 1.
 */
#include "tests/support/sweep.h"

#include <cstdlib>
#include <string>

namespace testing_support {

int SweepStride() {
  const char* value = std::getenv("VD_SWEEP_STRIDE");
  if (value == nullptr) return 1;
  try {
    const int stride = std::stoi(value);
    return stride >= 1 ? stride : 1;
  } catch (const std::exception&) {
    return 1;
  }
}

}  // namespace testing_support
