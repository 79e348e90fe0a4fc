// Whether a name on the disk can be a DOS file name, which the board's tables and its DOS
// programs hold: at most eight characters, a dot and three more, of the characters DOS takes.
// A name that cannot be one is refused, never stored cut or changed.
#pragma once

#include <string>
#include <string_view>

namespace vdfiles {

// Empty when the name can be a DOS file name (in either case), else why not.
std::string WhyNotDosName(std::string_view name);

}  // namespace vdfiles
