// The way back from a help file to its source: every topic, name and index entry of a file
// written out in the compiler's markup, so that a help file whose source is lost can still be
// translated or changed. Compiling the listing gives a file that shows the same help; for a
// file this compiler wrote, the very same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/help_file.h"

namespace help_compiler {

// False (with *failure saying why) when the file cannot be read through, or holds a byte that
// a line of source cannot carry.
bool ListHelpFile(screen::HelpFile* file, std::vector<std::string>* lines, std::string* failure);

// The markup for one decoded topic text: its lines, with emphasis and cross-references. False
// (with *failure saying why) for a text holding a tab, line feed or Ctrl-Z character, which
// the source's reader or the compiler would turn into something else.
bool ListTopicText(std::string_view decoded, std::vector<std::string>* lines, std::string* failure);

}  // namespace help_compiler
