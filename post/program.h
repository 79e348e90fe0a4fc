// VDPOST from start to end: the command line, the start-up order (Wildcat's configuration, the
// engine, VD.CFG, the three tables), the posting of DOWNLOAD.DAT and the shut-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace post {

inline constexpr std::uint16_t kRecordBufferSize = 512;

// Runs the program on its arguments (without the program name); returns the exit code of a
// run that ends normally or with the usage text. Failures end the process on their own.
int RunVdpost(const std::vector<std::string>& arguments);

}  // namespace post
