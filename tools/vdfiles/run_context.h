// What every command of a vdfiles run starts from: the request, the board and door found for it
// and the area directories the sysop named.
#pragma once

#include "tools/vdfiles/area_directories.h"
#include "tools/vdfiles/arguments.h"
#include "tools/vdfiles/board.h"

namespace vdfiles {

struct RunContext {
  Request request;
  Board board;
  AreaDirectories areas;
};

// Texts of the tables (code page 437) for the console and for scripts (UTF-8), and day numbers
// as ISO dates (nothing for 65535, no valid date).
std::string ConsoleText(const std::string& tableText);
std::optional<std::string> IsoDate(std::uint16_t dayNumber);

}  // namespace vdfiles
