#include "host/text_file.h"

#include "host/dos_error.h"

namespace host {
namespace {

constexpr char kControlZ = 0x1A;
constexpr std::size_t kReadChunk = 8192;
constexpr std::size_t kWriteChunk = 8192;
// Appending looks for a Ctrl-Z in this many bytes at the end of the file.
constexpr std::uint64_t kAppendScan = 128;

}  // namespace

int TextReader::Open(std::string_view name, TextReader* out) {
  TextReader reader;
  if (int error = File::Open(name, Access::kReadOnly, &reader.file_)) return error;
  *out = std::move(reader);
  return kDosOk;
}

int TextReader::Fill() {
  if (readError_ != kDosOk) return readError_;
  if (endSeen_) return kDosOk;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(bufferPosition_));
  bufferPosition_ = 0;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kReadChunk);
  std::size_t got = 0;
  const int error = file_.ReadAt(filePosition_, buffer_.data() + kept, kReadChunk, &got);
  buffer_.resize(kept + got);
  filePosition_ += got;
  if (error != kDosOk) {
    readError_ = error;
    return error;
  }
  if (got == 0) endSeen_ = true;
  return kDosOk;
}

bool TextReader::AtEnd() {
  if (!file_.IsOpen()) return true;
  if (bufferPosition_ >= buffer_.size() && Fill() != kDosOk) return false;
  return bufferPosition_ >= buffer_.size() || buffer_[bufferPosition_] == kControlZ;
}

int TextReader::ReadLine(std::string* line) {
  line->clear();
  if (!file_.IsOpen()) return kRuntimeFileNotOpen;
  for (;;) {
    if (bufferPosition_ >= buffer_.size()) {
      if (int error = Fill()) return error;
      if (bufferPosition_ >= buffer_.size()) return kDosOk;  // end of file
    }
    const char c = buffer_[bufferPosition_];
    if (c == kControlZ) return kDosOk;  // stays put: the file ends here
    ++bufferPosition_;
    if (c == '\n') return kDosOk;
    if (c == '\r') {
      if (bufferPosition_ >= buffer_.size()) {
        if (int error = Fill()) return error;
      }
      if (bufferPosition_ < buffer_.size() && buffer_[bufferPosition_] == '\n') ++bufferPosition_;
      return kDosOk;
    }
    // Past the limit the rest of the line is passed over, so that a file without line ends
    // cannot take all memory.
    if (line->size() < kMaxLineLength) line->push_back(c);
  }
}

int TextReader::Close() {
  if (!file_.IsOpen()) return kRuntimeFileNotOpen;
  buffer_.clear();
  bufferPosition_ = 0;
  const int closed = file_.Close();
  return readError_ != kDosOk ? readError_ : closed;
}

int TextWriter::Create(std::string_view name, TextWriter* out) {
  TextWriter writer;
  if (int error = File::Create(name, &writer.file_)) return error;
  *out = std::move(writer);
  return kDosOk;
}

int TextWriter::Append(std::string_view name, TextWriter* out) {
  // Several nodes append to the same logs and bulletins: the file is opened in append mode, so
  // each buffered write lands whole at the end, and a missing file is created without emptying
  // one that another node has just created.
  TextWriter writer;
  if (int error = File::OpenForAppend(name, &writer.file_)) return error;
  std::uint64_t size = 0;
  if (int error = writer.file_.Size(&size)) return error;
  const std::uint64_t scanStart = size > kAppendScan ? size - kAppendScan : 0;
  char tail[kAppendScan];
  std::size_t got = 0;
  if (int error = writer.file_.ReadAt(scanStart, tail, size - scanStart, &got)) return error;
  writer.position_ = size;
  for (std::size_t i = 0; i < got; ++i) {
    if (tail[i] == kControlZ) {
      writer.position_ = scanStart + i;
      // The end-of-file mark and anything after it give way to the new text.
      if (int error = writer.file_.Truncate(writer.position_)) return error;
      break;
    }
  }
  *out = std::move(writer);
  return kDosOk;
}

int TextWriter::Write(std::string_view text) {
  if (!file_.IsOpen()) return kRuntimeFileNotOpen;
  pending_.append(text);
  return pending_.size() >= kWriteChunk ? Flush() : kDosOk;
}

int TextWriter::WriteLine(std::string_view text) {
  if (!file_.IsOpen()) return kRuntimeFileNotOpen;
  pending_.append(text);
  pending_.append("\r\n");
  return pending_.size() >= kWriteChunk ? Flush() : kDosOk;
}

int TextWriter::Flush() {
  if (pending_.empty()) return kDosOk;
  std::size_t put = 0;
  const int error = file_.WriteAt(position_, pending_.data(), pending_.size(), &put);
  position_ += put;
  const bool shortWrite = put < pending_.size();
  pending_.clear();
  if (error != kDosOk) return error;
  return shortWrite ? kRuntimeDiskWrite : kDosOk;
}

int TextWriter::Close() {
  if (!file_.IsOpen()) return kRuntimeFileNotOpen;
  const int flushed = Flush();
  const int closed = file_.Close();
  return flushed != kDosOk ? flushed : closed;
}

}  // namespace host
