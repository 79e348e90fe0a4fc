// What identifies one version of a file: its device and inode, size and change times. Callers
// that keep a file's content in memory compare identities to notice when the file was replaced
// or rewritten.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

struct FileIdentity {
  bool exists = false;  // a file (not a directory) of that name exists
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::int64_t changedNanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};

// Identity of the file a DOS or host name resolves to; exists is false when there is none.
// *hostPath, when given, receives the path that the name resolved to.
FileIdentity IdentifyFile(std::string_view name, std::string* hostPath = nullptr);
// The same for a host path as IdentifyFile gave it: no name resolution, so it is cheap enough to
// ask before every use of a cached file.
FileIdentity IdentifyHostPath(const std::string& hostPath);
// The same for a directory (exists is true only for a directory): its times change whenever an
// entry is added to it, removed or renamed.
FileIdentity IdentifyHostDirectory(const std::string& hostPath);
// The same for an open descriptor: the file itself, whatever its name now names.
FileIdentity IdentifyDescriptor(int descriptor);

// The wall clock on the scale of file times (nanoseconds since 1970). It is not the clock that
// tests may fix (clock.h): it is compared with times that the file system writes.
std::int64_t FileTimeNow();

// File systems keep times coarsely (FAT to 2 seconds), so a file changed within this long of a
// reading may keep the time it had when it was read.
inline constexpr std::int64_t kFileTimeUncertaintyNanoseconds = 3'000'000'000;

}  // namespace host
