/*
 * Loads the undo file whole and walks it entry by entry, and appends a run's entries as one block
 * at the end. A new stamp is chosen against the entries already read, so a run reads first, then
 * takes its stamp, then appends. Host errors come back as a Problem that names the path, and a
 * missing file reads as an empty list.
 */
#include "tools/vdfiles/undo_file.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "host/clock.h"
#include "host/file.h"
#include "host/io_error.h"

namespace vdfiles {
namespace {

std::string Because(host::DosError error) { return host::DescribeIoError(host::IoErrorOf(error)); }

// Where the next entry's signature starts from position on, or the end.
std::size_t NextSignature(const std::vector<std::uint8_t>& bytes, std::size_t position) {
  // The view ends at the terminating zero of the array, so only the four signature characters are
  // searched for.
  const std::string_view signature = kUndoSignature;
  const auto found = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(position), bytes.end(),
                                 signature.begin(), signature.end());
  return static_cast<std::size_t>(found - bytes.begin());
}

}  // namespace

std::string UndoFilePath(const std::string& doorDirectory) {
  return doorDirectory + "/" + kUndoFileName;
}

MaybeProblem ReadUndoFile(const std::string& path, std::vector<UndoEntry>* entries) {
  entries->clear();
  if (!host::FileExists(path)) return std::nullopt;
  host::File file;
  std::uint64_t size = 0;
  if (const host::DosError opened = host::File::Open(path, host::Access::kReadOnly, &file);
      opened != host::DosError::kOk) {
    return Problem::Failed("cannot open " + path + ": " + Because(opened));
  }
  if (const host::DosError sized = file.Size(&size); sized != host::DosError::kOk) {
    return Problem::Failed("cannot read " + path + ": " + Because(sized));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t got = 0;
  if (const host::DosError read = file.ReadAt(0, bytes.data(), bytes.size(), &got);
      read != host::DosError::kOk) {
    return Problem::Failed("cannot read " + path + ": " + Because(read));
  }
  static_cast<void>(file.Close());
  // The read may deliver fewer bytes than Size reported; cutting the buffer keeps its zero filling
  // from being parsed as file content.
  bytes.resize(got);
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::optional<DecodedUndoEntry> decoded =
        DecodeUndoEntry(host::ConstByteSpan(bytes).subspan(position));
    if (decoded) {
      entries->push_back(decoded->entry);
      position += decoded->size;
      continue;
    }
    // An append cut short (a full disk, a power cut) by a run that then changed nothing; the
    // runs appended after it follow it directly, each entry starting with the signature.
    position = NextSignature(bytes, position + 1);
  }
  return std::nullopt;
}

std::string NewStamp(const std::vector<UndoEntry>& existing) {
  const host::LocalTime now = host::Now();
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  std::set<std::string> taken;
  for (const UndoEntry& entry : existing) taken.insert(entry.stamp);
  std::string stamp = text;
  // With 20270104-202335 and 20270104-202335-2 taken, the loop tries both and returns
  // 20270104-202335-3.
  for (int suffix = 2; taken.contains(stamp); ++suffix) {
    stamp = std::string(text) + "-" + std::to_string(suffix);
  }
  return stamp;
}

MaybeProblem AppendUndoEntries(const std::string& path, const std::vector<UndoEntry>& entries) {
  std::vector<std::uint8_t> bytes;
  for (const UndoEntry& entry : entries) {
    const std::vector<std::uint8_t> encoded = EncodeUndoEntry(entry);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  // Asked before the open, which creates a missing file and would hide the difference.
  const bool created = !host::FileExists(path);
  host::File file;
  if (const host::DosError opened = host::File::OpenForAppend(path, &file);
      opened != host::DosError::kOk) {
    return Problem::Failed("cannot open the undo file " + path + ": " + Because(opened));
  }
  std::size_t written = 0;
  std::uint64_t end = 0;
  host::DosError result = file.Size(&end);
  if (result == host::DosError::kOk)
    result = file.WriteAt(end, bytes.data(), bytes.size(), &written);
  // A short write can come with kOk, so the count is compared too. The part that did get written
  // stays as a cut entry, which ReadUndoFile passes over.
  if (result == host::DosError::kOk && written < bytes.size()) {
    return Problem::Failed("the undo file " + path + " could not take the old records (disk full)");
  }
  if (result == host::DosError::kOk) result = file.Flush();
  // A new file's name is held by its directory, so flushing the file alone could still lose it in
  // a power cut.
  if (result == host::DosError::kOk && created) result = host::FlushDirectoryOf(path);
  // Close runs whether or not a step failed, and its own error counts only when there was none
  // before it.
  const host::DosError closed = file.Close();
  if (result == host::DosError::kOk) result = closed;
  if (result != host::DosError::kOk) {
    return Problem::Failed("cannot write the undo file " + path + ": " + Because(result));
  }
  return std::nullopt;
}

}  // namespace vdfiles
