// A vdfiles run from its command line to its exit code: the request parsed, the board found,
// the area directories read and the command run; every failure comes back here as a value and
// is written once, as the run ends.
#pragma once

#include <string>
#include <vector>

namespace vdfiles {

[[nodiscard]] int RunVdfiles(const std::vector<std::string>& arguments);

}  // namespace vdfiles
