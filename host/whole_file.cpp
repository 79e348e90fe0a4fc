#include "host/whole_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/dos_error.h"
#include "host/dos_path.h"
#include "host/file.h"

namespace host {
namespace {

// The file a symbolic link leads to (a configuration kept elsewhere stays there, and the link
// stays a link); any other name, and a link that leads nowhere, as it is.
std::string LinkedFile(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string file(resolved);
  std::free(resolved);
  return file;
}

// A rename needs only the directory's permission, so the file's own is asked here: a file the
// writer may not write (one the sysop made read-only) is refused, as a write in place would be.
DosError WritePermissionOf(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) return DosError::kOk;  // a new file
  if (::access(path.c_str(), W_OK) == 0) return DosError::kOk;
  return DosErrorFromErrno(errno);
}

}  // namespace

IoError WriteWholeFile(std::string_view name, std::string_view bytes) {
  std::string target;
  if (const DosError error = ResolveDosName(name, &target); error != DosError::kOk) {
    return IoErrorOf(error);
  }
  target = LinkedFile(target);
  if (const DosError refused = WritePermissionOf(target); refused != DosError::kOk) {
    return IoErrorOf(refused);
  }
  const std::string scratch = target + kScratchSuffix;
  // Whatever holds the scratch name already (what a killed save left, or a link planted to have
  // this write land elsewhere) is removed, and the scratch file is made only if the name is free.
  if (struct stat taken; ::lstat(scratch.c_str(), &taken) == 0) {
    if (const DosError removed = DeleteFile(scratch); removed != DosError::kOk) {
      return IoErrorOf(removed);
    }
  }
  File file;
  DosError result = File::CreateNew(scratch, &file);
  if (result != DosError::kOk) return IoErrorOf(result);
  // The file keeps the permissions (and, for root, the owner) that the sysop gave it.
  result = file.TakeAccessOf(target);
  std::size_t transferred = 0;
  if (result == DosError::kOk) result = file.WriteAt(0, bytes.data(), bytes.size(), &transferred);
  const bool shortWrite = result == DosError::kOk && transferred < bytes.size();
  if (result == DosError::kOk && !shortWrite) result = file.Flush();
  const DosError closed = file.Close();
  if (result == DosError::kOk) result = closed;
  if (result == DosError::kOk && !shortWrite) result = ReplaceFile(scratch, target);
  if (result == DosError::kOk && !shortWrite) return IoError::kOk;
  // The scratch file is only in the way now; the failure to report is the one above.
  static_cast<void>(DeleteFile(scratch));
  return shortWrite ? IoError::kDiskWrite : IoErrorOf(result);
}

}  // namespace host
