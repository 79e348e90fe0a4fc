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
// mapping. The path need not exist.
DosError ResolveDosName(std::string_view name, std::string* hostPath);

// The drive letter (upper case) of a name that starts with a drive whose VD_DRIVE_ variable is
// unset or empty, the reason ResolveDosName refuses it; nullopt for every other name.
std::optional<char> UnmappedDrive(std::string_view name);

// Case-insensitive comparison of two names by the code page 437 upper-case rule.
bool NamesEqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace host
