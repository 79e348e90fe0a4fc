// The directories of the board's file areas, which the board keeps in a configuration of its own
// that this suite does not read: the sysop names them, in VDAREAS.TXT in the current directory
// (one area a line: the number, blanks, a DOS path) and with --dir N=PATH, which wins over the
// file. An area named nowhere has no known directory, and nothing is guessed for it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/directory.h"
#include "tools/vdfiles/arguments.h"

namespace vdfiles {

inline constexpr char kAreaFileName[] = "VDAREAS.TXT";

class AreaDirectories {
 public:
  // Reads VDAREAS.TXT when it exists, then takes the options; false with a message for a line
  // of the file that is not an area and a path, or a file that cannot be read.
  [[nodiscard]] bool Load(const std::vector<AreaDirectoryOption>& options, std::string* error);

  // The area's directory as it was given, or nothing.
  std::optional<std::string> Find(std::uint16_t area) const;
  // Every known directory by area.
  const std::map<std::uint16_t, std::string>& All() const { return directories_; }

 private:
  std::map<std::uint16_t, std::string> directories_;
};

// Whether the name is a file an area directory holds for the board itself (its FILES.BBS and
// the like), never an entry.
bool IsAreaOwnFile(const std::string& name);

// What one area directory holds: its plain files by name, which DOS names match without regard
// to case.
class DirectoryContents {
 public:
  // False when the directory cannot be read; the error says why.
  [[nodiscard]] bool Read(const std::string& directory, std::string* error);

  // The file whose name equals fileName without regard to case, if there is one.
  const host::DirectoryEntry* Find(const std::string& fileName) const;
  const std::vector<host::DirectoryEntry>& Files() const { return files_; }

 private:
  std::vector<host::DirectoryEntry> files_;  // plain files only
  std::multimap<std::string, std::size_t> byUpperName_;
};

}  // namespace vdfiles
