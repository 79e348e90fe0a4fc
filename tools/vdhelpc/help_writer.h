// Lays a parsed help source out as a help file: header, name offsets, name table, topic index,
// topic table and the compressed texts, with the decoding table chosen from the texts.
#pragma once

#include <string>
#include <vector>

#include "tools/vdhelpc/help_source.h"

namespace help_compiler {

// False (with messages) when the source exceeds what the format can hold.
bool BuildHelpFile(const HelpSource& source, std::string* file, std::vector<SourceError>* errors);

}  // namespace help_compiler
