/*
 * Rebuilds a damaged table in place and reports what was kept and lost. RunRebuild parses the
 * words, checks that the data file exists, and has PlanRebuild decide from the headers what the
 * table is. The resulting Plan carries the request for isam::RebuildTable, the source of keys for
 * a recognised table, and the texts of the report. The same ReportLines feed both the journal
 * note, which a later run prints if this one is interrupted, and standard output. The stop routine
 * is swapped once the rebuild is done, because its message says whether the table was changed.
 */
#include "tools/vdisam/rebuild.h"

#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "common/known_tables.h"
#include "common/repair_hint.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "isam/table_names.h"
#include "isam/table_rebuild.h"
#include "tools/vdisam/rebuild_keys.h"
#include "tools/vdisam/table_name.h"

namespace vdisam {
namespace {

constexpr std::string_view kUsage = "usage: vdisam rebuild [--salvage] NAME";

struct RebuildArguments {
  std::string tableName;
  bool salvage = false;
};

// Takes the two words in either order. A second name, a second --salvage, an empty word or any
// other word that starts with '-' makes the whole line a usage error, so a table whose name starts
// with '-' cannot be given here.
std::optional<RebuildArguments> ParseArguments(std::span<const std::string> arguments) {
  RebuildArguments parsed;
  bool named = false;
  for (const std::string& argument : arguments) {
    if (argument == "--salvage" && !parsed.salvage) {
      parsed.salvage = true;
    } else if (!argument.empty() && argument[0] != '-' && !named) {
      parsed.tableName = argument;
      named = true;
    } else {
      return std::nullopt;
    }
  }
  if (!named) return std::nullopt;
  return parsed;
}

// Gives the lengths in index order, for example "8, 12 (duplicates)" for two keys of which the
// second allows duplicates.
std::string KeyList(const std::vector<isam::KeyDefinition>& keys) {
  std::string text;
  for (const isam::KeyDefinition& key : keys) {
    if (!text.empty()) text += ", ";
    text += std::to_string(key.keyLength) + (key.allowDuplicates != 0 ? " (duplicates)" : "");
  }
  return text;
}

// The definition's key array can be longer than the table needs; only its first keyCount entries
// are keys.
std::vector<isam::KeyDefinition> KeysOf(const common::TableDefinition& definition) {
  return std::vector<isam::KeyDefinition>(definition.keys.begin(),
                                          definition.keys.begin() + definition.keyCount);
}

// What the rebuild is to make of the table, and what it was taken for.
struct Plan {
  // For a recognised table, request.recordKeys points to the object that keys owns. Moving a Plan
  // keeps that pointer good, as the object itself stays where it is, but the Plan has to outlive
  // the rebuild.
  isam::RebuildRequest request;
  std::unique_ptr<isam::RecordKeys> keys;
  std::string description;  // "the door's file database", or "a table of record length ..."
  std::vector<std::string> notes;
};

// Returns the exit code with the message, so that a caller can report and return, or store the
// code, in one statement.
int CannotRebuild(const std::string& name, const std::string& why) {
  host::WriteStandardErrorLine("vdisam: cannot rebuild " + name + ": " + why);
  return 2;
}

// The suite's table that the index headers name exactly (key lengths and duplicates flags, in
// index order): the three differ in their keys. Not when the data file's size says otherwise: a
// whole number of records of the length its header gives, but not of the suite table's.
std::optional<common::KnownTable> NamedByIndexHeaders(const std::string& name,
                                                      const isam::TableLayout& layout) {
  if (!layout.indexHeadersRead) return std::nullopt;
  for (const common::KnownTable table : common::kKnownTables) {
    const std::int32_t length = common::DefinitionOf(table).recordLength;
    if (!common::RecogniseTable(length, layout.keys)) continue;
    std::uint64_t size = 0;
    if (layout.dataHeaderRead && layout.recordLength != length &&
        host::FileSizeOf(isam::FileNamesOf(name).data, &size) == host::DosError::kOk &&
        size % static_cast<std::uint64_t>(layout.recordLength) == 0 &&
        size % static_cast<std::uint64_t>(length) != 0) {
      return std::nullopt;
    }
    return table;
  }
  return std::nullopt;
}

// The suite's table of this record length whose keys the index headers give but for one
// duplicates flag: a changed byte in an index header, not another table.
std::optional<common::KnownTable> OneDuplicatesFlagAway(const isam::TableLayout& layout,
                                                        int* index) {
  if (!layout.dataHeaderRead || !layout.indexHeadersRead || layout.keysCounted) return std::nullopt;
  const std::optional<common::KnownTable> table =
      common::RecogniseByRecordLength(layout.recordLength);
  if (!table) return std::nullopt;
  const std::vector<isam::KeyDefinition> keys = KeysOf(common::DefinitionOf(*table));
  if (keys.size() != layout.keys.size()) return std::nullopt;
  int differing = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].keyLength != layout.keys[i].keyLength) return std::nullopt;
    // The flags are compared as yes or no, since they are bytes in which any value but 0 means
    // that duplicates are allowed.
    if ((keys[i].allowDuplicates != 0) != (layout.keys[i].allowDuplicates != 0)) {
      ++differing;
      *index = static_cast<int>(i) + 1;
    }
  }
  if (differing != 1) return std::nullopt;
  return table;
}

// The table's definition from its headers. A suite table is known by the index headers when
// they name it exactly, whatever the data header says (one damaged byte there, or a header torn
// by a power cut); by its record length when the index headers cannot be read, or when they
// differ from it in one duplicates flag alone.
std::optional<Plan> PlanRebuild(const RebuildArguments& arguments, int* exitCode) {
  const std::string& name = arguments.tableName;
  const isam::TableLayout layout = isam::InspectTableLayout(name);
  const std::optional<common::KnownTable> named = NamedByIndexHeaders(name, layout);
  Plan plan;
  plan.request.tableName = name;
  // Salvage takes the layout from the headers as they stand, so both must be readable; with no
  // definition to fall back on, a guess here would cut the records wrongly.
  if (arguments.salvage) {
    if (!layout.dataHeaderRead || !layout.indexHeadersRead) {
      *exitCode = CannotRebuild(name, layout.problem + "; its old index cannot be salvaged");
      return std::nullopt;
    }
    // Records are never cut to a length that the index headers contradict.
    if (named && common::DefinitionOf(*named).recordLength != layout.recordLength) {
      *exitCode = CannotRebuild(
          name,
          "its index headers are those of " + std::string(common::DescriptionOf(*named)) +
              ", whose records are " + std::to_string(common::DefinitionOf(*named).recordLength) +
              " bytes long, but its data header gives " + std::to_string(layout.recordLength) +
              "; rebuild it with `vdisam rebuild " + common::ShellWord(name) + "`");
      return std::nullopt;
    }
    // recordKeys stays unset on this path, even for a suite table: the keys are to come from the
    // old index and not from the records.
    plan.request.recordLength = layout.recordLength;
    plan.request.keys = layout.keys;
    plan.description = "a table of record length " + std::to_string(layout.recordLength) +
                       ", keys " + KeyList(layout.keys) + ", salvaged from its old index";
    return plan;
  }
  const bool headersRead = layout.dataHeaderRead && layout.indexHeadersRead && !layout.keysCounted;
  std::optional<common::KnownTable> known;
  if (headersRead) known = common::RecogniseTable(layout.recordLength, layout.keys);
  // Reached when the headers do not agree on a suite table, though the index headers alone name
  // one. The note tells the user which header was overruled and why.
  if (!known && named) {
    known = named;
    const std::string why = layout.problem.empty()
                                ? "the data header gives record length " +
                                      std::to_string(layout.recordLength) + " and " +
                                      std::to_string(layout.dataKeyCount) + " keys"
                                : layout.problem;
    plan.notes.push_back(why + ": taken for its index headers");
  }
  int flagIndex = 0;
  if (!known) {
    if (const auto table = OneDuplicatesFlagAway(layout, &flagIndex)) {
      known = table;
      plan.notes.push_back("index " + std::to_string(flagIndex) + "'s header says duplicates " +
                           (layout.keys[static_cast<std::size_t>(flagIndex - 1)].allowDuplicates
                                ? "allowed"
                                : "not allowed") +
                           ": taken for its record length and key lengths");
    }
  }
  // Headers that were all read and still match nothing describe some other table. It is refused
  // here, before the weaker test by record length, which could otherwise take a foreign table of
  // the same length for one of the suite's and derive wrong keys for it.
  if (!known && headersRead) {
    *exitCode = CannotRebuild(
        name, "it is none of the suite's tables (record length " +
                  std::to_string(layout.recordLength) + ", keys " + KeyList(layout.keys) +
                  "); rebuild it from its old index with `vdisam rebuild --salvage " +
                  common::ShellWord(name) + "`");
    return std::nullopt;
  }
  // What is left here is a table whose index headers were not read, or whose keys were only
  // counted, so the record length is the one remaining clue.
  if (!known && layout.dataHeaderRead) {
    known = common::RecogniseByRecordLength(layout.recordLength);
    if (known) plan.notes.push_back(layout.problem + ": taken for its record length");
  }
  if (!known) {
    *exitCode = CannotRebuild(
        name, layout.problem.empty() ? "its headers describe no table" : layout.problem);
    return std::nullopt;
  }
  // From here on the suite's definition replaces what the headers said, so a damaged length or
  // flag is not carried into the rebuilt table.
  const common::TableDefinition definition = common::DefinitionOf(*known);
  plan.request.recordLength = definition.recordLength;
  plan.request.keys = KeysOf(definition);
  plan.keys = KeysOfKnownTable(*known);
  plan.request.recordKeys = plan.keys.get();
  plan.description = std::string(common::DescriptionOf(*known));
  return plan;
}

// keysLost may be shorter than keysWritten, so its length is checked for each index. Written 10
// and 12 with a single lost count of 0 gives "10 (0 lost), 12".
std::string Counts(const isam::RebuildResult& result) {
  std::string text;
  for (std::size_t i = 0; i < result.keysWritten.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(result.keysWritten[i]);
    if (i < result.keysLost.size()) text += " (" + std::to_string(result.keysLost[i]) + " lost)";
  }
  return text;
}

// The report of a rebuild: what it repaired, each problem, the backups, and the summary last.
std::vector<std::string> ReportLines(const Plan& plan, const isam::RebuildResult& result) {
  const isam::RebuildFileNames names = isam::RebuildFileNamesOf(plan.request.tableName);
  std::vector<std::string> lines;
  lines.push_back(plan.request.tableName + ": " + plan.description);
  for (const std::string& note : plan.notes) lines.push_back("note: " + note);
  for (const std::string& repair : result.repairs) lines.push_back("repaired: " + repair);
  for (const isam::RebuildProblem& problem : result.problems) {
    lines.push_back("problem: " +
                    (problem.record > 0 ? "record " + std::to_string(problem.record) + ": " : "") +
                    problem.text);
  }
  lines.push_back("backups of the old files: " + names.dataBackup + ", " + names.indexBackup);
  const std::size_t indexes = result.keysWritten.size();
  lines.push_back(
      "rebuilt: " + std::to_string(result.recordsKept) + " records kept (" +
      std::to_string(result.freeRecords) + " free); keys written per index " +
      (indexes == 1 ? std::string("(index 1)") : "(indexes 1 to " + std::to_string(indexes) + ")") +
      ": " + Counts(result) + "; " + std::to_string(result.problems.size()) +
      (result.problems.size() == 1 ? " problem" : " problems") + " found");
  return lines;
}

// Every line ends in a newline, the last one too, so the text can later be printed as it is.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

int RunRebuild(std::span<const std::string> arguments) {
  const std::optional<RebuildArguments> parsed = ParseArguments(arguments);
  if (!parsed) {
    host::WriteStandardErrorLine(kUsage);
    return 1;
  }
  const std::string& name = parsed->tableName;
  // Set before anything is opened, so that a stop during the checks or the planning is reported
  // truthfully. The name is captured by copy because the routine can still be called after this
  // function has returned.
  host::SetStopRoutine(
      [name] { return host::StoppedBy("vdisam") + "; " + name + " was not changed"; });
  if (!TableNameUsable(name)) return 2;
  if (!host::FileExists(isam::FileNamesOf(name).data)) {
    host::WriteStandardErrorLine("vdisam: " + name + ": no such table (" +
                                 isam::FileNamesOf(name).data + " not found)");
    return 2;
  }
  int exitCode = 2;
  std::optional<Plan> plan = PlanRebuild(*parsed, &exitCode);
  if (!plan) return exitCode;
  plan->request.stopRequested = [] { return host::StopRequested(); };
  // The journal note refers to the plan that holds it, so the plan must not be moved or reset from
  // here until RebuildTable returns. The note needs the result, which is why it is a function and
  // not a finished text.
  const Plan& planned = *plan;
  plan->request.journalNote = [&planned](const isam::RebuildResult& result) {
    return Joined(ReportLines(planned, result));
  };
  const isam::RebuildResult result = isam::RebuildTable(plan->request);
  switch (result.outcome) {
    case isam::RebuildOutcome::kRebuilt:
      for (const std::string& line : ReportLines(*plan, result))
        host::WriteStandardOutputLine(line);
      break;
    // This run only completed what an earlier one had begun, so there is no new report: the text
    // shown is the note that the earlier run left. It brings its own line ends, hence no added
    // newline.
    case isam::RebuildOutcome::kFinishedEarlierRebuild:
      host::WriteStandardOutputLine(name +
                                    ": finished a rebuild that was interrupted while it put "
                                    "its new files in place; that rebuild reported:");
      host::WriteStandardOutput(result.finishedNote);
      break;
    // The pending stop ends the run here with the message that the table was not changed. The
    // return below is reached only if no stop is pending after all.
    case isam::RebuildOutcome::kStopped:
      host::StopHereIfRequested();
      return CannotRebuild(name, "stopped");
    case isam::RebuildOutcome::kLocked:
      // A stop that arrived during the wait for the lock takes precedence over the message about
      // the lock.
      host::StopHereIfRequested();
      return CannotRebuild(name, result.failure + "; try again once it is free");
    case isam::RebuildOutcome::kNoTable:
    case isam::RebuildOutcome::kUnreadable:
    case isam::RebuildOutcome::kFailed:
      return CannotRebuild(name, result.failure);
  }
  // The files have been replaced by now, so the first routine's "was not changed" would be false.
  // The new text has to be in place before the check for a stop that came in during the rebuild.
  host::SetStopRoutine([name] {
    return host::StoppedBy("vdisam") + "; the rebuild of " + name + " was completed first";
  });
  host::StopHereIfRequested();
  return 0;
}

}  // namespace vdisam
