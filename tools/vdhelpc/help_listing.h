// The way back from a help file to its source: every topic, name and index entry of a file
// written out in the compiler's markup, so that a help file whose source is lost can still be
// translated or changed. Compiling the listing gives a file that shows the same help.
#pragma once

#include <string>
#include <vector>

#include "screen/help_file.h"

namespace help_compiler {

// False (with *failure saying why) when the file cannot be read through.
bool ListHelpFile(screen::HelpFile* file, std::vector<std::string>* lines, std::string* failure);

// The markup for one decoded topic text: its lines, with emphasis and cross-references.
std::vector<std::string> ListTopicText(const std::string& decoded);

}  // namespace help_compiler
