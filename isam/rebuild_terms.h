// The words that a rebuild's caller (table_rebuild.h) and the rebuild's steps (rebuild/) share:
// the files a rebuild works with, the caller's knowledge of a table's records, and a problem
// found on the way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/byte_fields.h"
#include "isam/key_string.h"

namespace isam {

// The files a rebuild keeps or works with beside a table's data file DIR/BASE.DAT (and its
// index file, which may have a name of its own): the backups of the old files, BASE.BAD and
// INDEXBASE.BIX; the scratch table BASE$ (BASE$.DAT, BASE$.IX) that the new files are built in;
// and the journal BASE.RBJ, present only while the new files are being put in place.
struct RebuildFileNames {
  std::string data;
  std::string index;
  std::string dia;
  std::string dataBackup;
  std::string indexBackup;
  std::string scratchTable;  // the engine's name of the scratch table
  std::string scratchData;
  std::string scratchIndex;
  std::string journal;
};
[[nodiscard]] RebuildFileNames RebuildFileNamesOf(std::string_view tableName);

// One index entry that a record gives: index number (1-based) and key.
using RecordKey = std::pair<int, KeyString>;

// The caller's knowledge of a table's records.
class RecordKeys {
 public:
  virtual ~RecordKeys() = default;
  // Whether the table stores variable-length records: a head record (link 0) and a chain of
  // continuation records that start with the byte 1 and are linked through the long at L - 4.
  virtual bool VariableLength() const = 0;
  // Appends the entries of a live (head) record, given as its L bytes, in any order; a record
  // may give one key twice (it is indexed once). False, with the reason, when the record's
  // fields cannot give its keys.
  virtual bool KeysOf(host::ConstByteSpan record, std::vector<RecordKey>* keys,
                      std::string* reason) const = 0;
};

struct RebuildProblem {
  std::int32_t record = 0;  // 0: a problem of the table as a whole
  std::string text;
};

}  // namespace isam
