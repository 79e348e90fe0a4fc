// The description that an archive carries for itself: FILE_ID.DIZ at the top of a ZIP archive,
// read through libarchive from bytes read through host/, its lines trimmed and joined with one
// blank, in code page 437 (a DIZ in UTF-8 is turned into it, as lists are).
#pragma once

#include <string>

namespace vdfiles {

// Whether the name ends in .ZIP (without regard to case).
bool IsZipName(const std::string& fileName);

struct [[nodiscard]] DizReading {
  bool found = false;
  std::string description;  // code page 437
  std::string error;        // why the archive could not be read; empty when it could
};

// Reads the archive (a DOS or host name). An archive without a FILE_ID.DIZ is found false with
// no error.
DizReading ReadFileIdDiz(const std::string& archiveName);

// A DIZ's text as one description.
std::string DescriptionOfDiz(const std::string& text);

}  // namespace vdfiles
