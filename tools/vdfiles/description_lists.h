// The description lists that come with a directory of files, as boards and file collections
// wrote them: FILES.BBS (a name, then perhaps a size and a date, then the description, which
// may go on in lines that start with blanks, "|" or "+"; heading and comment lines start with
// a character no file name starts with) and DESCRIPT.ION (a name, perhaps a long one in
// quotes, and the description). Lists are UTF-8 or code page 437 text, read as VDLOAD reads
// its lists; descriptions come out in code page 437.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdfiles {

inline constexpr char kFilesBbsName[] = "FILES.BBS";
inline constexpr char kDescriptIonName[] = "DESCRIPT.ION";

enum class ListDialect { kFilesBbs, kDescriptIon };

// DESCRIPT.ION for a file of that name (without regard to case), FILES.BBS for any other.
ListDialect DialectOfListName(std::string_view fileName);

struct ListedDescription {
  std::string name;  // as the list writes it, quotes taken off
  std::string description;
  int lineNumber = 0;  // of the line that names the file
};

// The entries of a list's lines (code page 437, without line ends).
std::vector<ListedDescription> ParseDescriptionList(const std::vector<std::string>& lines,
                                                    ListDialect dialect);

// Reads and parses the list file (a DOS or host name); false with the reason when it cannot
// be read.
[[nodiscard]] bool ReadDescriptionList(const std::string& fileName, ListDialect dialect,
                                       std::vector<ListedDescription>* entries, std::string* error);

}  // namespace vdfiles
