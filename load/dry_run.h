// A preview of an import (vdload --dry-run): the list read by the import's own loop, with its
// keywords and duplicate test, and the store step replaced by a note of the name; one line is
// printed for each entry with what the import would do. No table is created, opened for writing
// or locked, no file is written, and fatal errors go to standard error only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/vd_file_record.h"
#include "load/file_database.h"
#include "load/list_import.h"

namespace load {

enum class DryRunVerdict {
  kAdd,     // the import would store the entry
  kExists,  // the database holds the name already
  kRepeat,  // an earlier entry of the list has the name
};

// The catalogue of a preview: the database's names (when the table exists) and the names the
// preview has taken before, compared by their name key as the table compares them.
class DryRunCatalogue : public FileCatalogue {
 public:
  // database is null when the table does not exist yet.
  explicit DryRunCatalogue(VdFileDatabase* database) : database_(database) {}

  // A lookup that fails otherwise than "not found" is fatal: the import would fail there.
  common::Outcome Contains(std::string_view fileName, bool* contained) override;
  // Notes the name; always stored (the preview takes every entry it is given).
  common::Outcome Add(const common::VdFileRecord& record, bool* stored) override;

  // Whether the name that Contains last found came from the list rather than the database.
  bool LastFoundInList() const { return lastFoundInList_; }
  std::uint32_t Repeats() const { return repeats_; }

 private:
  VdFileDatabase* database_;
  std::unordered_set<std::string> takenNames_;  // name keys
  bool lastFoundInList_ = false;
  std::uint32_t repeats_ = 0;
};

// Prints each entry as one line on standard output (UTF-8).
class DryRunListing : public ProgressDisplay {
 public:
  explicit DryRunListing(const DryRunCatalogue& catalogue) : catalogue_(catalogue) {}
  void Show(std::string_view /*message*/) override {}
  void EntryDone(const common::VdFileRecord& record, bool stored) override;

 private:
  const DryRunCatalogue& catalogue_;
};

// The verdict, area, name, size, date (YYYY-MM-DD, "-" for none), description and keywords
// (separated by blanks), separated by tabs, in UTF-8.
std::string DryRunLine(const common::VdFileRecord& record, DryRunVerdict verdict);

}  // namespace load
