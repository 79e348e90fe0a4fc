// Help sources written in UTF-8 (as a Linux editor saves them) converted to and from the code
// page 437 bytes that the help file stores. ASCII stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace help_compiler {

// False when the text is not UTF-8 or holds a character code page 437 lacks; *problem then
// says which.
bool CodePageFromUtf8(std::string_view utf8, std::string* codePage, std::string* problem);
std::string Utf8FromCodePage(std::string_view codePage);

}  // namespace help_compiler
