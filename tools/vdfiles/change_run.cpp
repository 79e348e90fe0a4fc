/*
 * Holds the steps that a changing command runs in order: read the entries of the chosen tables,
 * save the old records of those it will change, then change them one by one under an
 * EntryProgress, and sum up. The stamp made when the undo entries are written ties these together,
 * since both the stop message and the summary quote it. Selections are passed as pointers into the
 * vector of entries read, so that vector must stay unchanged until the summary is written.
 */
#include "tools/vdfiles/change_run.h"

#include "host/runtime.h"
#include "host/stop.h"
#include "tools/vdfiles/undo_file.h"

namespace vdfiles {

std::vector<TableKind> ChosenTables(TableChoice choice) {
  switch (choice) {
    case TableChoice::kBoardOnly:
      return {TableKind::kBoard};
    case TableChoice::kCatalogueOnly:
      return {TableKind::kCatalogue};
    case TableChoice::kBoth:
      break;
  }
  return {TableKind::kBoard, TableKind::kCatalogue};
}

MaybeProblem ReadEntries(Tables& tables, const std::vector<TableKind>& chosen,
                         std::vector<Entry>* entries) {
  // The first problem ends the loop, and the entries of a table read before it stay in the vector;
  // callers must not use them then.
  entries->clear();
  for (const TableKind table : chosen) {
    if (MaybeProblem problem = tables.Open(table)) return problem;
    std::vector<Entry> read;
    if (MaybeProblem problem = tables.ReadAll(table, &read)) return problem;
    for (Entry& entry : read) entries->push_back(std::move(entry));
  }
  return std::nullopt;
}

std::string EntryLine(const Entry& entry) {
  return std::string(TableWord(entry.table)) + " record " + std::to_string(entry.recordNumber) +
         ": " + ConsoleText(entry.FileName()) + " (area " + std::to_string(entry.Area()) + ")";
}

MaybeProblem WriteUndo(const RunContext& context, std::vector<UndoEntry> entries,
                       std::string* stamp) {
  const std::string path = UndoFilePath(context.board.doorDirectory);
  std::vector<UndoEntry> existing;
  // The existing entries are needed to choose the new stamp, so an undo file that cannot be read
  // ends the run before a change is made.
  if (MaybeProblem problem = ReadUndoFile(path, &existing)) return problem;
  *stamp = NewStamp(existing);
  // One stamp marks the whole run, which lets a single restore name all its entries.
  for (UndoEntry& entry : entries) entry.stamp = *stamp;
  return AppendUndoEntries(path, entries);
}

EntryProgress::EntryProgress(Tables& tables, std::string verb, std::string stamp, std::size_t total)
    : tables_(tables), verb_(std::move(verb)), stamp_(std::move(stamp)), total_(total) {
  // The routine holds this object's address and reads done_ when the stop comes, so it reports the
  // count reached by then.
  host::SetStopRoutine([this] {
    const bool closed = !tables_.Close();
    std::string line = host::StoppedBy("vdfiles") + " after " + std::to_string(done_) + " of " +
                       std::to_string(total_) + " entries " + verb_;
    line += closed ? "; the tables are closed" : "; the tables could not all be closed";
    if (!stamp_.empty()) line += "; undo with: vdfiles restore " + stamp_;
    return line;
  });
}

EntryProgress::~EntryProgress() {
  // Replaces the routine that points at this object before its members go. The object must
  // therefore also be destroyed before the Tables it refers to.
  host::SetStopRoutine([] { return host::StoppedBy("vdfiles"); });
}

void EntryProgress::BetweenEntries() const { host::StopHereIfRequested(); }

// The stamp of each entry stays empty here; WriteUndo fills it in.
std::vector<UndoEntry> UndoEntriesOf(const std::vector<const Entry*>& entries, UndoAction action) {
  std::vector<UndoEntry> undo;
  undo.reserve(entries.size());
  for (const Entry* entry : entries) {
    UndoEntry saved;
    saved.action = action;
    saved.table = entry->table;
    saved.recordNumber = entry->recordNumber;
    saved.record = entry->bytes;
    undo.push_back(std::move(saved));
  }
  return undo;
}

void WriteDryRunSummary(const std::string& verb, std::size_t count) {
  host::WriteStandardErrorLine("vdfiles: would " + verb + " " + std::to_string(count) +
                               (count == 1 ? " entry" : " entries") +
                               " (a dry run: nothing was changed)");
}

void WriteSummary(const std::string& verb, const std::vector<const Entry*>& changed,
                  std::size_t leftAlone, const std::string& stamp) {
  std::size_t board = 0;
  for (const Entry* entry : changed) board += entry->table == TableKind::kBoard ? 1 : 0;
  std::string line = "vdfiles: " + verb + " " + std::to_string(changed.size()) +
                     (changed.size() == 1 ? " entry" : " entries") + " (" + std::to_string(board) +
                     " board, " + std::to_string(changed.size() - board) + " catalogue)";
  if (leftAlone > 0) line += ", " + std::to_string(leftAlone) + " left alone";
  host::WriteStandardErrorLine(line);
  if (!stamp.empty()) host::WriteStandardErrorLine("undo with: vdfiles restore " + stamp);
}

}  // namespace vdfiles
