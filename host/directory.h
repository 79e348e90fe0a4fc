// Directory listing for pick lists and file searches: names, sizes and kinds of entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_error.h"

namespace host {

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
  bool isHidden = false;  // a host name starting with a dot
  std::uint64_t size = 0;
};

// Lists the entries of a directory (DOS or host name), without "." and "..".
DosError ListDirectory(std::string_view directory, std::vector<DirectoryEntry>* entries);

// Whether the name is a directory whose entries can be looked up and listed: kOk, kPathNotFound
// (missing, not a directory, a drive without a mapping) or the error of the refused access.
DosError CheckReadableDirectory(std::string_view directory);

// The current working directory as a host path.
std::string CurrentDirectory();

}  // namespace host
