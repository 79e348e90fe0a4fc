// move --to AREA: gives matching entries another area (the record and its area keys) in both
// tables or the one chosen; a board entry's file moves to the new area's directory with it.
#include "host/file.h"
#include "host/io_error.h"
#include "host/runtime.h"
#include "tools/vdfiles/change_run.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/entry_changes.h"
#include "tools/vdfiles/selection.h"

namespace vdfiles {
namespace {

std::string InDirectory(const std::string& directory, const std::string& name) {
  if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) {
    return directory + name;
  }
  return directory + "\\" + name;
}

// Where a board entry's file lies and where it goes.
struct FileMove {
  std::string from;
  std::string to;
};

// The file's move, or why the entry cannot be moved: both directories must be known, the file
// must be in the old one and its name free in the new one.
MaybeProblem PlanFileMove(const AreaDirectories& areas, const Entry& entry, std::uint16_t target,
                          FileMove* move) {
  const std::optional<std::string> from = areas.Find(entry.Area());
  const std::optional<std::string> to = areas.Find(target);
  const std::string which = EntryLine(entry) + ": ";
  if (!from || !to) {
    return Problem::Refused(which + "the directory of area " +
                            std::to_string(!from ? entry.Area() : target) +
                            " is not known (give --dir N=PATH or list it in VDAREAS.TXT)");
  }
  DirectoryContents old;
  DirectoryContents fresh;
  std::string error;
  if (!old.Read(*from, &error) || !fresh.Read(*to, &error)) return Problem::Failed(which + error);
  const host::DirectoryEntry* file = old.Find(entry.FileName());
  if (file == nullptr) return Problem::Refused(which + "its file is not in " + *from);
  if (fresh.Find(entry.FileName()) != nullptr) {
    return Problem::Refused(which + "the name is taken in " + *to);
  }
  move->from = InDirectory(*from, file->name);
  move->to = InDirectory(*to, file->name);
  return std::nullopt;
}

MaybeProblem MoveFile(const FileMove& move) {
  const host::DosError moved = host::RenameNoReplace(move.from, move.to);
  if (moved == host::DosError::kOk) return std::nullopt;
  return Problem::Failed("cannot move " + move.from + " to " + move.to + ": " +
                         host::DescribeIoError(host::IoErrorOf(moved)));
}

}  // namespace

CommandResult RunMove(RunContext& context) {
  const Request& request = context.request;
  const std::uint16_t target = *request.toArea;
  Tables tables(context.board, request.dryRun ? TableUse::kRead : TableUse::kChange);
  std::vector<Entry> entries;
  if (MaybeProblem problem = ReadEntries(tables, ChosenTables(request.tables), &entries)) {
    return *problem;
  }
  std::vector<const Entry*> selected;
  for (const Entry& entry : entries) {
    if (entry.Area() != target && NameSelected(request.names, entry.FileName())) {
      selected.push_back(&entry);
    }
  }
  if (selected.empty()) return Problem::Refused("nothing matched");
  // Every file's move is looked at before anything changes.
  std::vector<FileMove> moves(selected.size());
  for (std::size_t i = 0; i < selected.size(); ++i) {
    if (selected[i]->table != TableKind::kBoard) continue;
    if (MaybeProblem problem = PlanFileMove(context.areas, *selected[i], target, &moves[i])) {
      return *problem;
    }
  }
  const std::string to = " to area " + std::to_string(target);
  if (request.dryRun) {
    for (std::size_t i = 0; i < selected.size(); ++i) {
      std::string line = "would move " + EntryLine(*selected[i]) + to;
      if (!moves[i].from.empty()) line += ", its file to " + moves[i].to;
      host::WriteStandardOutputLine(line);
    }
    WriteDryRunSummary("move", selected.size());
    return kExitDone;
  }

  std::vector<UndoEntry> undo = UndoEntriesOf(selected, UndoAction::kMoved);
  for (std::size_t i = 0; i < undo.size(); ++i) {
    undo[i].fileMoved = !moves[i].from.empty();
    undo[i].movedTo = target;
  }
  std::string stamp;
  if (MaybeProblem problem = WriteUndo(context, std::move(undo), &stamp)) return *problem;

  EntryProgress progress(tables, "moved", stamp, selected.size());
  std::vector<const Entry*> moved;
  std::size_t leftAlone = 0;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    progress.BetweenEntries();
    const Entry& entry = *selected[i];
    Entry replacement = entry;
    SetArea(&replacement, target);
    // The file goes first: a run killed between the two leaves an entry that check reports as
    // missing from its area, and its file in the new one.
    const bool withFile = !moves[i].from.empty();
    if (withFile) {
      if (MaybeProblem problem = MoveFile(moves[i])) {
        WriteSummary("moved", moved, leftAlone, stamp);
        return *problem;
      }
    }
    ChangeOutcome outcome = ChangeOutcome::kDone;
    MaybeProblem problem = ReplaceEntry(tables, entry, replacement, &outcome);
    if ((problem || outcome != ChangeOutcome::kDone) && withFile) {
      if (MaybeProblem back = MoveFile({moves[i].to, moves[i].from})) {
        host::WriteStandardErrorLine(back->lines[0]);
      }
    }
    if (problem) {
      WriteSummary("moved", moved, leftAlone, stamp);
      return *problem;
    }
    if (outcome == ChangeOutcome::kDone) {
      host::WriteStandardOutputLine("moved " + EntryLine(entry) + to);
      moved.push_back(&entry);
      progress.Done();
    } else {
      host::WriteStandardErrorLine("vdfiles: " + EntryLine(entry) +
                                   " changed since it was read; left alone");
      ++leftAlone;
    }
  }
  if (MaybeProblem problem = tables.Close()) return *problem;
  WriteSummary("moved", moved, leftAlone, stamp);
  return leftAlone == 0 ? kExitDone : kExitRefused;
}

}  // namespace vdfiles
