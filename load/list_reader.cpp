#include "load/list_reader.h"

#include "common/code_page.h"
#include "host/utf8.h"

namespace load {

common::Outcome ChooseListEncoding(const std::string& name, ListEncoding requested,
                                   ListEncoding* chosen) {
  *chosen = requested;
  if (requested != ListEncoding::kDetect) return {};
  host::TextReader reader;
  if (common::Outcome opened =
          common::IoOutcome(host::TextReader::Open(name, &reader), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }
  bool beyondAscii = false;
  bool valid = true;
  std::string line;
  // Line ends and Ctrl-Z are ASCII, so they never cut a character in two.
  while (valid && !reader.AtEnd()) {
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), "READ " + name);
        read.Failed()) {
      return read;
    }
    if (host::IsAscii(line)) continue;
    beyondAscii = true;
    valid = host::IsValidUtf8(line);
  }
  if (common::Outcome closed = common::IoOutcome(reader.Close(), "CLOSE " + name);
      closed.Failed()) {
    return closed;
  }
  *chosen = valid && beyondAscii ? ListEncoding::kUtf8 : ListEncoding::kCodePage437;
  return {};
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
  if (line->size() > kMaximumLineLength) line->resize(kMaximumLineLength);
  return error;
}

}  // namespace load
