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

// What a name in a directory holds, for a program that takes in the files put there. Only a
// plain file is one (a directory or a device is not); a symbolic link counts as what it leads
// to, unless it leads out of the directory: following it would take in a file that was never
// put there.
enum class DirectoryFileKind { kPlainFile, kNotAFile, kLinkOutOfDirectory };
struct DirectoryFile {
  DirectoryFileKind kind = DirectoryFileKind::kNotAFile;
  std::uint64_t size = 0;                // of a plain file
  std::int64_t modifiedNanoseconds = 0;  // of a plain file: its last change, since 1970
};
// kOk with what `name` (a file name without a directory part) in `directory` is; kFileNotFound
// when nothing of that name is there (a link leading nowhere included), kPathNotFound when the
// directory is not, or the error of the refused lookup.
DosError LookUpFileIn(std::string_view directory, std::string_view name, DirectoryFile* found);

// The current working directory as a host path.
std::string CurrentDirectory();

}  // namespace host
