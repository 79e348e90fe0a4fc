/*
 * Settles how a file list is encoded, then hands it out line by line in code page 437. Detection
 * reads through a reader of its own and closes it, so a ListReader opened afterwards starts at the
 * first line.
 */
#include "load/list_reader.h"

#include "common/code_page.h"
#include "host/runtime.h"
#include "host/utf8.h"

namespace load {

ListEncoding ChooseListEncoding(const std::string& name, ListEncoding requested) {
  if (requested != ListEncoding::kDetect) return requested;
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(name, &reader), "OPEN " + name);
  bool beyondAscii = false;
  bool valid = true;
  std::string line;
  // Line ends and Ctrl-Z are ASCII, so they never cut a character in two.
  while (valid && !reader.AtEnd()) {
    host::CheckIo(reader.ReadLine(&line), "READ " + name);
    if (host::IsAscii(line)) continue;
    beyondAscii = true;
    // One invalid line ends the loop and rules UTF-8 out for the whole list.
    valid = host::IsValidUtf8(line);
  }
  host::CheckIo(reader.Close(), "CLOSE " + name);
  return valid && beyondAscii ? ListEncoding::kUtf8 : ListEncoding::kCodePage437;
}

std::string_view ListEncodingName(ListEncoding encoding) {
  return encoding == ListEncoding::kUtf8 ? "UTF-8" : "code page 437";
}

host::IoError ListReader::Open(std::string_view name, ListEncoding encoding, ListReader* out) {
  out->encoding_ = encoding;
  return host::TextReader::Open(name, &out->reader_);
}

host::IoError ListReader::ReadLine(std::string* line) {
  const host::IoError error = reader_.ReadLine(line);
  if (encoding_ == ListEncoding::kUtf8 && !host::IsAscii(*line)) {
    *line = common::Utf8ToCodePage437(*line);
  }
  // Cut after the conversion, so the limit counts characters: 200 two-byte letters take 400 bytes
  // in UTF-8 but 200 here, and stay whole.
  if (line->size() > kMaximumLineLength) line->resize(kMaximumLineLength);
  return error;
}

}  // namespace load
