// VDPOST from start to end: the command line, the start-up order (Wildcat's configuration, the
// engine, VD.CFG, the three tables), the posting of DOWNLOAD.DAT and the shut-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/outcome.h"

namespace post {

inline constexpr std::uint16_t kRecordBufferSize = 512;

// Runs the program on its arguments (without the program name) to the outcome that main
// reports: done, the usage text, or the failure the run ended on.
// setAside: --set-aside was given (post/set_aside.h).
common::Outcome RunVdpost(const std::vector<std::string>& arguments, bool setAside = false);

}  // namespace post
