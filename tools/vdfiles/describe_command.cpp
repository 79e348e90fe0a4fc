// describe NAME TEXT: gives the entry of that name a new description in both tables or the one
// chosen; in the catalogue its keywords are chosen anew from it, as VDLOAD chooses them.
#include "common/bad_key_list.h"
#include "common/code_page.h"
#include "common/keywords.h"
#include "common/vd_file_record.h"
#include "host/io_error.h"
#include "host/runtime.h"
#include "host/utf8.h"
#include "tools/vdfiles/change_run.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/entry_changes.h"
#include "tools/vdfiles/name_pattern.h"
#include "tools/vdfiles/selection.h"

namespace vdfiles {

// Prepares all the new records before it changes the first one, so a text that is too long or a
// bad key list that cannot be read ends the run with the tables untouched. Then it saves the old
// records and replaces them one by one. It needs at least one name in the request.
CommandResult RunDescribe(RunContext& context) {
  const Request& request = context.request;
  const std::string& name = request.names[0];
  if (HasWildcards(name)) return Problem::Refused("describe takes one file name, not a pattern");
  // Texts typed on Linux are UTF-8; the tables hold code page 437, as VDLOAD stores a list.
  const std::string text = host::IsValidUtf8(request.description)
                               ? common::Utf8ToCodePage437(request.description)
                               : request.description;
  // Measured after the conversion, since the limit applies to the stored bytes: a u with two dots
  // takes two bytes in UTF-8 but one in code page 437.
  if (text.size() > common::kVdFileDescriptionCapacity) {
    return Problem::Refused("the description has " + std::to_string(text.size()) +
                            " characters; an entry holds at most " +
                            std::to_string(common::kVdFileDescriptionCapacity));
  }
  // A dry run asks only for reading.
  Tables tables(context.board, request.dryRun ? TableUse::kRead : TableUse::kChange);
  std::vector<Entry> entries;
  if (MaybeProblem problem = ReadEntries(tables, ChosenTables(request.tables), &entries)) {
    return *problem;
  }
  // selected and replacements grow together, so index i means the same entry in both. The pointers
  // lead into entries, which stays as it was read.
  std::vector<const Entry*> selected;
  std::vector<Entry> replacements;
  common::BadKeyList badKeys(context.board.badKeyDirectory);
  for (const Entry& entry : entries) {
    if (!NameSelected({name}, entry.FileName())) continue;
    selected.push_back(&entry);
    // A copy, because the old record is still needed for the undo file and for noticing a change
    // made since it was read.
    Entry replacement = entry;
    std::vector<std::string> keywords;
    if (entry.table == TableKind::kCatalogue) {
      // A scratch record that carries only the new text, so the keywords come from it and not from
      // the old description.
      common::VdFileRecord record;
      record.description = text;
      if (const common::Outcome built = common::BuildKeywords(&record, &badKeys); built.Failed()) {
        return Problem::Failed("cannot read " + badKeys.FileName() + " (" +
                               (built.kind() == common::Outcome::Kind::kRuntimeError
                                    ? host::DescribeIoError(built.IoFailure())
                                    : built.Message()) +
                               ")");
      }
      keywords.assign(record.keywords.begin(), record.keywords.end());
    }
    // For a board entry the keyword list is empty here.
    SetDescription(&replacement, text, keywords);
    replacements.push_back(std::move(replacement));
  }
  if (selected.empty()) return Problem::Refused("nothing matched");
  // Placed after the replacements are built, so a dry run also meets the errors that building them
  // can give.
  if (request.dryRun) {
    for (const Entry* entry : selected) {
      host::WriteStandardOutputLine("would describe " + EntryLine(*entry) + " as \"" +
                                    ConsoleText(text) + "\"");
    }
    WriteDryRunSummary("describe", selected.size());
    return kExitDone;
  }

  std::vector<UndoEntry> undo = UndoEntriesOf(selected, UndoAction::kDescribed);
  std::string stamp;
  // Must come before the first replacement: if the old records cannot be saved, nothing is
  // changed.
  if (MaybeProblem problem = WriteUndo(context, std::move(undo), &stamp)) return *problem;

  EntryProgress progress(tables, "described", stamp, selected.size());
  std::vector<const Entry*> described;
  std::size_t leftAlone = 0;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    // Stopping here, before an entry is touched, keeps the count in the stop message in step with
    // the entries replaced.
    progress.BetweenEntries();
    ChangeOutcome outcome = ChangeOutcome::kDone;
    if (MaybeProblem problem = ReplaceEntry(tables, *selected[i], replacements[i], &outcome)) {
      // Earlier replacements stand when a later one fails, so the summary still tells how many
      // there were and which stamp undoes them.
      WriteSummary("described", described, leftAlone, stamp);
      return *problem;
    }
    if (outcome == ChangeOutcome::kDone) {
      host::WriteStandardOutputLine("described " + EntryLine(*selected[i]));
      described.push_back(selected[i]);
      progress.Done();
    } else {
      // An entry that no longer matches what was read is not overwritten; the loop goes on with
      // the others, and the exit code becomes kExitRefused.
      host::WriteStandardErrorLine("vdfiles: " + EntryLine(*selected[i]) +
                                   " changed since it was read; left alone");
      ++leftAlone;
    }
  }
  if (MaybeProblem problem = tables.Close()) return *problem;
  WriteSummary("described", described, leftAlone, stamp);
  return leftAlone == 0 ? kExitDone : kExitRefused;
}

}  // namespace vdfiles
