/*
 * Answers questions about directories and the names in them for callers that use DOS or host
 * names. Each query first has ResolveDosName turn the name into a host path, then asks the system
 * and turns errno into a DosError. Nothing is kept between calls, so an answer holds only for the
 * moment it was given.
 */
#include "host/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "host/dos_error.h"
#include "host/dos_path.h"

namespace host {

DosError ListDirectory(std::string_view directory, std::vector<DirectoryEntry>* entries) {
  // Cleared before anything can fail, so an error leaves an empty list and not the entries of an
  // earlier call.
  entries->clear();
  std::string path;
  if (const DosError error = ResolveDosName(directory, &path); error != DosError::kOk) return error;
  DIR* stream = opendir(path.c_str());
  if (stream == nullptr) {
    return errno == ENOENT || errno == ENOTDIR ? DosError::kPathNotFound : DosErrorFromErrno(errno);
  }
  const std::string prefix = path.back() == '/' ? path : path + "/";
  // Entries come in the order the system gives them, which is not sorted.
  while (dirent* item = readdir(stream)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    entry.isHidden = name[0] == '.';
    struct stat info;
    // stat follows links, so a link to a directory is listed as a directory. When it fails, as for
    // a link leading nowhere, the entry stays in the list with size 0 and not as a directory.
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
  // A name that exists but is no directory gets the same answer as a missing one.
  if (!S_ISDIR(info.st_mode)) return DosError::kPathNotFound;
  // Listing needs read permission, looking a name up needs search permission.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK | X_OK, AT_EACCESS) != 0) {
    return DosErrorFromErrno(errno);
  }
  return DosError::kOk;
}

namespace {

// The path with every link resolved; empty when some part of it does not exist.
std::string WithoutLinks(const std::string& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free.
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result = resolved;
  std::free(resolved);
  return result;
}

// The closing slash keeps a sibling out: /in/box2/a does not lie within /in/box, but /in/box/sub/a
// does. The directory itself does not count as within. The directory must not be empty, since
// back() is called on it.
bool LiesWithin(const std::string& path, const std::string& directory) {
  const std::string prefix = directory.back() == '/' ? directory : directory + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

DosError LookUpError(int error) {
  return error == ENOENT    ? DosError::kFileNotFound
         : error == ENOTDIR ? DosError::kPathNotFound
                            : DosErrorFromErrno(error);
}

}  // namespace

// The result is reset first, so after an error, or for a directory or device, it reads as
// kNotAFile with size 0. A kOk return therefore does not mean a plain file; callers have to look
// at the kind.
DosError LookUpFileIn(std::string_view directory, std::string_view name, DirectoryFile* found) {
  *found = DirectoryFile{};
  std::string directoryPath;
  std::string path;
  if (const DosError error = ResolveDosName(directory, &directoryPath); error != DosError::kOk) {
    return error;
  }
  if (const DosError error =
          ResolveDosName(std::string(directory) + "\\" + std::string(name), &path);
      error != DosError::kOk) {
    return error;
  }
  struct stat info;
  // lstat describes the link itself; stat would follow it and hide that the name is a link.
  if (::lstat(path.c_str(), &info) != 0) return LookUpError(errno);
  if (S_ISLNK(info.st_mode)) {
    const std::string target = WithoutLinks(path);
    if (target.empty()) return DosError::kFileNotFound;
    // The directory is resolved too, because it may itself be reached through a link, and then the
    // target's resolved path would not start with the directory's name as given.
    const std::string home = WithoutLinks(directoryPath);
    if (home.empty() || !LiesWithin(target, home)) {
      found->kind = DirectoryFileKind::kLinkOutOfDirectory;
      return DosError::kOk;
    }
    // Replaces the link's own data, so that kind, size and time below are those of the target.
    if (::stat(target.c_str(), &info) != 0) return LookUpError(errno);
  }
  if (S_ISREG(info.st_mode)) {
    found->kind = DirectoryFileKind::kPlainFile;
    found->size = static_cast<std::uint64_t>(info.st_size);
    found->modifiedNanoseconds =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  }
  return DosError::kOk;
}

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  // ERANGE means that the path did not fit, so the buffer doubles and the call is repeated; any
  // other failure gives ".".
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  // Cuts the buffer at the terminating NUL, so the string's length is that of the path.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

}  // namespace host
