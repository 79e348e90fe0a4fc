// dupes: files of the known area directories that are one file twice. By name: one name in
// several directories, or names in one directory that differ only in case (DOS cannot tell
// them apart). By content: the same size and the same CRC-32 (zlib's), each file read once,
// and only files that share their size with another are read. Groups are shown with the bytes
// the duplicates waste. Exit 0 none, 1 some, 2 the directories could not be read.
#include <zlib.h>

#include <array>
#include <cstdio>
#include <map>

#include "common/listing.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "host/text.h"
#include "tools/vdfiles/commands.h"

namespace vdfiles {
namespace {

struct AreaFile {
  std::uint16_t area = 0;
  std::string directory;  // as the sysop gave it
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

std::string PathOf(const AreaFile& file) {
  const bool dos = file.directory.find('\\') != std::string::npos &&
                   file.directory.find('/') == std::string::npos;
  const char separator = dos ? '\\' : '/';
  if (!file.directory.empty() && file.directory.back() == separator) {
    return file.directory + file.name;
  }
  return file.directory + separator + file.name;
}

// The file's CRC-32, read in blocks through host/; false when it cannot be read.
bool Crc32Of(const std::string& path, std::uint32_t* crc) {
  host::File file;
  if (host::File::Open(path, host::Access::kReadOnly, &file) != host::DosError::kOk) return false;
  std::array<std::uint8_t, 64 * 1024> block{};
  uLong sum = crc32(0L, Z_NULL, 0);
  std::uint64_t position = 0;
  for (;;) {
    std::size_t got = 0;
    if (file.ReadAt(position, block.data(), block.size(), &got) != host::DosError::kOk) {
      static_cast<void>(file.Close());
      return false;
    }
    if (got == 0) break;
    sum = crc32(sum, block.data(), static_cast<uInt>(got));
    position += got;
  }
  static_cast<void>(file.Close());
  *crc = static_cast<std::uint32_t>(sum);
  return true;
}

common::ListingFormat FormatOf(OutputFormat format) {
  switch (format) {
    case OutputFormat::kJson:
      return common::ListingFormat::kJson;
    case OutputFormat::kCsv:
      return common::ListingFormat::kCsv;
    case OutputFormat::kText:
      break;
  }
  return common::ListingFormat::kText;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

}  // namespace

CommandResult RunDupes(RunContext& context) {
  const bool byContent = context.request.dupeRule == DupeRule::kContent;
  std::vector<AreaFile> files;
  for (const auto& [area, directory] : context.areas.All()) {
    DirectoryContents contents;
    std::string error;
    if (!contents.Read(directory, &error)) return Problem::Failed(error);
    for (const host::DirectoryEntry& entry : contents.Files()) {
      if (IsAreaOwnFile(entry.name)) continue;
      files.push_back({area, directory, entry.name, entry.size, 0});
    }
  }
  std::map<std::string, std::vector<const AreaFile*>> groups;
  if (byContent) {
    std::map<std::uint64_t, std::vector<AreaFile*>> bySize;
    for (AreaFile& file : files) bySize[file.size].push_back(&file);
    for (auto& [size, same] : bySize) {
      if (same.size() < 2) continue;
      for (AreaFile* file : same) {
        host::StopHereIfRequested();
        if (!Crc32Of(PathOf(*file), &file->crc)) {
          return Problem::Failed("cannot read " + PathOf(*file));
        }
        groups[std::to_string(size) + " " + Hex(file->crc)].push_back(file);
      }
    }
  } else {
    for (const AreaFile& file : files) groups[host::UpperCase(file.name)].push_back(&file);
  }

  std::vector<common::Column> columns = {{"group", common::FieldKind::kNumber},
                                         {"area", common::FieldKind::kNumber},
                                         {"path", common::FieldKind::kText},
                                         {"size", common::FieldKind::kNumber}};
  if (byContent) columns.push_back({"crc32", common::FieldKind::kText});
  columns.push_back({"wasted", common::FieldKind::kNumber});
  common::ListingWriter writer(FormatOf(context.request.format), columns,
                               [](std::string_view text) { host::WriteStandardOutput(text); });
  std::size_t groupCount = 0;
  std::uint64_t wasted = 0;
  for (const auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    ++groupCount;
    // Every copy after the first is bytes that the disk holds twice; names alike need not be
    // files alike, so by name the smaller copies are counted.
    std::uint64_t largest = 0;
    std::uint64_t total = 0;
    for (const AreaFile* file : members) {
      largest = std::max(largest, file->size);
      total += file->size;
    }
    const std::uint64_t groupWaste = total - largest;
    wasted += groupWaste;
    for (const AreaFile* file : members) {
      common::Row row{common::Field::Of(std::to_string(groupCount)),
                      common::Field::Of(std::to_string(file->area)),
                      common::Field::Of(PathOf(*file)),
                      common::Field::Of(std::to_string(file->size))};
      if (byContent) row.push_back(common::Field::Of(Hex(file->crc)));
      row.push_back(common::Field::Of(std::to_string(groupWaste)));
      writer.Add(std::move(row));
    }
  }
  writer.Finish();
  host::WriteStandardErrorLine("vdfiles: " + std::to_string(groupCount) +
                               (groupCount == 1 ? " group" : " groups") + " of duplicates by " +
                               (byContent ? "content" : "name") + ", " + std::to_string(wasted) +
                               " bytes wasted");
  return groupCount == 0 ? kExitDone : kExitRefused;
}

}  // namespace vdfiles
