/*
 * Reads and writes text files through File with buffers of their own, treating Ctrl-Z as the end
 * of the text. The reader's AtEnd and ReadLine both draw on one buffer that Fill tops up, so a
 * caller asks AtEnd before each ReadLine: at the end ReadLine gives an empty line and kOk. The
 * writer collects text in pending_ and hands it on at a size limit, or on Flush, ForceToDisk or
 * Close, so an error can surface in a later call than the one that supplied the text. TextAfterEnd
 * works without either class and looks for text behind the mark.
 */
#include "host/text_file.h"

#include <algorithm>
#include <vector>

#include "host/dos_error.h"
#include "host/io_error.h"

namespace host {
namespace {

constexpr char kControlZ = 0x1A;
constexpr std::size_t kReadChunk = 65536;
constexpr std::size_t kWriteChunk = 8192;
// Appending looks for a Ctrl-Z in this many bytes at the end of the file.
constexpr std::uint64_t kAppendScan = 128;

}  // namespace

// The caller's reader is replaced only once the file is open; on failure it keeps its former
// state.
IoError TextReader::Open(std::string_view name, TextReader* out) {
  TextReader reader;
  const DosError error = File::Open(name, Access::kReadOnly, &reader.file_);
  if (error != DosError::kOk) return IoErrorOf(error);
  *out = std::move(reader);
  return IoError::kOk;
}

// Drops the consumed bytes and reads the next chunk behind what is left. A read error sticks:
// later calls return it without touching the file. Pointers into buffer_ do not survive a call.
DosError TextReader::Fill() {
  if (readError_ != DosError::kOk) return readError_;
  if (endSeen_) return DosError::kOk;
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(bufferPosition_));
  bufferPosition_ = 0;
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + kReadChunk);
  std::size_t got = 0;
  const DosError error = file_.ReadAt(filePosition_, buffer_.data() + kept, kReadChunk, &got);
  buffer_.resize(kept + got);
  filePosition_ += got;
  if (error != DosError::kOk) {
    readError_ = error;
    return error;
  }
  // A short read is not taken for the end; only a read of zero bytes is.
  if (got == 0) endSeen_ = true;
  return DosError::kOk;
}

bool TextReader::AtEnd() {
  if (!file_.IsOpen()) return true;
  // A failed read answers false, so that the caller goes on to ReadLine and gets the error there
  // instead of taking the file for finished.
  if (bufferPosition_ >= buffer_.size() && Fill() != DosError::kOk) return false;
  return bufferPosition_ >= buffer_.size() || buffer_[bufferPosition_] == kControlZ;
}

IoError TextReader::ReadLine(std::string* line) {
  line->clear();
  if (!file_.IsOpen()) return IoError::kFileNotOpen;
  for (;;) {
    if (bufferPosition_ >= buffer_.size()) {
      if (const DosError error = Fill(); error != DosError::kOk) return IoErrorOf(error);
      // A last line without a line end is still returned, with what was gathered so far.
      if (bufferPosition_ >= buffer_.size()) return IoError::kOk;  // end of file
    }
    // The run of characters up to the line's end, or the buffer's, goes in at once.
    const char* const start = buffer_.data() + bufferPosition_;
    const char* const end = buffer_.data() + buffer_.size();
    const char* stop = start;
    while (stop < end && *stop != '\n' && *stop != '\r' && *stop != kControlZ) ++stop;
    // Past the limit the rest of the line is passed over, so that a file without line ends
    // cannot take all memory.
    const std::size_t room = kMaxLineLength - std::min(line->size(), kMaxLineLength);
    line->append(start, std::min(static_cast<std::size_t>(stop - start), room));
    bufferPosition_ += static_cast<std::size_t>(stop - start);
    // The line goes on past the buffer: the next round refills it and appends the rest.
    if (stop == end) continue;
    const char c = *stop;
    if (c == kControlZ) return IoError::kOk;  // stays put: the file ends here
    ++bufferPosition_;
    if (c == '\n') return IoError::kOk;
    // The LF of a CR LF pair may lie in the next chunk; without this refill it would come back as
    // an extra empty line. A CR alone ends a line too.
    if (bufferPosition_ >= buffer_.size()) {
      if (const DosError error = Fill(); error != DosError::kOk) return IoErrorOf(error);
    }
    if (bufferPosition_ < buffer_.size() && buffer_[bufferPosition_] == '\n') ++bufferPosition_;
    return IoError::kOk;
  }
}

IoError TextReader::Close() {
  if (!file_.IsOpen()) return IoError::kFileNotOpen;
  buffer_.clear();
  bufferPosition_ = 0;
  const DosError closed = file_.Close();
  // An earlier read error takes precedence over the result of closing.
  return IoErrorOf(readError_ != DosError::kOk ? readError_ : closed);
}

IoError TextWriter::Create(std::string_view name, TextWriter* out) {
  TextWriter writer;
  const DosError error = File::Create(name, &writer.file_);
  if (error != DosError::kOk) return IoErrorOf(error);
  *out = std::move(writer);
  return IoError::kOk;
}

IoError TextWriter::Append(std::string_view name, TextWriter* out) {
  // Several nodes append to the same logs and bulletins: the file is opened in append mode, so
  // each buffered write lands whole at the end, and a missing file is created without emptying
  // one that another node has just created.
  TextWriter writer;
  DosError error = File::OpenForAppend(name, &writer.file_);
  std::uint64_t size = 0;
  if (error == DosError::kOk) error = writer.file_.Size(&size);
  // With 1000 bytes the scan starts at 872; a Ctrl-Z at index 100 of the tail then cuts the file
  // to 972 bytes. A file of 128 bytes or fewer is scanned whole.
  const std::uint64_t scanStart = size > kAppendScan ? size - kAppendScan : 0;
  char tail[kAppendScan];
  std::size_t got = 0;
  if (error == DosError::kOk) error = writer.file_.ReadAt(scanStart, tail, size - scanStart, &got);
  if (error != DosError::kOk) return IoErrorOf(error);
  writer.position_ = size;
  for (std::size_t i = 0; i < got; ++i) {
    if (tail[i] == kControlZ) {
      writer.position_ = scanStart + i;
      // The end-of-file mark and anything after it give way to the new text.
      error = writer.file_.Truncate(writer.position_);
      if (error != DosError::kOk) return IoErrorOf(error);
      break;
    }
  }
  *out = std::move(writer);
  return IoError::kOk;
}

IoError TextWriter::Write(std::string_view text) {
  if (!file_.IsOpen()) return IoError::kFileNotOpen;
  pending_.append(text);
  // With 8190 bytes pending, an empty WriteLine adds CR LF, reaches 8192 and flushes.
  return pending_.size() >= kWriteChunk ? Flush() : IoError::kOk;
}

IoError TextWriter::WriteLine(std::string_view text) {
  if (!file_.IsOpen()) return IoError::kFileNotOpen;
  pending_.append(text);
  pending_.append("\r\n");
  return pending_.size() >= kWriteChunk ? Flush() : IoError::kOk;
}

IoError TextWriter::Flush() {
  if (pending_.empty()) return IoError::kOk;
  std::size_t put = 0;
  const DosError error = file_.WriteAt(position_, pending_.data(), pending_.size(), &put);
  position_ += put;
  const bool shortWrite = put < pending_.size();
  // The text is dropped even when the write failed, so the error is reported once and a later
  // Flush does not write the same text again.
  pending_.clear();
  if (error != DosError::kOk) return IoErrorOf(error);
  return shortWrite ? IoError::kDiskWrite : IoError::kOk;
}

IoError TextWriter::ForceToDisk() {
  if (const IoError flushed = Flush(); flushed != IoError::kOk) return flushed;
  return IoErrorOf(file_.Flush());
}

IoError TextWriter::Close() {
  if (!file_.IsOpen()) return IoError::kFileNotOpen;
  const IoError flushed = Flush();
  // The file is closed even when the flush failed; the flush error is the one returned.
  const IoError closed = IoErrorOf(file_.Close());
  return flushed != IoError::kOk ? flushed : closed;
}

// Blanks, tabs, line ends and further Ctrl-Z bytes behind the mark do not count: Ctrl-Z, CR, LF
// gives false, Ctrl-Z, CR, LF, "x" gives true.
IoError TextAfterEnd(std::string_view name, bool* follows) {
  *follows = false;
  File file;
  if (const DosError opened = File::Open(name, Access::kReadOnly, &file); opened != DosError::kOk) {
    return IoErrorOf(opened);
  }
  constexpr std::size_t kChunk = 65536;
  std::vector<char> buffer(kChunk);
  // Kept across chunks, since the mark and the text behind it may lie in different ones.
  bool ended = false;
  std::uint64_t position = 0;
  for (;;) {
    std::size_t got = 0;
    if (const DosError read = file.ReadAt(position, buffer.data(), kChunk, &got);
        read != DosError::kOk) {
      static_cast<void>(file.Close());
      return IoErrorOf(read);
    }
    for (std::size_t i = 0; i < got && !*follows; ++i) {
      const char c = buffer[i];
      if (!ended) {
        ended = c == kControlZ;
      } else if (c != kControlZ && c != '\r' && c != '\n' && c != ' ' && c != '\t') {
        *follows = true;
      }
    }
    if (got < kChunk || *follows) break;
    position += got;
  }
  return IoErrorOf(file.Close());
}

}  // namespace host
