// UTF-8, the text of the Linux side: characters encoded for the terminal and for listings.
#pragma once

#include <string>

namespace host {

// Appends the character's UTF-8 bytes; a surrogate or a value above U+10FFFF, which UTF-8 cannot
// carry, becomes U+FFFD.
void AppendUtf8(char32_t codePoint, std::string* out);

}  // namespace host
