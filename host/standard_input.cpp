/*
 * Reads lines through std::cin; a last line without LF still counts.
 */
#include "host/standard_input.h"

#include <iostream>

namespace host {

bool ReadStandardInputLine(std::string* line) {
  if (!std::getline(std::cin, *line)) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

}  // namespace host
