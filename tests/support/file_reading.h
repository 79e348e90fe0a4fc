// Reading a file whole for a test: what a program wrote, byte for byte, or as its lines.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The file's bytes; empty when it is missing or cannot be read.
std::string ReadWholeFile(const std::string& path);

// The lines of a text, each without its end (LF or CR LF); a last line needs no end.
std::vector<std::string> LinesOf(const std::string& text);

}  // namespace testing_support
