/*
 * Settles how a list's bytes are to be read, then hands out its lines converted to code page 437.
 * ChooseListEncoding has to run before Open, since ReadLine treats whatever is not kUtf8 as code
 * page 437.
 */
#include "load/list_reader.h"

#include "common/text_encoding.h"

namespace load {

common::Outcome ChooseListEncoding(const std::string& name, ListEncoding requested,
                                   ListEncoding* chosen) {
  *chosen = requested;
  if (requested != ListEncoding::kDetect) return {};
  common::TextEncoding found = common::TextEncoding::kCodePage437;
  // On failure *chosen is still kDetect, so the caller must check the outcome before using it.
  if (common::Outcome detected = common::DetectTextEncoding(name, &found); detected.Failed()) {
    return detected;
  }
  *chosen = found == common::TextEncoding::kUtf8 ? ListEncoding::kUtf8 : ListEncoding::kCodePage437;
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
  *line = common::LineInCodePage437(std::move(*line), encoding_ == ListEncoding::kUtf8
                                                          ? common::TextEncoding::kUtf8
                                                          : common::TextEncoding::kCodePage437);
  // Cutting after the conversion makes the limit count characters: 200 two-byte UTF-8 characters,
  // 400 bytes, stay whole.
  if (line->size() > kMaximumLineLength) line->resize(kMaximumLineLength);
  return error;
}

}  // namespace load
