/*
 * Builds the warning for a DOS name on an unmapped drive and writes it to standard error, with one
 * process-wide set of drive letters keeping a letter from being reported again until that set is
 * cleared.
 */
#include "common/drive_note.h"

#include <set>

#include "host/dos_path.h"
#include "host/runtime.h"

namespace common {
namespace {

std::set<char>& NotedDrives() {
  static std::set<char> drives;
  return drives;
}

}  // namespace

std::string UnmappedDriveNote(std::string_view program, std::string_view dosName) {
  const std::optional<char> drive = host::UnmappedDrive(dosName);
  // The insert both tests and records the letter, so asking for the note uses it up even when the
  // caller discards the text.
  if (!drive || !NotedDrives().insert(*drive).second) return {};
  const std::string letter(1, *drive);
  return std::string(program) + ": drive " + letter + ": is not mapped (" + std::string(dosName) +
         "): set VD_DRIVE_" + letter + " to the directory that stands for it";
}

void NoteUnmappedDrive(std::string_view program, std::string_view dosName) {
  const std::string note = UnmappedDriveNote(program, dosName);
  if (!note.empty()) host::WriteStandardErrorLine(note);
}

void ForgetNotedDrivesForTesting() { NotedDrives().clear(); }

}  // namespace common
