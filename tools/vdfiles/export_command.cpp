// export: the entries of the board's file database (or with --catalogue the door's catalogue)
// as a file list, on standard output or into a file (--out FILE) or one file per area in a
// directory (--out DIRECTORY: AREA<N>.<ending>). A file is written through a scratch file and a
// rename, and one whose content would not change is left alone, time and all, so that a timed
// event can export every night.
#include <algorithm>
#include <map>
#include <set>

#include "host/dos_path.h"
#include "host/file.h"
#include "host/io_error.h"
#include "host/runtime.h"
#include "host/whole_file.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/export_formats.h"
#include "tools/vdfiles/tables.h"

namespace vdfiles {
namespace {

// The file's bytes, or nothing when there is no file of that name to read.
std::optional<std::string> ReadExisting(const std::string& name) {
  host::File file;
  std::uint64_t size = 0;
  if (host::File::Open(name, host::Access::kReadOnly, &file) != host::DosError::kOk ||
      file.Size(&size) != host::DosError::kOk) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  const host::DosError read = file.ReadAt(0, bytes.data(), bytes.size(), &got);
  static_cast<void>(file.Close());
  if (read != host::DosError::kOk || got != bytes.size()) return std::nullopt;
  return bytes;
}

// Writes the file unless it holds those bytes already; a message when it cannot be written.
MaybeProblem WriteList(const std::string& name, const std::string& bytes, bool* changed) {
  *changed = false;
  if (ReadExisting(name) == bytes) return std::nullopt;
  const host::IoError written = host::WriteWholeFile(name, bytes);
  if (written != host::IoError::kOk) {
    return Problem::Failed("cannot write " + name + ": " + host::DescribeIoError(written));
  }
  *changed = true;
  return std::nullopt;
}

}  // namespace

CommandResult RunExport(RunContext& context) {
  const Request& request = context.request;
  const TableKind table =
      request.tables == TableChoice::kCatalogueOnly ? TableKind::kCatalogue : TableKind::kBoard;
  Tables tables(context.board, TableUse::kRead);
  if (MaybeProblem problem = tables.Open(table)) return *problem;
  std::vector<Entry> all;
  if (MaybeProblem problem = tables.ReadAll(table, &all)) return *problem;
  if (MaybeProblem problem = tables.Close()) return *problem;

  const std::set<std::uint16_t> areas(request.areas.begin(), request.areas.end());
  std::vector<Entry> entries;
  for (Entry& entry : all) {
    if (!areas.empty() && !areas.contains(entry.Area())) continue;
    // An entry without a valid date is new on no day.
    if (request.since && (entry.Date() == 0xFFFF || entry.Date() < *request.since)) continue;
    entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.Area() != b.Area()) return a.Area() < b.Area();
    return a.FileName() < b.FileName();
  });
  const ExportFormat format = *request.exportFormat;

  if (!request.out) {
    host::WriteStandardOutput(RenderExport(format, table, entries, request.utf8));
    return kExitDone;
  }
  if (!host::DirectoryExists(*request.out)) {
    bool changed = false;
    if (MaybeProblem problem =
            WriteList(*request.out, RenderExport(format, table, entries, request.utf8), &changed)) {
      return *problem;
    }
    host::WriteStandardErrorLine("vdfiles: " + *request.out +
                                 (changed ? " written" : " unchanged") + " (" +
                                 std::to_string(entries.size()) + " entries)");
    return kExitDone;
  }
  // One file per area; an area asked for that has no entries gets an empty list.
  std::map<std::uint16_t, std::vector<Entry>> byArea;
  for (const std::uint16_t area : areas) byArea[area];
  for (Entry& entry : entries) byArea[entry.Area()].push_back(std::move(entry));
  std::string directory = *request.out;
  while (directory.size() > 1 && (directory.back() == '/' || directory.back() == '\\')) {
    directory.pop_back();
  }
  const char separator =
      directory.find('\\') != std::string::npos && directory.find('/') == std::string::npos ? '\\'
                                                                                            : '/';
  std::size_t written = 0;
  for (const auto& [area, members] : byArea) {
    const std::string name =
        directory + separator + "AREA" + std::to_string(area) + "." + FileEnding(format);
    bool changed = false;
    if (MaybeProblem problem =
            WriteList(name, RenderExport(format, table, members, request.utf8), &changed)) {
      return *problem;
    }
    written += changed ? 1 : 0;
    host::WriteStandardOutputLine(name + (changed ? " written" : " unchanged") + " (" +
                                  std::to_string(members.size()) + " entries)");
  }
  host::WriteStandardErrorLine("vdfiles: " + std::to_string(written) + " of " +
                               std::to_string(byArea.size()) + " area lists written");
  return kExitDone;
}

}  // namespace vdfiles
