// Loading a whole file list: header lines skipped, area headings counted, every entry line made
// into a VD file record (with keywords when wanted) and handed to the catalogue, with a progress
// line for each entry.
#pragma once

#include <string_view>

#include "common/vd_file_record.h"
#include "load/bad_key_list.h"
#include "load/list_fields.h"
#include "load/run_settings.h"

namespace load {

// Where entries go. Contains is the quick test made before an entry is stored; Add repeats the
// test under the table's write lock and stores the record with all its keys.
class FileCatalogue {
 public:
  virtual ~FileCatalogue() = default;
  virtual bool Contains(std::string_view fileName) = 0;
  virtual void Add(const common::VdFileRecord& record) = 0;
};

// Shows a progress message at row 10, column 10, over whatever the previous one left there.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void Show(std::string_view message) = 0;
};

struct ImportCounts {
  std::uint32_t entries = 0;  // entry lines seen, stored or not
  std::uint16_t finalArea = 0;
};

// Reads the list named in the settings. A list that cannot be opened or read ends the run as an
// I/O failure. badKeys may be null when keywords are not wanted.
ImportCounts ImportList(const RunSettings& settings, StartMonth startMonth, BadKeyList* badKeys,
                        FileCatalogue* catalogue, ProgressDisplay* progress);

}  // namespace load
