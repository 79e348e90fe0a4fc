/*
 * Maps area numbers to directory paths and finds a directory's plain files by name.
 * AreaDirectories::Load fills the map that its Find reads; DirectoryContents::Read fills a vector
 * of files and an index into it that its own Find searches. Load and Read report failure as false
 * with a message in *error, and both Finds see whatever the last such call left behind.
 */
#include "tools/vdfiles/area_directories.h"

#include "host/dos_error.h"
#include "host/file.h"
#include "host/io_error.h"
#include "host/text.h"
#include "host/text_file.h"

namespace vdfiles {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Kept in upper case because IsAreaOwnFile folds the name before it compares.
constexpr std::string_view kAreaOwnFiles[] = {"FILES.BBS", "FILES.BAK", "DESCRIPT.ION"};

}  // namespace

bool IsAreaOwnFile(const std::string& name) {
  const std::string upper = host::UpperCase(name);
  for (const std::string_view own : kAreaOwnFiles) {
    if (upper == own) return true;
  }
  return false;
}

bool AreaDirectories::Load(const std::vector<AreaDirectoryOption>& options, std::string* error) {
  if (host::FileExists(kAreaFileName)) {
    host::TextReader reader;
    if (host::TextReader::Open(kAreaFileName, &reader) != host::IoError::kOk) {
      *error = std::string("cannot read ") + kAreaFileName;
      return false;
    }
    std::string line;
    int lineNumber = 0;
    while (!reader.AtEnd()) {
      // Empty lines count too, so the number in a message is the line's true place in the file.
      ++lineNumber;
      if (reader.ReadLine(&line) != host::IoError::kOk) {
        *error = std::string("cannot read ") + kAreaFileName;
        return false;
      }
      // In "  7  C:\UP LOAD " the number spans 2 to 3 and the path starts at 5; its trailing blank
      // is dropped, the inner one stays.
      std::size_t position = 0;
      while (position < line.size() && IsBlank(line[position])) ++position;
      if (position == line.size()) continue;  // an empty line
      const std::size_t numberStart = position;
      while (position < line.size() && line[position] >= '0' && line[position] <= '9') ++position;
      const std::size_t numberEnd = position;
      while (position < line.size() && IsBlank(line[position])) ++position;
      std::size_t pathEnd = line.size();
      while (pathEnd > position && IsBlank(line[pathEnd - 1])) --pathEnd;
      const std::size_t digits = numberEnd - numberStart;
      // Five digits at most keep std::stol from overflowing before the range check. numberEnd ==
      // position means no blank follows the number, as in "12C:\X".
      if (digits == 0 || digits > 5 || numberEnd == position || pathEnd == position ||
          std::stol(line.substr(numberStart, digits)) > 65535) {
        *error = std::string(kAreaFileName) + " line " + std::to_string(lineNumber) +
                 ": not an area number, blanks and a path";
        return false;
      }
      const auto area = static_cast<std::uint16_t>(std::stol(line.substr(numberStart, digits)));
      // A later line for the same area replaces the earlier one.
      directories_[area] = line.substr(position, pathEnd - position);
    }
    static_cast<void>(reader.Close());
  }
  // Runs after the file so that an option overwrites its line; of two options for one area the
  // last stays.
  for (const AreaDirectoryOption& option : options) directories_[option.area] = option.path;
  return true;
}

std::optional<std::string> AreaDirectories::Find(std::uint16_t area) const {
  const auto found = directories_.find(area);
  if (found == directories_.end()) return std::nullopt;
  return found->second;
}

bool DirectoryContents::Read(const std::string& directory, std::string* error) {
  // Cleared first, so a failed read never leaves another directory's files to be found.
  files_.clear();
  byUpperName_.clear();
  // A directory that is gone would make every file look missing: it is a failure, not a
  // directory without files.
  if (const host::DosError readable = host::CheckReadableDirectory(directory);
      readable != host::DosError::kOk) {
    *error = "cannot read the directory " + directory + " (" +
             host::DescribeIoError(host::IoErrorOf(readable)) + ")";
    return false;
  }
  std::vector<host::DirectoryEntry> entries;
  if (const host::DosError listed = host::ListDirectory(directory, &entries);
      listed != host::DosError::kOk) {
    *error = "cannot list the directory " + directory + " (" +
             host::DescribeIoError(host::IoErrorOf(listed)) + ")";
    return false;
  }
  for (host::DirectoryEntry& entry : entries) {
    if (entry.isDirectory) continue;
    // The index holds positions, not pointers, as push_back may move the vector's elements. It
    // must be filled before the push: size() is then the entry's coming position, and the name has
    // not been moved away yet.
    byUpperName_.emplace(host::UpperCase(entry.name), files_.size());
    files_.push_back(std::move(entry));
  }
  return true;
}

// The pointer leads into files_ and holds until the next Read. Of names that differ in case alone,
// one is returned.
const host::DirectoryEntry* DirectoryContents::Find(const std::string& fileName) const {
  const auto found = byUpperName_.find(host::UpperCase(fileName));
  if (found == byUpperName_.end()) return nullptr;
  return &files_[found->second];
}

}  // namespace vdfiles
