/*
 * Settles the encoding once for a whole file, then applies it line by line: the result of
 * DetectTextEncoding is the encoding that LineInCodePage437 takes.
 */
#include "common/text_encoding.h"

#include "common/code_page.h"
#include "host/text_file.h"
#include "host/utf8.h"

namespace common {

Outcome DetectTextEncoding(const std::string& name, TextEncoding* found) {
  host::TextReader reader;
  if (Outcome opened = IoOutcome(host::TextReader::Open(name, &reader), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }
  bool beyondAscii = false;
  bool valid = true;
  std::string line;
  // Line ends and Ctrl-Z are ASCII, so they never cut a character in two.
  while (valid && !reader.AtEnd()) {
    if (Outcome read = IoOutcome(reader.ReadLine(&line), "READ " + name); read.Failed()) {
      return read;
    }
    // An ASCII line reads the same in both encodings and decides nothing, so a file of only such
    // lines ends as kCodePage437.
    if (host::IsAscii(line)) continue;
    beyondAscii = true;
    // One invalid line rules out UTF-8 for the file and ends the loop.
    valid = host::IsValidUtf8(line);
  }
  if (Outcome closed = IoOutcome(reader.Close(), "CLOSE " + name); closed.Failed()) {
    return closed;
  }
  *found = valid && beyondAscii ? TextEncoding::kUtf8 : TextEncoding::kCodePage437;
  return {};
}

std::string LineInCodePage437(std::string line, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8 && !host::IsAscii(line)) return Utf8ToCodePage437(line);
  return line;
}

}  // namespace common
