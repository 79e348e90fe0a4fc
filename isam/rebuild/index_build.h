// Building the new index through the engine itself, so that its pages are the engine's own: a
// scratch table is created with the definition, gets the new data image, and takes every entry
// by AddKey in ascending entry order (which fills the pages almost full and touches only the
// tree's right edge, so a small page stack serves).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "isam/rebuild/index_entries.h"
#include "isam/rebuild/table_geometry.h"

namespace isam::rebuild {

class ScratchTable {
 public:
  ScratchTable(std::string tableName, const TableGeometry& geometry, int pageBuffers);
  ~ScratchTable();
  ScratchTable(const ScratchTable&) = delete;
  ScratchTable& operator=(const ScratchTable&) = delete;

  // Creates the scratch table's files, empty.
  Status Create();
  // Adds every entry (sorting each index's entries first) and closes the table. *written gets
  // the entries added per index; an entry already there (the same key in an index without
  // duplicates, or the same entry twice) is passed over and counted in *passedOver.
  Status AddEntries(EntriesByIndex* entries, std::vector<std::int64_t>* written,
                    std::vector<std::int64_t>* passedOver);

 private:
  std::string name_;
  const TableGeometry& geometry_;
  int pageBuffers_;
  Engine engine_;
};

}  // namespace isam::rebuild
