/*
 * Finds the directory of a script name by its last colon or separator, and builds the prologue and
 * epilogue names on it.
 */
#include "term/directory_part.h"

namespace term {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string DirectoryPart(std::string_view name) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' || IsSeparator(name[i])) last = i;
  }
  if (last == std::string_view::npos) return "";
  // Also guarantees that name[last - 1] exists in the next test.
  if (last == 0) return std::string(name.substr(0, 1));
  if (IsSeparator(name[last]) && name[last - 1] != ':') return std::string(name.substr(0, last));
  return std::string(name.substr(0, last + 1));  // "C:" or "C:\"
}

// C:\SCRIPTS\GET.SCR with base name PRE and part '1' gives C:\SCRIPTS\PRE1; no extension is added.
std::string ScriptPartName(std::string_view scriptName, std::string_view baseName, char part) {
  std::string name = DirectoryPart(scriptName);
  name += '\\';
  name += baseName;
  name += part;
  return name;
}

}  // namespace term
