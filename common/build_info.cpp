/*
 * Supplies two values fixed by the build, resolving the data path against the running executable's
 * directory at each call.
 */
#include "common/build_info.h"

#include "host/runtime.h"

// Both come from the build (common/CMakeLists.txt).
#if !defined(VD_SUITE_VERSION) || !defined(VD_DATA_DIRECTORY_FROM_PROGRAMS)
#error "build_info.cpp is compiled with the version and the installed layout from CMake"
#endif

namespace common {

std::string_view SuiteVersion() { return VD_SUITE_VERSION; }

std::string InstalledDataDirectory() {
  const std::string_view relative = VD_DATA_DIRECTORY_FROM_PROGRAMS;
  // An empty path means the data lies beside the programs; joining it would leave a trailing
  // slash.
  if (relative.empty()) return host::ExecutableDirectory();
  return host::ExecutableDirectory() + "/" + std::string(relative);
}

}  // namespace common
