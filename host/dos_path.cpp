#include "host/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host/dos_error.h"
#include "host/runtime.h"
#include "host/text.h"

namespace host {
namespace {

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsWithin(const std::string& path, const std::string& directory) {
  if (directory == "/") return true;
  return path.size() >= directory.size() && path.compare(0, directory.size(), directory) == 0 &&
         (path.size() == directory.size() || path[directory.size()] == '/');
}

// How deep into the drive's directory the working directory lies (the length of the directory
// as the working directory spells it), or 0 when it lies elsewhere. The working directory comes
// without symbolic links, so a mapping through a link is compared in its resolved form too.
std::size_t DriveDepth(const std::string& workingDirectory, const std::string& root) {
  if (IsWithin(workingDirectory, root)) return root.size();
  char* resolved = realpath(root.c_str(), nullptr);
  if (resolved == nullptr) return 0;
  const std::string physical = resolved;
  std::free(resolved);
  return IsWithin(workingDirectory, physical) ? physical.size() : 0;
}

struct CurrentDrive {
  std::string root;   // as the mapping gives it; "/" when no mapped drive holds the directory
  std::size_t depth;  // the length of the root as the working directory spells it (0: none)
};

// The mapped drive whose directory holds the working directory (the deepest such mapping).
CurrentDrive CurrentDriveOf(const std::string& workingDirectory) {
  std::string best;
  std::size_t bestDepth = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = std::string("VD_DRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr || *value == '\0') continue;
    std::string root = WithoutTrailingSlashes(value);
    const std::size_t depth = DriveDepth(workingDirectory, root);
    if (depth > bestDepth) {
      best = root;
      bestDepth = depth;
    }
  }
  return {best.empty() ? "/" : best, bestDepth};
}

// The root of the drive that the working directory lies on, spelled as the working directory
// spells it; "/" when it lies on no mapped drive.
std::string WorkingDriveRoot(const std::string& workingDirectory) {
  const std::size_t depth = CurrentDriveOf(workingDirectory).depth;
  return depth > 0 ? workingDirectory.substr(0, depth) : "/";
}

// One step up from path, never above floor (a prefix of it): as on DOS, ".." at a drive's root
// stays there.
std::string Parent(const std::string& path, const std::string& floor) {
  if (path.size() <= floor.size()) return path;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash < floor.size()) return floor;
  return path.substr(0, slash == 0 ? 1 : slash);
}

// "Path not found" alone reads like a missing directory: the first name met on each drive
// without a mapping is followed on standard error by the variable that maps it.
void NoteUnmappedDrive(char letter, std::string_view name) {
  static std::set<char> noted;
  if (!noted.insert(letter).second) return;
  const std::string drive(1, letter);
  WriteStandardErrorLine(std::string(program_invocation_short_name) + ": drive " + drive +
                         ": is not mapped (" + std::string(name) + "): set VD_DRIVE_" + drive +
                         " to the directory that stands for it");
}

std::string Join(const std::string& directory, const std::string& component) {
  if (directory.empty()) return component;
  if (directory.back() == '/') return directory + component;
  return directory + "/" + component;
}

// The existing name in directory that equals component ignoring case: the exact spelling first,
// then the first in byte order. Returns the component unchanged when nothing matches.
std::string MatchComponent(const std::string& directory, const std::string& component) {
  if (component == "." || component == "..") return component;
  struct stat info;
  if (lstat(Join(directory, component).c_str(), &info) == 0) return component;
  DIR* stream = opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return component;
  std::string best;
  bool found = false;
  while (dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (NamesEqualIgnoringCase(name, component) && (!found || name < best)) {
      best = name;
      found = true;
    }
  }
  closedir(stream);
  return found ? best : component;
}

// Whether a name (slashes for backslashes) takes a step up.
bool HasParentStep(const std::string& slashed) {
  std::size_t start = 0;
  while (start <= slashed.size()) {
    std::size_t end = slashed.find('/', start);
    if (end == std::string::npos) end = slashed.size();
    if (slashed.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool NamesEqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(static_cast<unsigned char>(a[i])) !=
        UpperChar(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> MappedDriveRoot(char letter) {
  const char* value = std::getenv((std::string("VD_DRIVE_") + letter).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return WithoutTrailingSlashes(value);
}

DosError ResolveDosName(std::string_view name, std::string* hostPath) {
  std::string rest(name);
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  std::string base;   // empty: relative to the working directory
  std::string floor;  // the root of the drive the name is on, which ".." never climbs above
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    const std::string variable = std::string("VD_DRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    if (value == nullptr || *value == '\0') {
      NoteUnmappedDrive(letter, name);
      return DosError::kPathNotFound;
    }
    const std::string root = WithoutTrailingSlashes(value);
    rest.erase(0, 2);
    base = root;
    floor = root;
    if (rest.empty() || rest[0] != '/') {
      // "C:NAME" is relative to the drive's current directory: the working directory when it
      // lies on that drive, else the drive's root.
      const std::string working = WorkingDirectory();
      if (const std::size_t depth = DriveDepth(working, root); depth > 0) {
        base = working;
        floor = working.substr(0, depth);
      }
    }
  } else if (!rest.empty() && rest[0] == '/') {
    // A host path is used as it is; "\\NAME" is taken from the root of the current drive.
    if (name[0] == '\\') {
      base = CurrentDriveOf(WorkingDirectory()).root;
      floor = base;
    } else {
      base = "/";
    }
  } else if (HasParentStep(rest)) {
    // Relative to the working directory, on whatever drive that lies.
    base = WorkingDirectory();
    floor = WorkingDriveRoot(base);
  }

  const bool trailingSlash = !rest.empty() && rest.back() == '/';
  std::string path = base;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string component = rest.substr(start, end - start);
    if (component == ".." && !floor.empty()) {
      path = Parent(path, floor);
    } else if (!component.empty()) {
      path = Join(path, MatchComponent(path, component));
    }
    start = end + 1;
  }
  if (path.empty()) path = ".";
  if (trailingSlash && path.back() != '/') path += '/';
  *hostPath = path;
  return DosError::kOk;
}

}  // namespace host
