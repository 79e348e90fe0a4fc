/*
 * Reads files in binary mode, so that CR bytes survive, and splits text at each LF.
 */
#include "tests/support/file_reading.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // getline takes off only the LF: "a\r\n\r\nb" becomes "a", "" and "b".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace testing_support
