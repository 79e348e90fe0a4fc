// How a text file written on Linux is read into code page 437: a file that is valid UTF-8 and
// holds at least one character beyond ASCII is UTF-8, each character becoming one code page 437
// byte; any other file is taken byte for byte, as the board's tools took it. VDLOAD reads its
// file lists so, and VDTERM its list of names.
#pragma once

#include <string>

#include "common/outcome.h"

namespace common {

enum class TextEncoding { kCodePage437, kUtf8 };

// What the whole file (up to a Ctrl-Z) holds, into *found. A file that cannot be opened or read is
// an I/O failure.
Outcome DetectTextEncoding(const std::string& name, TextEncoding* found);

// A line of such a file in code page 437.
std::string LineInCodePage437(std::string line, TextEncoding encoding);

}  // namespace common
