/*
 * Rebuilds one table: the arguments become a Plan, the plan's request goes to isam::RebuildTable,
 * and the outcome becomes output and an exit code. PlanRebuild decides what the table is, either
 * from its headers alone for a salvage or by matching them to a known table, whose definition then
 * supplies record length, keys and key derivation. The request points into the Plan, so the Plan
 * must stay alive and in place until RebuildTable returns. The stop routine is exchanged after
 * success, because its message says whether the table was changed.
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

namespace vdisam {
namespace {

constexpr std::string_view kUsage = "usage: vdisam rebuild [--salvage] NAME";

struct RebuildArguments {
  std::string tableName;
  bool salvage = false;
};

// Accepts the switch and the name in either order. A second --salvage falls through to the name
// test and fails there on its dash, as does any other option; an empty or second name is refused
// as well.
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

// Gives the key lengths in index order, for instance "12, 20 (duplicates)" for a unique key of 12
// and a key of 20 that allows duplicates.
std::string KeyList(const std::vector<isam::KeyDefinition>& keys) {
  std::string text;
  for (const isam::KeyDefinition& key : keys) {
    if (!text.empty()) text += ", ";
    text += std::to_string(key.keyLength) + (key.allowDuplicates != 0 ? " (duplicates)" : "");
  }
  return text;
}

// Only the first keyCount entries of the definition's key array are in use; the rest must not
// reach the request.
std::vector<isam::KeyDefinition> KeysOf(const common::TableDefinition& definition) {
  return std::vector<isam::KeyDefinition>(definition.keys.begin(),
                                          definition.keys.begin() + definition.keyCount);
}

// What the rebuild is to make of the table, and what it was taken for.
struct Plan {
  isam::RebuildRequest request;
  // Owns the object that request.recordKeys points to. Moving the Plan moves the ownership but not
  // the object, so the pointer stays valid when the Plan is returned. Empty for a salvage.
  std::unique_ptr<isam::RecordKeys> keys;
  std::string description;  // "the door's file database", or "a table of record length ..."
  std::vector<std::string> notes;
};

// Returns the exit code along with printing the reason, so that callers can report and leave in
// one statement.
int CannotRebuild(const std::string& name, const std::string& why) {
  host::WriteStandardErrorLine("vdisam: cannot rebuild " + name + ": " + why);
  return 2;
}

// The table's definition from its headers; the suite's tables also by their record length when
// the index headers cannot be read, or by their keys when the data header cannot.
std::optional<Plan> PlanRebuild(const RebuildArguments& arguments, int* exitCode) {
  const std::string& name = arguments.tableName;
  const isam::TableLayout layout = isam::InspectTableLayout(name);
  Plan plan;
  plan.request.tableName = name;
  if (arguments.salvage) {
    // A salvage takes record length and keys straight from the headers and has no known definition
    // to fall back on, so both headers must have been read.
    if (!layout.dataHeaderRead || !layout.indexHeadersRead) {
      *exitCode = CannotRebuild(name, layout.problem + "; its old index cannot be salvaged");
      return std::nullopt;
    }
    plan.request.recordLength = layout.recordLength;
    plan.request.keys = layout.keys;
    plan.description = "a table of record length " + std::to_string(layout.recordLength) +
                       ", keys " + KeyList(layout.keys) + ", salvaged from its old index";
    return plan;
  }
  std::optional<common::KnownTable> known;
  // With both headers read and the key count not merely inferred, the match must be exact: a table
  // that fits none is refused here rather than guessed at from its record length.
  if (layout.dataHeaderRead && layout.indexHeadersRead && !layout.keysCounted) {
    known = common::RecogniseTable(layout.recordLength, layout.keys);
    if (!known) {
      *exitCode = CannotRebuild(
          name, "it is none of the suite's tables (record length " +
                    std::to_string(layout.recordLength) + ", keys " + KeyList(layout.keys) +
                    "); rebuild it from its old index with `vdisam rebuild --salvage " +
                    common::ShellWord(name) + "`");
      return std::nullopt;
    }
  } else {
    // Headers that are partly damaged: the index headers first (when a torn data header gives
    // no key count, as many as follow one another: page 1's bytes never read as a page size),
    // the record length last.
    for (const common::KnownTable table : common::kKnownTables) {
      // The record length from the data header is not relied on here, so each known table's own
      // length is tried with the keys that were read. The first match stands, as the test on known
      // skips the later tables.
      if (!known && layout.indexHeadersRead) {
        known = common::RecogniseTable(common::DefinitionOf(table).recordLength, layout.keys);
      }
    }
    if (known) {
      plan.notes.push_back(layout.problem + ": taken for its index headers");
    } else if (layout.dataHeaderRead) {
      // The weakest evidence, used only after the keys matched nothing; the note puts the
      // assumption into the report.
      known = common::RecogniseByRecordLength(layout.recordLength);
      if (known) plan.notes.push_back(layout.problem + ": taken for its record length");
    }
  }
  if (!known) {
    *exitCode = CannotRebuild(
        name, layout.problem.empty() ? "its headers describe no table" : layout.problem);
    return std::nullopt;
  }
  // From here on the known definition counts, not the headers, so a damaged header value does not
  // carry over into the request.
  const common::TableDefinition definition = common::DefinitionOf(*known);
  plan.request.recordLength = definition.recordLength;
  plan.request.keys = KeysOf(definition);
  plan.keys = KeysOfKnownTable(*known);
  plan.request.recordKeys = plan.keys.get();
  plan.description = std::string(common::DescriptionOf(*known));
  return plan;
}

// Gives, for example, "120 (2 lost), 118 (0 lost)". An index without an entry in keysLost shows
// only the keys written.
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
  // A problem whose record number is not above zero is reported without a record prefix.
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
  // Holds until the table has been rebuilt. The name is captured by value, so the routine does not
  // depend on this function's locals.
  host::SetStopRoutine(
      [name] { return host::StoppedBy("vdisam") + "; " + name + " was not changed"; });
  if (!host::FileExists(isam::FileNamesOf(name).data)) {
    host::WriteStandardErrorLine("vdisam: " + name + ": no such table (" +
                                 isam::FileNamesOf(name).data + " not found)");
    return 2;
  }
  // PlanRebuild sets this on each path where it returns no plan.
  int exitCode = 2;
  std::optional<Plan> plan = PlanRebuild(*parsed, &exitCode);
  if (!plan) return exitCode;
  plan->request.stopRequested = [] { return host::StopRequested(); };
  const Plan& planned = *plan;
  // The callback lives inside the plan's request and refers back to the same plan, so the plan
  // must not be moved or reset after this point. The note has the same lines that are printed
  // after a successful rebuild.
  plan->request.journalNote = [&planned](const isam::RebuildResult& result) {
    return Joined(ReportLines(planned, result));
  };
  const isam::RebuildResult result = isam::RebuildTable(plan->request);
  switch (result.outcome) {
    case isam::RebuildOutcome::kRebuilt:
      for (const std::string& line : ReportLines(*plan, result))
        host::WriteStandardOutputLine(line);
      break;
    // Counts as success, yet what is printed is the report stored by the interrupted run: the plan
    // made in this run was not the one carried out.
    case isam::RebuildOutcome::kFinishedEarlierRebuild:
      host::WriteStandardOutputLine(name +
                                    ": finished a rebuild that was interrupted while it put "
                                    "its new files in place; that rebuild reported:");
      host::WriteStandardOutput(result.finishedNote);
      break;
    case isam::RebuildOutcome::kStopped:
      // A pending stop is honoured first; the message and exit code 2 follow only if this call
      // returns. The locked case below keeps the same order.
      host::StopHereIfRequested();
      return CannotRebuild(name, "stopped");
    case isam::RebuildOutcome::kLocked:
      host::StopHereIfRequested();
      return CannotRebuild(name, result.failure + "; try again once it is free");
    case isam::RebuildOutcome::kNoTable:
    case isam::RebuildOutcome::kUnreadable:
    case isam::RebuildOutcome::kFailed:
      return CannotRebuild(name, result.failure);
  }
  // Only the two successful outcomes get here. The earlier routine would now wrongly say that the
  // table was not changed, so it is replaced before the stop is looked at.
  host::SetStopRoutine([name] {
    return host::StoppedBy("vdisam") + "; the rebuild of " + name + " was completed first";
  });
  host::StopHereIfRequested();
  return 0;
}

}  // namespace vdisam
