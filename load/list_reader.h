// A file list line by line as VDLOAD sees it: lines of at most 255 characters in code page 437.
// A list written on Linux in UTF-8 (valid UTF-8 holding at least one character beyond ASCII) is
// read as UTF-8, each character becoming one code page 437 byte, so that columns count
// characters; any other list is taken byte for byte, as the board's tools took it. Either reading
// can be forced.
#pragma once

#include <string>
#include <string_view>

#include "common/outcome.h"
#include "host/io_error.h"
#include "host/text_file.h"
#include "load/list_fields.h"

namespace load {

enum class ListEncoding { kDetect, kCodePage437, kUtf8 };

// The reading of the list: the one requested, or for kDetect what the whole list (up to a Ctrl-Z)
// holds, into *chosen. A list that cannot be opened or read is an I/O failure.
common::Outcome ChooseListEncoding(const std::string& name, ListEncoding requested,
                                   ListEncoding* chosen);

std::string_view ListEncodingName(ListEncoding encoding);

class ListReader {
 public:
  // encoding is kCodePage437 or kUtf8.
  static host::IoError Open(std::string_view name, ListEncoding encoding, ListReader* out);

  // The next line in code page 437 without its end, cut at 255 characters; at the end of the list
  // an empty line.
  host::IoError ReadLine(std::string* line);
  bool AtEnd() { return reader_.AtEnd(); }
  host::IoError Close() { return reader_.Close(); }

 private:
  host::TextReader reader_;
  ListEncoding encoding_ = ListEncoding::kCodePage437;
};

}  // namespace load
