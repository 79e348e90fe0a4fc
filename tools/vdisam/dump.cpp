/*
 * Checks a table or prints its contents as text lines on standard output, reading through the isam
 * functions and, for record bytes, straight from the data file. Both commands first refuse an
 * unusable table name with exit code 2. The check guesses from the headers whether the table is a
 * known one, to choose how strictly records are tested, then prints the problems and a repair
 * command. The dump takes one of two paths: the entries of one index, or the headers followed by
 * the live records, whose numbers are collected before the data file is opened. Between output
 * lines of a dump a requested stop can end the run.
 */
#include "tools/vdisam/dump.h"

#include <algorithm>

#include <string>
#include <vector>

#include "common/known_tables.h"
#include "common/repair_hint.h"
#include "host/file.h"
#include "host/runtime.h"
#include "isam/table_check.h"
#include "isam/table_names.h"
#include "tools/vdisam/hex.h"
#include "tools/vdisam/table_name.h"

namespace vdisam {

namespace {
constexpr std::size_t kProblemsShownAtMost = 20;
}  // namespace

// Returns the exit code: 0 for a sound table, 2 for a damaged one or an unusable name.
int RunCheck(std::string_view tableName, bool all) {
  if (!TableNameUsable(tableName)) return 2;
  // The suite's tables keep a record's first four bytes 0 while it is in use.
  isam::CheckOptions options;
  isam::HeaderSummary headers;
  std::string unread;
  // Headers that can't be read aren't reported here: the option keeps its default and CheckTable
  // still runs and gives the verdict.
  if (isam::ReadTableHeaders(tableName, &headers, &unread)) {
    std::vector<isam::KeyDefinition> keys;
    for (const isam::HeaderSummary::Index& index : headers.indexes) {
      keys.push_back({static_cast<std::uint8_t>(index.keyLength),
                      static_cast<std::uint8_t>(index.duplicates ? 1 : 0)});
    }
    // The record length and the key list together identify a known table. For any other table the
    // rule about the first four bytes isn't assumed, as its records may hold data there.
    options.recordsStartWithLink = common::RecogniseTable(headers.recordLength, keys).has_value();
  }
  const isam::TableCheck check = isam::CheckTable(tableName, options);
  if (check.Sound()) {
    host::WriteStandardOutputLine("ok");
    return 0;
  }
  // A badly damaged table gives a problem for nearly every page and record: the first ones tell
  // what happened, and the repair is the same whatever their number.
  const std::size_t shown =
      all ? check.problems.size() : std::min(check.problems.size(), kProblemsShownAtMost);
  for (std::size_t i = 0; i < shown; ++i) host::WriteStandardOutputLine(check.problems[i]);
  const std::string name = common::ShellWord(tableName);
  // With 27 problems and no --all, 20 are printed, then "... and 7 more"; with exactly 20 this
  // line is left out. The closing count gives the full number, 27, either way.
  if (shown < check.problems.size()) {
    host::WriteStandardOutputLine("... and " + std::to_string(check.problems.size() - shown) +
                                  " more (`vdisam check --all " + name + "` shows every one)");
  }
  host::WriteStandardOutputLine("repair the table with: vdisam rebuild " + name);
  host::WriteStandardOutputLine(std::to_string(check.problems.size()) + " problem(s)");
  return 2;
}

// An index above 0 lists that index's entries; any other value dumps headers and records.
common::Outcome RunDump(std::string_view tableName, int index) {
  const common::Outcome failed = common::Outcome::Done(2);
  if (!TableNameUsable(tableName)) return failed;
  std::string error;
  if (index > 0) {
    // The engine walks the index to its end: once a stop is taken, the entries left are passed
    // over unwritten and the stop ends the run after the walk.
    common::Outcome stop;
    bool ok = isam::ListIndexEntries(
        tableName, index,
        [&stop](const isam::KeyString& key, std::int32_t record) {
          // The callback can't break off the walk, so the stop is kept in a variable outside it
          // and tested again for each later entry.
          if (stop.Failed()) return;
          stop = common::StopIfRequested();
          if (stop.Failed()) return;
          // An empty key would leave nothing before the space, so it is written as "-", which
          // FromHex reads back as the empty string.
          host::WriteStandardOutputLine((key.empty() ? std::string("-") : ToHex(key.view())) + " " +
                                        std::to_string(record));
        },
        &error);
    // Tested before ok, because a stopped walk may still succeed and would otherwise pass for a
    // complete listing.
    if (stop.Failed()) return stop;
    if (!ok) {
      host::WriteStandardErrorLine("vdisam: " + error);
      return failed;
    }
    return common::Outcome::Done(0);
  }
  isam::HeaderSummary s;
  std::vector<std::int32_t> records;
  // Both reads must succeed before the first line is written, so a failure here leaves standard
  // output empty.
  if (!isam::ReadTableHeaders(tableName, &s, &error) ||
      !isam::ListLiveRecords(tableName, &records, &error)) {
    host::WriteStandardErrorLine("vdisam: " + error);
    return failed;
  }
  host::WriteStandardOutputLine(
      "data: record length " + std::to_string(s.recordLength) + ", keys " +
      std::to_string(s.keyCount) + ", in use " + std::to_string(s.recordsInUse) + ", free head " +
      std::to_string(s.freeHead) + ", free count " + std::to_string(s.freeCount) + ", dirty " +
      std::to_string(s.dirtyFlag));
  for (std::size_t i = 0; i < s.indexes.size(); ++i) {
    // Indexes are numbered from 1 in the output, matching the index argument: indexes[0] is
    // printed as "index 1".
    const auto& x = s.indexes[i];
    host::WriteStandardOutputLine(
        "index " + std::to_string(i + 1) + ": key length " + std::to_string(x.keyLength) +
        ", duplicates " + std::to_string(x.duplicates ? 1 : 0) + ", root " +
        std::to_string(x.root) + ", pages " + std::to_string(x.pagesInUse) + ", free head " +
        std::to_string(x.freeHead) + ", free count " + std::to_string(x.freeCount) + ", entries " +
        std::to_string(x.entries));
  }
  host::File data;
  if (host::File::Open(isam::FileNamesOf(tableName).data, host::Access::kReadOnly, &data) !=
      host::DosError::kOk) {
    host::WriteStandardErrorLine("vdisam: cannot open the data file");
    return failed;
  }
  // One buffer of a record's length serves all records.
  std::string bytes(static_cast<std::size_t>(s.recordLength), '\0');
  for (std::int32_t record : records) {
    if (common::Outcome stop = common::StopIfRequested(); stop.Failed()) return stop;
    std::size_t got = 0;
    // Record n starts at n times the record length: record 3 of 128 bytes is at 384. The cast
    // comes before the multiplication, so large tables don't overflow 32 bits.
    const std::uint64_t position = static_cast<std::uint64_t>(record) * s.recordLength;
    // A short read counts as a failure, since the buffer's tail would still hold bytes of the
    // previous record. Lines already printed stay.
    if (data.ReadAt(position, bytes.data(), bytes.size(), &got) != host::DosError::kOk ||
        got != bytes.size()) {
      host::WriteStandardErrorLine("vdisam: record " + std::to_string(record) +
                                   " lies past the end of the data file");
      return failed;
    }
    host::WriteStandardOutputLine("record " + std::to_string(record) + ": " + ToHex(bytes));
  }
  return common::Outcome::Done(0);
}

}  // namespace vdisam
