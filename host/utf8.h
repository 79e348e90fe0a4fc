// UTF-8, the text of the Linux side: one character decoded at a time (a byte that starts no
// valid sequence stands for itself and is marked invalid), a whole text checked, and characters
// encoded. Overlong forms, surrogates and values above U+10FFFF are never valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

struct Utf8Character {
  char32_t codePoint = 0;  // for an invalid byte: the byte's value
  std::size_t length = 0;  // bytes taken: 1 to 4, and 1 for an invalid byte; 0 at the end
  bool valid = false;
};

// The character starting at position (position < text.size()).
Utf8Character DecodeUtf8(std::string_view text, std::size_t position);

bool IsValidUtf8(std::string_view text);
bool IsAscii(std::string_view text);

void AppendUtf8(char32_t codePoint, std::string* out);

}  // namespace host
