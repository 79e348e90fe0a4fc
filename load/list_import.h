// Loading a whole file list: header lines skipped, area headings counted, every entry line made
// into a VD file record (with keywords when wanted) and handed to the catalogue, with a progress
// line for each entry.
#pragma once

#include <string_view>

#include "common/bad_key_list.h"
#include "common/outcome.h"
#include "common/vd_file_record.h"
#include "load/list_fields.h"
#include "load/run_settings.h"

namespace load {

// Where entries go. Contains is the quick test made before an entry is stored; Add repeats the
// test under the table's write lock and stores the record with all its keys, answering false when
// another node stored the name in between. Add may keep the lock for the next entries; Release
// lets it go.
class FileCatalogue {
 public:
  virtual ~FileCatalogue() = default;
  virtual common::Outcome Contains(std::string_view fileName, bool* contained) = 0;
  virtual common::Outcome Add(const common::VdFileRecord& record, bool* stored) = 0;
  // Everything Add took is in the files and seen by other nodes (the end of a hold of the
  // table's write lock); asked at the end of the list and before a stop is taken.
  virtual common::Outcome Release() { return {}; }
};

// Shows a progress message at row 10, column 10, over whatever the previous one left there.
class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual void Show(std::string_view message) = 0;
  // Each entry once the catalogue has taken it (stored) or found its name there already.
  virtual void EntryDone(const common::VdFileRecord& /*record*/, bool /*stored*/) {}
};

struct ImportCounts {
  std::uint32_t entries = 0;        // entry lines seen, stored or not
  std::uint32_t added = 0;          // entries the catalogue stored
  std::uint32_t alreadyStored = 0;  // entries whose name the catalogue held already
  // Lines that were no entry: skipped header lines, area headings, blank and other lines (a
  // continuation line belongs to its entry).
  std::uint32_t otherLines = 0;
  std::uint16_t finalArea = 0;
};

// Reads the list named in the settings, in the reading they ask for (ListReader). A list that
// cannot be opened or read is an I/O failure; the catalogue's failures end the import as they
// are. badKeys may be null when keywords are not wanted. *counts holds what was done, also when
// the import failed.
common::Outcome ImportList(const RunSettings& settings, StartMonth startMonth,
                           common::BadKeyList* badKeys, FileCatalogue* catalogue,
                           ProgressDisplay* progress, ImportCounts* counts);

}  // namespace load
