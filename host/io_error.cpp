/*
 * Turns run-time error numbers into text for messages and streams.
 */
#include "host/io_error.h"

#include <ostream>
#include <string_view>

namespace host {

std::string IoErrorWords(IoError error) {
  struct Words {
    int number;
    std::string_view text;
  };
  // Keyed by plain number, because some entries, such as 21 and 29, have no IoError enumerator and
  // arrive only through the cast in IoErrorOf.
  constexpr Words kWords[] = {
      {2, "file not found"},
      {3, "path not found"},
      {4, "too many open files"},
      {5, "access denied"},
      {6, "invalid handle"},
      {12, "invalid access"},
      {21, "drive not ready"},
      {29, "write fault"},
      {30, "read fault"},
      {31, "general failure"},
      {32, "sharing violation"},
      {33, "lock violation"},
      {100, "read past the end of the file"},
      {101, "disk full"},
      {103, "file not open"},
  };
  const int number = IoErrorNumber(error);
  // Stays in place for a number that the table lacks, kOk included: 99 is described as "failure
  // (error 99)".
  std::string_view text = "failure";
  for (const Words& words : kWords) {
    if (words.number == number) text = words.text;
  }
  return std::string(text);
}

std::string DescribeIoError(IoError error) {
  return IoErrorWords(error) + " (error " + std::to_string(IoErrorNumber(error)) + ")";
}

std::ostream& operator<<(std::ostream& out, IoError error) { return out << IoErrorNumber(error); }

}  // namespace host
