// The file pick list of Load Config and Import Configuration: a directory browser window
// listing subdirectories first, then files, in lower case, in columns of 15-character cells.
// Choosing a directory lists it; choosing a file ends the list with the file's full path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/dos_error.h"
#include "screen/cells.h"

namespace setup {

inline constexpr screen::Rect kPickListInterior{15, 5, 66, 20};
inline constexpr int kPickCellWidth = 15;
inline constexpr std::size_t kPickListCapacity = 250;
// The chosen file's name as the editor holds and reports it.
inline constexpr std::size_t kPickListNameLimit = 79;

// Results of the pick-list step; the numbers are the ones the editor shows ("Error 4").
enum class [[nodiscard]] PickResult{
    kChosen = 0,  kFileNotFound = 1, kEscaped = 2,    kNoMemory = 3,
    kNoFiles = 4, kPathNotFound = 5, kOtherError = 9,
};
constexpr int PickResultNumber(PickResult result) { return static_cast<int>(result); }

// How the browser over the directories ended, mapped to results through PickListResult.
struct BrowserOutcome {
  enum class Kind {
    kChosen,
    kEscaped,
    kNoFiles,        // a directory without a name to show
    kListingFailed,  // a directory that could not be listed: its DOS error
  };
  Kind kind = Kind::kChosen;
  host::DosError error = host::DosError::kOk;
};
PickResult PickListResult(BrowserOutcome outcome);

struct PickEntry {
  std::string name;  // as on the disk
  bool isDirectory = false;
  // The cell text: the lower-case name, "\" after a directory.
  std::string Shown() const;
};

// The entries of a directory in pick-list order: ".." (except at the root), subdirectories, then
// files, each group by the byte order of the upper-case name; hidden names are left out. Keeps
// at most kPickListCapacity entries; *overflowed tells whether any were dropped.
host::DosError ListPickEntries(std::string_view directory, std::vector<PickEntry>* entries,
                               bool* overflowed);

// The frame header: the directory and mask, shortened past 38 characters to the first two,
// "..." and the last 33, with a blank on each side.
std::string PickListHeader(std::string_view directory);

// The index of the next entry after current (wrapping) whose shown name starts with the
// character, case ignored; current when there is none.
std::size_t TypeAheadIndex(const std::vector<PickEntry>& entries, std::size_t current,
                           unsigned char character);

// Runs the pick list over the current directory. On kChosen *chosen holds the file's full
// path in upper case, cut to kPickListNameLimit characters: the name the editor reports.
// *exactPath (when given) is the whole path as it is on the disk, the one to open: upper case
// alone could also match another file whose name differs only in case, and a cut one none.
PickResult RunFilePickList(std::string* chosen, std::string* exactPath = nullptr);

}  // namespace setup
