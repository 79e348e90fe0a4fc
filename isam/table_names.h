// A table's one name gives the names of its three files: blanks removed, an optional ";" that
// names the index file apart, each name's extension replaced by the default. The board's DOS
// programs keep a file name in 64 characters: a DOS name whose files need more is refused,
// never cut (a cut name would name another file, or all three files the same one). A host path
// is not theirs and may be of any length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace isam {

// A DOS file name of the board holds at most 64 characters.
inline constexpr std::size_t kMaxFileNameLength = 64;
inline constexpr std::string_view kDataExtension = "DAT";
inline constexpr std::string_view kIndexExtension = "IX";
inline constexpr std::string_view kDiaExtension = "DIA";

struct TableFileNames {
  std::string data;   // .DAT
  std::string index;  // .IX
  std::string dia;    // .DIA
};

TableFileNames FileNamesOf(std::string_view tableName);

// A host path (one with a "/") rather than a DOS name.
bool IsHostPath(std::string_view name);

// Whether the table's files have names the engine can use: a host path always, a DOS name when
// each of its three file names fits in 64 characters. The engine refuses the others (opening
// 9903, creating 9900); TableNameTooLong says why, for a caller to tell its user.
bool TableNameFits(std::string_view tableName);
std::string TableNameTooLong(std::string_view tableName);

// The extension rule alone: a "." with no "\" (or, in a host path, "/") after the last one marks
// an extension, which is replaced; otherwise "." and the extension are appended.
std::string WithExtension(std::string_view name, std::string_view extension);

}  // namespace isam
