/*
 * Cuts or masks characters by their code; TrimControls cuts the front itself and leaves the end to
 * TrimTrailingControls.
 */
#include "common/text_trim.h"

namespace common {
namespace {
// Without the cast, bytes from 128 up would be negative where char is signed, and be cut too.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

std::string TrimTrailingControls(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsControlOrBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

std::string ControlsShownAsQuestionMarks(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return shown;
}

std::string TrimControls(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsControlOrBlank(text[begin])) ++begin;
  return TrimTrailingControls(text.substr(begin));
}

}  // namespace common
