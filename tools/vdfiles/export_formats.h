// The file lists that `vdfiles export` writes, each from the entries of one table, sorted by
// area and name: FILES.BBS lines that `vdfiles add` reads back, the all-files list a caller
// downloads, CSV and JSON with vdisam list's field names, and one self-contained HTML page.
// None carries the time it was made, so an unchanged table gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "tools/vdfiles/arguments.h"
#include "tools/vdfiles/entry.h"

namespace vdfiles {

// The ending of a file of one area: AREA<N>.<this>.
std::string FileEnding(ExportFormat format);

// entries: of one table, in the order they are to be shown. utf8: the text list in UTF-8.
std::string RenderExport(ExportFormat format, TableKind table, const std::vector<Entry>& entries,
                         bool utf8);

// The text list's entry lines for one entry: name, size, date and the description wrapped
// under its column, each at most 79 characters (code page 437).
std::vector<std::string> TextListLines(const Entry& entry);

}  // namespace vdfiles
