// restore STAMP|--last: puts back the records a run saved in the undo file, newest first: a
// removed entry as a new record with all its keys (in its old slot when nothing took it since),
// a moved or described one over the entry of that name, its file moved back too. An entry whose
// name has since been added again is left alone and reported.
#include "common/wildcat_file_record.h"
#include "host/file.h"
#include "host/io_error.h"
#include "host/runtime.h"
#include "tools/vdfiles/change_run.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/entry_changes.h"
#include "tools/vdfiles/undo_file.h"

namespace vdfiles {
namespace {

std::string InDirectory(const std::string& directory, const std::string& name) {
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) {
    return directory + name;
  }
  return directory + "\\" + name;
}

// The file of a moved board entry back from the directory of area `from` to that of `to`;
// empty when it went back, else why not.
std::string MoveFileBack(const AreaDirectories& areas, const std::string& fileName,
                         std::uint16_t from, std::uint16_t to) {
  const std::optional<std::string> now = areas.Find(from);
  const std::optional<std::string> before = areas.Find(to);
  if (!now || !before)
    return "the directories of areas " + std::to_string(from) + " and " + std::to_string(to) +
           " are not both known";
  DirectoryContents contents;
  std::string error;
  if (!contents.Read(*now, &error)) return error;
  const host::DirectoryEntry* file = contents.Find(fileName);
  if (file == nullptr) return "the file is not in " + *now;
  const host::DosError moved =
      host::RenameNoReplace(InDirectory(*now, file->name), InDirectory(*before, file->name));
  if (moved == host::DosError::kOk) return {};
  return "cannot move it to " + *before + ": " + host::DescribeIoError(host::IoErrorOf(moved));
}

// The entry as it is to be again: the saved record, except that a board entry keeps the
// extended part it has now (a move or a description changes only the fixed part).
Entry RestoredOver(const Entry& current, const UndoEntry& saved) {
  Entry restored = current;
  const std::size_t fixed = current.table == TableKind::kBoard
                                ? common::wildcat::kLogicalRecordLength
                                : restored.bytes.size();
  std::copy_n(saved.record.begin(), std::min({fixed, saved.record.size(), restored.bytes.size()}),
              restored.bytes.begin());
  return restored;
}

}  // namespace

CommandResult RunRestore(RunContext& context) {
  const Request& request = context.request;
  const std::string path = UndoFilePath(context.board.doorDirectory);
  std::vector<UndoEntry> saved;
  if (MaybeProblem problem = ReadUndoFile(path, &saved)) return *problem;
  if (saved.empty()) return Problem::Refused(path + " holds nothing to restore");
  const std::string stamp = request.last ? saved.back().stamp : request.stamp;
  std::vector<const UndoEntry*> run;
  for (auto entry = saved.rbegin(); entry != saved.rend(); ++entry) {
    if (entry->stamp == stamp) run.push_back(&*entry);
  }
  if (run.empty()) return Problem::Refused(path + " holds no run " + stamp);

  Tables tables(context.board, request.dryRun ? TableUse::kRead : TableUse::kChange);
  for (const TableKind table : {TableKind::kBoard, TableKind::kCatalogue}) {
    if (MaybeProblem problem = tables.Open(table)) return *problem;
  }
  EntryProgress progress(tables, "restored", "", run.size());
  std::vector<Entry> restored;
  restored.reserve(run.size());
  std::size_t leftAlone = 0;
  for (const UndoEntry* undo : run) {
    progress.BetweenEntries();
    Entry old;
    old.table = undo->table;
    old.recordNumber = undo->recordNumber;
    old.bytes = undo->record;
    if (!tables.IsOpen(old.table)) {
      return Problem::Failed(tables.Describe(old.table) + " does not exist: " +
                             ConsoleText(old.FileName()) + " cannot be restored to it");
    }
    std::int32_t listed = 0;
    if (MaybeProblem problem = tables.FindName(old.table, old.FileName(), &listed)) return *problem;
    const bool putBack = undo->action == UndoAction::kRemoved || listed == 0;
    if (putBack && listed != 0) {
      host::WriteStandardErrorLine("vdfiles: " + std::string(TableWord(old.table)) + " entry " +
                                   ConsoleText(old.FileName()) + " is listed again (record " +
                                   std::to_string(listed) + "); left alone");
      ++leftAlone;
      continue;
    }
    if (request.dryRun) {
      host::WriteStandardOutputLine("would restore " + EntryLine(old));
      restored.push_back(old);
      continue;
    }
    ChangeOutcome outcome = ChangeOutcome::kDone;
    Entry current;
    if (putBack) {
      if (MaybeProblem problem = AddEntry(tables, &old, &outcome)) return *problem;
    } else {
      bool live = false;
      if (MaybeProblem problem = tables.Read(old.table, listed, &current, &live)) return *problem;
      if (MaybeProblem problem =
              ReplaceEntry(tables, current, RestoredOver(current, *undo), &outcome)) {
        return *problem;
      }
      old.recordNumber = listed;
    }
    if (outcome != ChangeOutcome::kDone) {
      host::WriteStandardErrorLine("vdfiles: " + EntryLine(old) +
                                   (outcome == ChangeOutcome::kNameTaken
                                        ? " is listed again; left alone"
                                        : " changed while it was restored; left alone"));
      ++leftAlone;
      continue;
    }
    host::WriteStandardOutputLine("restored " + EntryLine(old));
    if (undo->fileMoved && !putBack && current.Area() != old.Area()) {
      const std::string why =
          MoveFileBack(context.areas, old.FileName(), current.Area(), old.Area());
      if (!why.empty()) {
        host::WriteStandardErrorLine("vdfiles: the file of " + EntryLine(old) +
                                     " stays where it is: " + why);
        ++leftAlone;
      }
    }
    restored.push_back(old);
    progress.Done();
  }
  if (MaybeProblem problem = tables.Close()) return *problem;
  std::vector<const Entry*> done;
  for (const Entry& entry : restored) done.push_back(&entry);
  WriteSummary(request.dryRun ? "would restore" : "restored", done, leftAlone, "");
  return leftAlone == 0 ? kExitDone : kExitRefused;
}

}  // namespace vdfiles
