// Compiling help sources and reading help files inside the help fuzz targets: the compiler's
// parse and build in one step, and source lines read and written through the text files the
// compiler's command line uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/vdhelpc/help_source.h"

namespace fuzz_support {

// False when the source does not compile; *source and *bytes are then unspecified.
bool CompileHelpSource(const std::vector<std::string>& lines, help_compiler::HelpSource* source,
                       std::string* bytes);

// The lines of a text file holding these bytes, as the compiler reads its source.
std::vector<std::string> ReadSourceLines(std::string_view fileName, std::string_view bytes);

// The lines written as a source file (CR LF) and read back.
std::vector<std::string> WriteAndReadSource(std::string_view fileName,
                                            const std::vector<std::string>& lines);

}  // namespace fuzz_support
