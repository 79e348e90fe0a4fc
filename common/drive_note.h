// The line a program writes on standard error when a DOS name it is given lies on a drive that
// no VD_DRIVE_ variable maps: the engine and the files only see "path not found", which reads
// like a missing directory. Each drive is named once a run.
#pragma once

#include <string>
#include <string_view>

namespace common {

// "PROGRAM: drive C: is not mapped (C:\WC30\VD\USERDAT): set VD_DRIVE_C to its directory",
// or empty when the name's drive is mapped, it has none, or the drive was named before.
std::string UnmappedDriveNote(std::string_view program, std::string_view dosName);

// Writes UnmappedDriveNote on standard error when it is not empty.
void NoteUnmappedDrive(std::string_view program, std::string_view dosName);

// For tests: every drive may be named again.
void ForgetNotedDrivesForTesting();

}  // namespace common
