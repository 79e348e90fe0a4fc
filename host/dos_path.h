// Maps DOS file names (drive letters, backslashes, case-free components) onto host paths.
// Drive X: is the directory in VD_DRIVE_X; components match existing names case-insensitively,
// and a component that does not exist yet keeps the case it was given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/dos_error.h"

namespace host {

// Resolves a DOS or host name to a host path: DosError::kPathNotFound for a drive without a
// mapping, the first time for each drive with a line on standard error that names the drive
// and its variable ("vdpost: drive C: is not mapped (C:\WC30\VD\USERDAT): set VD_DRIVE_C to the
// directory that stands for it"). The path need not exist.
DosError ResolveDosName(std::string_view name, std::string* hostPath);

// The directory that VD_DRIVE_<letter> maps the drive to, without trailing slashes; nullopt for
// a drive without a mapping (and nothing is said about it).
std::optional<std::string> MappedDriveRoot(char letter);

// Case-insensitive comparison of two names by the code page 437 upper-case rule.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace host
