// Reads a table's data and index files directly, without the engine: the headers, the records in
// use and every index's entries in tree order, as one comparable text. Also checks the tree
// (item counts, one leaf depth, ascending entries, entry count as in the header).
#pragma once

#include <string>

namespace isam::testing {

struct TableDump {
  std::string text;     // headers, records and entries
  std::string problem;  // empty when the files are sound
};

// base: the table name without extension (BASE.DAT, BASE.IX).
TableDump DumpTable(const std::string& base);

}  // namespace isam::testing
