// The directory part of a script file name, where VDTERM looks for the prologue and epilogue:
// everything before the last "\" (or "/", for host paths), except that a drive's colon, and a
// separator that is the first character, stay in the directory part.
#pragma once

#include <string>
#include <string_view>

namespace term {

// C:\SCRIPTS\GET.SCR -> C:\SCRIPTS, C:GET.SCR -> C:, C:\GET.SCR -> C:\, \GET.SCR -> \,
// GET.SCR -> "" (so the prologue is then looked for in the root of the current drive).
std::string DirectoryPart(std::string_view name);

// The prologue (part 1) or epilogue (part 2) file: directory part, "\", base name, part digit.
std::string ScriptPartName(std::string_view scriptName, std::string_view baseName, char part);

}  // namespace term
