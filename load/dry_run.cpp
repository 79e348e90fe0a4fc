/*
 * Stands in for the catalogue and the progress display of an import. DryRunCatalogue looks a name
 * up among those already taken from the list, then in the database, and Add merely notes its key.
 * DryRunListing prints one line for each finished entry. It learns from the latest Contains call
 * where the name was found, so EntryDone has to come before the next name is looked up.
 */
#include "load/dry_run.h"

#include <cstdio>

#include "common/code_page.h"
#include "host/clock.h"
#include "host/runtime.h"
#include "load/list_fields.h"

namespace load {
namespace {

std::string_view VerdictWord(DryRunVerdict verdict) {
  switch (verdict) {
    case DryRunVerdict::kAdd:
      return "add";
    case DryRunVerdict::kExists:
      return "exists";
    case DryRunVerdict::kRepeat:
      return "repeat";
  }
  return "?";
}

std::string DateText(std::uint16_t dayNumber) {
  if (dayNumber == kNoValidDate) return "-";
  int year = 0, month = 0, day = 0;
  host::DateFromDayNumber(dayNumber, &year, &month, &day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

}  // namespace

common::Outcome DryRunCatalogue::Contains(std::string_view fileName, bool* contained) {
  // Set anew by every lookup, so that a repeat found earlier does not colour the verdict on a name
  // found in the database.
  lastFoundInList_ = takenNames_.contains(common::VdFileNameKey(fileName).str());
  *contained = lastFoundInList_;
  if (lastFoundInList_) {
    ++repeats_;
    return {};
  }
  if (database_ == nullptr) return {};
  isam::Status found;
  if (common::Outcome looked = database_->Find(fileName, &found); looked.Failed()) return looked;
  *contained = found.ok();
  if (found.ok() || found.errorClass() == isam::ErrorClass::kNotFound) return {};
  // The import would take the name for new and then fail on the damaged index when it stores.
  return common::Outcome::FatalError(
      "Unable to read file database " + std::to_string(isam::CodeNumber(found.code())),
      database_->RepairHint(found.code()));
}

common::Outcome DryRunCatalogue::Add(const common::VdFileRecord& record, bool* stored) {
  takenNames_.insert(common::VdFileNameKey(record.fileName).str());
  *stored = true;
  return {};
}

void DryRunListing::EntryDone(const common::VdFileRecord& record, bool stored) {
  // Stored is tested first, since LastFoundInList is false for a new name as well as for one in
  // the database.
  const DryRunVerdict verdict = stored                         ? DryRunVerdict::kAdd
                                : catalogue_.LastFoundInList() ? DryRunVerdict::kRepeat
                                                               : DryRunVerdict::kExists;
  host::WriteStandardOutputLine(DryRunLine(record, verdict));
}

std::string DryRunLine(const common::VdFileRecord& record, DryRunVerdict verdict) {
  std::string keywords;
  for (const std::string& keyword : record.keywords) {
    // Empty keyword slots are passed over so that no double blanks arise.
    if (keyword.empty()) continue;
    if (!keywords.empty()) keywords += ' ';
    keywords += keyword;
  }
  std::string line(VerdictWord(verdict));
  for (const std::string& field :
       {std::to_string(record.areaNumber), common::CodePage437ToUtf8(record.fileName),
        std::to_string(record.fileSize), DateText(record.fileDate),
        common::CodePage437ToUtf8(record.description), common::CodePage437ToUtf8(keywords)}) {
    // An empty field still gets its tab, which keeps every line at seven columns.
    line += '\t';
    line += field;
  }
  return line;
}

}  // namespace load
