// Proposing the command line of a file list: the lines that look like entries (a DOS file name,
// then a size and a date in either order, then the description), the columns their fields share,
// the header lines to skip, one- or two-line descriptions and the start area. The proposal is
// then read back through the import's own field reading, and every line that the import would
// read otherwise than it looks is named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "load/list_fields.h"

namespace load {

struct ColumnProposal {
  FieldColumns columns;
  int sizeEndColumn = 0;  // where the right-aligned sizes end
  int linesToSkip = 0;
  bool twoLineDescriptions = false;
  int startingArea = 0;
  int entryLines = 0;      // lines that look like entries
  int firstEntryLine = 0;  // 1-based
  // The area heading that starts the first entries' area (1-based; 0 when they come first).
  int firstHeadingLine = 0;
  // Whether the start area comes from the number in that heading.
  bool areaFromHeading = false;
  int areaHeadings = 0;  // headings the import would count
};

// Lines the import would read otherwise than they look, all for one reason.
struct ColumnFinding {
  std::string reason;
  std::vector<int> lines;  // 1-based
};

struct ColumnGuess {
  std::optional<ColumnProposal> proposal;
  std::string unknownBecause;  // without a proposal: why
  std::vector<ColumnFinding> findings;
};

// lines: the list as the import reads it (code page 437, at most 255 characters each).
ColumnGuess GuessColumns(const std::vector<std::string>& lines, StartMonth startMonth);

}  // namespace load
