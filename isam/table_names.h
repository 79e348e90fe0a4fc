// A table's one name gives the names of its three files: blanks removed, an optional ";" that
// names the index file apart, each name's extension replaced by the default, cut to 64 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace isam {

// A file name of the board holds at most 64 characters.
inline constexpr std::size_t kMaxFileNameLength = 64;
inline constexpr std::size_t kMaxTableNameLength = 192;
inline constexpr std::string_view kDataExtension = "DAT";
inline constexpr std::string_view kIndexExtension = "IX";
inline constexpr std::string_view kDiaExtension = "DIA";

struct TableFileNames {
  std::string data;   // .DAT
  std::string index;  // .IX
  std::string dia;    // .DIA
};

TableFileNames FileNamesOf(std::string_view tableName);

// The extension rule alone: a "." with no "\" (or, in a host path, "/") after the last one marks
// an extension, which is replaced; otherwise "." and the extension are appended. The result is
// cut to 64 characters.
std::string WithExtension(std::string_view name, std::string_view extension);

}  // namespace isam
