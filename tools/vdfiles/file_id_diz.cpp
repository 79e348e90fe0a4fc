/*
 * Finds the description file inside a ZIP archive and turns its text into one line. ReadFileIdDiz
 * opens the archive as a host::File and gives libarchive three callbacks, which share one
 * ArchiveSource and its position. It then walks the entries to the first matching name, gathers
 * that entry's data and passes it to DescriptionOfDiz. Failures come back as text in the result's
 * error.
 */
#include "tools/vdfiles/file_id_diz.h"

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <cstdio>
#include <memory>

#include "common/code_page.h"
#include "host/file.h"
#include "host/text.h"
#include "host/utf8.h"

namespace vdfiles {
namespace {

constexpr char kDizName[] = "FILE_ID.DIZ";
// A DIZ holds ten lines of 45 characters; anything far beyond that is not one.
constexpr std::size_t kLongestDiz = 64 * 1024;
constexpr std::size_t kReadBlock = 64 * 1024;

// What libarchive reads through: the archive opened through host/, read at a position.
struct ArchiveSource {
  host::File file;
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  std::array<std::uint8_t, kReadBlock> block{};
};

// libarchive takes a count of 0 as the end of the data and -1 as a failure. The buffer it is
// handed belongs to the source and is overwritten by the next call.
la_ssize_t ReadBlock(archive* reader, void* data, const void** buffer) {
  auto* source = static_cast<ArchiveSource*>(data);
  std::size_t got = 0;
  if (source->file.ReadAt(source->position, source->block.data(), source->block.size(), &got) !=
      host::DosError::kOk) {
    archive_set_error(reader, EIO, "read failed");
    return -1;
  }
  source->position += got;
  *buffer = source->block.data();
  return static_cast<la_ssize_t>(got);
}

// SEEK_SET leaves the base at 0. With a size of 1000, an offset of -22 from SEEK_END gives 978.
la_int64_t Seek(archive* /*reader*/, void* data, la_int64_t offset, int whence) {
  auto* source = static_cast<ArchiveSource*>(data);
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(source->position);
  if (whence == SEEK_END) base = static_cast<la_int64_t>(source->size);
  const la_int64_t target = base + offset;
  if (target < 0) return ARCHIVE_FATAL;
  source->position = static_cast<std::uint64_t>(target);
  return target;
}

// Never goes past the end: at position 900 of 1000, a request for 300 skips 100 and says so. The
// test for left also keeps the unsigned subtraction from wrapping when a seek went beyond the
// size.
la_int64_t Skip(archive* /*reader*/, void* data, la_int64_t request) {
  auto* source = static_cast<ArchiveSource*>(data);
  if (request < 0) return 0;
  const std::uint64_t left = source->size > source->position ? source->size - source->position : 0;
  const auto skipped = std::min(static_cast<std::uint64_t>(request), left);
  source->position += skipped;
  return static_cast<la_int64_t>(skipped);
}

struct ArchiveReaderFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};

std::string ArchiveError(archive* reader) {
  const char* text = archive_error_string(reader);
  return text != nullptr ? text : "not a readable ZIP archive";
}

}  // namespace

bool IsZipName(const std::string& fileName) {
  // The name needs something before the ending, so ".ZIP" alone does not count.
  return fileName.size() > 4 && host::UpperCase(fileName.substr(fileName.size() - 4)) == ".ZIP";
}

std::string DescriptionOfDiz(const std::string& text) {
  // Ctrl-Z ends a DOS text, so whatever follows it is dropped; without one, find gives npos and
  // the whole text is kept.
  std::string bytes = text.substr(0, text.find('\x1A'));
  if (host::IsValidUtf8(bytes) && !host::IsAscii(bytes)) bytes = common::Utf8ToCodePage437(bytes);
  std::string description;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    // The trimming compares as unsigned char because code page 437 letters above 127 could be
    // negative as char and would be stripped as blanks. The empty line between CR and LF is
    // skipped below.
    std::string_view line(bytes.data() + start, end - start);
    while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.remove_prefix(1);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
    if (!line.empty()) {
      if (!description.empty()) description += ' ';
      description += line;
    }
    start = end + 1;
  }
  return description;
}

DizReading ReadFileIdDiz(const std::string& archiveName) {
  DizReading reading;
  // Declared before the reader and so destroyed after it, which keeps the callbacks' data alive
  // until the reader is freed.
  auto source = std::make_unique<ArchiveSource>();
  if (host::File::Open(archiveName, host::Access::kReadOnly, &source->file) !=
          host::DosError::kOk ||
      source->file.Size(&source->size) != host::DosError::kOk) {
    reading.error = "cannot open it";
    return reading;
  }
  std::unique_ptr<archive, ArchiveReaderFree> reader(archive_read_new());
  if (!reader) {
    reading.error = "no memory for the archive reader";
    return reading;
  }
  archive_read_support_format_zip(reader.get());
  archive_read_set_read_callback(reader.get(), ReadBlock);
  archive_read_set_seek_callback(reader.get(), Seek);
  archive_read_set_skip_callback(reader.get(), Skip);
  archive_read_set_callback_data(reader.get(), source.get());
  if (archive_read_open1(reader.get()) != ARCHIVE_OK) {
    reading.error = ArchiveError(reader.get());
    return reading;
  }
  archive_entry* entry = nullptr;
  for (;;) {
    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    if (next != ARCHIVE_OK && next != ARCHIVE_WARN) {
      reading.error = ArchiveError(reader.get());
      return reading;
    }
    const char* path = archive_entry_pathname(entry);
    // The whole path must match, so a DIZ inside a folder of the archive is passed over.
    if (path == nullptr || host::UpperCase(path) != kDizName) continue;
    std::string text;
    std::array<char, 4096> chunk{};
    for (;;) {
      const la_ssize_t got = archive_read_data(reader.get(), chunk.data(), chunk.size());
      if (got < 0) {
        reading.error = ArchiveError(reader.get());
        return reading;
      }
      if (got == 0) break;
      text.append(chunk.data(), static_cast<std::size_t>(got));
      // Checked after each chunk, so a small archive that unpacks to a huge entry is given up soon
      // after 64 KiB.
      if (text.size() > kLongestDiz) {
        reading.error = std::string("its ") + kDizName + " is too long to be one";
        return reading;
      }
    }
    // Set only once the entry is read to its end; an empty DIZ still counts as found.
    reading.found = true;
    reading.description = DescriptionOfDiz(text);
    return reading;
  }
  return reading;
}

}  // namespace vdfiles
