/*
 * Appends the two-line announcement of a file to a bulletin and can tell later whether it got
 * there. The size that BulletinSize gives before AppendAnnouncement is what HoldsAnnouncementSince
 * needs as sizeBefore. Both take their text from LinesFor, so the search looks for exactly what
 * was written.
 */
#include "post/bulletins.h"

#include <string>

#include "common/reporting.h"
#include "host/file.h"
#include "host/text_file.h"
#include "post/bulletin_lines.h"

namespace post {

namespace {

// An append starts at the first end-of-file mark within this many bytes of the end.
constexpr std::uint64_t kAppendScan = 128;

BulletinLines LinesFor(BulletinKind kind, std::string_view fileName) {
  return kind == BulletinKind::kPlain ? PlainBulletinLines(fileName) : AnsiBulletinLines(fileName);
}

}  // namespace

std::string BulletinName(const common::ConfigRecord& config, BulletinKind kind) {
  return kind == BulletinKind::kPlain ? config.BulletinAscii() : config.BulletinAnsi();
}

std::optional<std::uint64_t> BulletinSize(const common::ConfigRecord& config, BulletinKind kind) {
  std::uint64_t size = 0;
  // Any failure to get the size gives nullopt, not just a missing bulletin.
  if (host::FileSizeOf(BulletinName(config, kind), &size) != host::DosError::kOk) {
    return std::nullopt;
  }
  return size;
}

common::Outcome AppendAnnouncement(const common::ConfigRecord& config, BulletinKind kind,
                                   std::string_view fileName) {
  const std::string name = BulletinName(config, kind);
  // A missing bulletin counts as success, so the caller goes on as if it had been written.
  if (!host::FileExists(name)) return {};
  host::TextWriter writer;
  if (common::Outcome opened =
          common::IoOutcome(host::TextWriter::Append(name, &writer), "APPEND " + name);
      opened.Failed()) {
    return opened;
  }
  for (const std::string& line : LinesFor(kind, fileName)) {
    if (common::Outcome written = common::IoOutcome(writer.WriteLine(line), "WRITE " + name);
        written.Failed()) {
      return written;
    }
  }
  // On the disk before the journal says that the announcement was made.
  if (common::Outcome forced = common::IoOutcome(writer.ForceToDisk(), "WRITE " + name);
      forced.Failed()) {
    return forced;
  }
  return common::IoOutcome(writer.Close(), "CLOSE " + name);
}

bool HoldsAnnouncementSince(const common::ConfigRecord& config, BulletinKind kind,
                            std::string_view fileName, std::uint64_t sizeBefore) {
  const std::string name = BulletinName(config, kind);
  host::File file;
  if (host::File::Open(name, host::Access::kReadOnly, &file) != host::DosError::kOk) return false;
  std::uint64_t size = 0;
  // For a sizeBefore of 1000 the search begins at byte 872. At 128 or less it begins at 0, which
  // also keeps the unsigned subtraction from wrapping.
  const std::uint64_t from = sizeBefore > kAppendScan ? sizeBefore - kAppendScan : 0;
  std::string tail;
  if (file.Size(&size) == host::DosError::kOk && size > from) {
    tail.resize(static_cast<std::size_t>(size - from));
    std::size_t got = 0;
    // After a failed read the tail is empty and the answer is false, as for a bulletin that cannot
    // be opened.
    if (file.ReadAt(from, tail.data(), tail.size(), &got) != host::DosError::kOk) got = 0;
    tail.resize(got);
  }
  static_cast<void>(file.Close());  // only read
  const BulletinLines lines = LinesFor(kind, fileName);
  // Both lines must stand together with their line ends, so an announcement cut off after its
  // first line does not count.
  return tail.find(lines[0] + "\r\n" + lines[1] + "\r\n") != std::string::npos;
}

common::Outcome LogBulletinsUpdated() {
  return common::LogLine("VdPost Bulletin UpDate Has Been Completed");
}

}  // namespace post
