/*
 * Lists and checks directories given by DOS or host names, resolving each name with ResolveDosName
 * before asking the system, and reports the working directory.
 */
#include "host/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/dos_error.h"
#include "host/dos_path.h"

namespace host {

DosError ListDirectory(std::string_view directory, std::vector<DirectoryEntry>* entries) {
  // Cleared first, so a failure to resolve or open leaves the list empty.
  entries->clear();
  std::string path;
  if (const DosError error = ResolveDosName(directory, &path); error != DosError::kOk) return error;
  DIR* stream = opendir(path.c_str());
  if (stream == nullptr) {
    // DosErrorFromErrno would turn ENOENT into kFileNotFound, but here the missing thing is the
    // directory.
    return errno == ENOENT || errno == ENOTDIR ? DosError::kPathNotFound : DosErrorFromErrno(errno);
  }
  const std::string prefix = path.back() == '/' ? path : path + "/";
  while (dirent* item = readdir(stream)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    entry.isHidden = name[0] == '.';
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts as one. If it fails, as for a
    // dangling link, the entry stays listed as a non-directory of size 0.
    if (::stat((prefix + name).c_str(), &info) == 0) {
      entry.isDirectory = S_ISDIR(info.st_mode);
      entry.size = static_cast<std::uint64_t>(info.st_size);
    }
    entries->push_back(std::move(entry));
  }
  closedir(stream);
  return DosError::kOk;
}

DosError CheckReadableDirectory(std::string_view directory) {
  std::string path;
  if (const DosError error = ResolveDosName(directory, &path); error != DosError::kOk) return error;
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? DosError::kPathNotFound : DosErrorFromErrno(errno);
  }
  if (!S_ISDIR(info.st_mode)) return DosError::kPathNotFound;
  // Listing needs read permission, looking a name up needs search permission.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
    // AT_EACCESS tests the effective user and group, the ones opening the directory goes by.
    return DosErrorFromErrno(errno);
  }
  return DosError::kOk;
}

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  // ERANGE means the path did not fit, so the buffer doubles; another error gives ".".
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

}  // namespace host
