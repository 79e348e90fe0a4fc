/*
 * Takes a snapshot of a file's status by path or by descriptor, for comparison with an earlier
 * one. Each failure gives a default FileIdentity, so the reason is not reported and two failed
 * lookups compare equal.
 */
#include "host/file_identity.h"

#include <sys/stat.h>

#include <string>

#include "host/dos_path.h"
#include "host/env.h"

namespace host {

// *hostPath is set once the name resolves, even if no file is there, and left alone otherwise.
FileIdentity IdentifyFile(std::string_view name, std::string* hostPath) {
  std::string path;
  if (ResolveDosName(name, &path) != DosError::kOk) return FileIdentity{};
  if (hostPath != nullptr) *hostPath = path;
  return IdentifyHostPath(path);
}

namespace {

FileIdentity FromStatus(const struct stat& status) {
  FileIdentity identity;
  identity.exists = true;
  identity.device = static_cast<std::uint64_t>(status.st_dev);
  identity.inode = static_cast<std::uint64_t>(status.st_ino);
  identity.size = static_cast<std::uint64_t>(status.st_size);
  // Widened before multiplying; 5 s and 250 ns give 5000000250.
  identity.modifiedNanoseconds =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  identity.changedNanoseconds =
      static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
  return identity;
}

FileIdentity Identify(const std::string& path, bool directory) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return FileIdentity{};
  // Devices, pipes and sockets match neither kind and count as absent, whereas IdentifyDescriptor
  // accepts whatever is open.
  if (directory ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)) return FileIdentity{};
  return FromStatus(status);
}

}  // namespace

FileIdentity IdentifyDescriptor(int descriptor) {
  struct stat status {};
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0) return FileIdentity{};
  return FromStatus(status);
}

FileIdentity IdentifyHostPath(const std::string& path) { return Identify(path, false); }

FileIdentity IdentifyHostDirectory(const std::string& path) { return Identify(path, true); }

std::int64_t FileTimeNow() { return CurrentEnv().WallClockNanoseconds(); }

}  // namespace host
