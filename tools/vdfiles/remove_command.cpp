// remove: takes matching entries out of both tables (or the one chosen), each entry with its
// continuation records and every key; the files themselves are never deleted.
#include <map>
#include <set>

#include "host/runtime.h"
#include "tools/vdfiles/change_run.h"
#include "tools/vdfiles/commands.h"
#include "tools/vdfiles/entry_changes.h"
#include "tools/vdfiles/selection.h"

namespace vdfiles {
namespace {

// --missing: whether a board entry's file is missing from its area's directory. Every area
// asked about must have a directory that can be read; an area without one is refused, never
// guessed.
class MissingFiles {
 public:
  // Keeps a reference only, so the AreaDirectories passed in must outlive this object.
  explicit MissingFiles(const AreaDirectories& areas) : areas_(areas) {}

  // Reads the directory of each distinct area once, and must run before Missing is asked about
  // those areas. Areas without a known directory are collected so that one refusal names them all,
  // while a directory that cannot be read ends the pass at once.
  [[nodiscard]] MaybeProblem Prepare(const std::vector<Entry>& candidates) {
    std::set<std::uint16_t> unknown;
    for (const Entry& entry : candidates) {
      const std::uint16_t area = entry.Area();
      if (contents_.contains(area) || unknown.contains(area)) continue;
      const std::optional<std::string> directory = areas_.Find(area);
      if (!directory) {
        unknown.insert(area);
        continue;
      }
      std::string error;
      if (!contents_[area].Read(*directory, &error)) {
        return Problem::Failed("cannot tell which files of area " + std::to_string(area) +
                               " are missing: " + error);
      }
    }
    if (unknown.empty()) return std::nullopt;
    std::string list;
    // The set gives ascending numbers without repeats: entries of areas 7, 3 and 7 make "areas 3,
    // 7".
    for (const std::uint16_t area : unknown) {
      list += (list.empty() ? "" : ", ") + std::to_string(area);
    }
    return Problem::Refused("--missing needs the directory of area" +
                            std::string(unknown.size() == 1 ? " " : "s ") + list +
                            " (give --dir N=PATH or list it in VDAREAS.TXT, or narrow with "
                            "--area)");
  }

  // Says no for an area Prepare did not read, so an entry whose directory is unknown is kept and
  // not taken for one without its file.
  bool Missing(const Entry& entry) const {
    const auto found = contents_.find(entry.Area());
    return found != contents_.end() && found->second.Find(entry.FileName()) == nullptr;
  }

 private:
  const AreaDirectories& areas_;
  std::map<std::uint16_t, DirectoryContents> contents_;
};

}  // namespace

CommandResult RunRemove(RunContext& context) {
  const Request& request = context.request;
  // Files are on the disk for the board only: --missing leaves the catalogue alone.
  const std::vector<TableKind> chosen =
      request.missing ? std::vector<TableKind>{TableKind::kBoard} : ChosenTables(request.tables);
  Tables tables(context.board, request.dryRun ? TableUse::kRead : TableUse::kChange);
  std::vector<Entry> entries;
  if (MaybeProblem problem = ReadEntries(tables, chosen, &entries)) return *problem;

  Selection selection;
  selection.names = request.names;
  if (!request.areas.empty()) selection.area = request.areas[0];
  selection.before = request.before;
  MissingFiles missing(context.areas);
  if (request.missing) {
    // The copy has no missing test yet, so names, area and date narrow first and Prepare needs
    // directories only for the areas still left. With --area 5, a board entry of area 9 does not
    // call for the directory of area 9.
    Selection candidates = selection;
    std::vector<Entry> asked;
    for (const Entry& entry : entries) {
      if (Selected(candidates, entry)) asked.push_back(entry);
    }
    if (MaybeProblem problem = missing.Prepare(asked)) return *problem;
    selection.missing = [&missing](const Entry& entry) { return missing.Missing(entry); };
  }
  // Points into entries, which must not grow or be reordered from here on.
  std::vector<const Entry*> selected;
  for (const Entry& entry : entries) {
    if (Selected(selection, entry)) selected.push_back(&entry);
  }
  if (selected.empty()) return Problem::Refused("nothing matched");

  if (request.dryRun) {
    for (const Entry* entry : selected) {
      host::WriteStandardOutputLine("would remove " + EntryLine(*entry));
    }
    WriteDryRunSummary("remove", selected.size());
    return kExitDone;
  }

  std::vector<UndoEntry> undo = UndoEntriesOf(selected, UndoAction::kRemoved);
  std::string stamp;
  // The undo records are written before the first entry is changed; when that fails, nothing has
  // been removed yet.
  if (MaybeProblem problem = WriteUndo(context, std::move(undo), &stamp)) return *problem;

  EntryProgress progress(tables, "removed", stamp, selected.size());
  std::vector<const Entry*> removed;
  std::size_t leftAlone = 0;
  for (const Entry* entry : selected) {
    progress.BetweenEntries();
    ChangeOutcome outcome = ChangeOutcome::kDone;
    // A problem here stops the loop but does not take back earlier removals, so the summary of
    // what was removed is written before it is returned.
    if (MaybeProblem problem = RemoveEntry(tables, *entry, &outcome)) {
      WriteSummary("removed", removed, leftAlone, stamp);
      return *problem;
    }
    if (outcome == ChangeOutcome::kDone) {
      host::WriteStandardOutputLine("removed " + EntryLine(*entry));
      removed.push_back(entry);
      progress.Done();
    } else {
      host::WriteStandardErrorLine("vdfiles: " + EntryLine(*entry) +
                                   " changed since it was read; left alone");
      // One entry left alone is enough to turn the exit code into kExitRefused, though the other
      // removals stand.
      ++leftAlone;
    }
  }
  // Closed explicitly because the destructor of Tables drops the result, and a failed close would
  // go unreported.
  if (MaybeProblem problem = tables.Close()) return *problem;
  WriteSummary("removed", removed, leftAlone, stamp);
  return leftAlone == 0 ? kExitDone : kExitRefused;
}

}  // namespace vdfiles
