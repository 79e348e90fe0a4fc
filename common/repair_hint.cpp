/*
 * Turns an engine code that means damage into one line of advice holding a rebuild command.
 * Callers pass the table's description themselves or register it under a handle, in a list kept
 * for the whole run, and later ask by handle alone. Both ways end in RepairLine, which resolves
 * the name to a host path and quotes it for the shell.
 */
#include "common/repair_hint.h"

#include <utility>
#include <vector>

#include "host/directory.h"
#include "host/dos_path.h"
#include "isam/table_names.h"

namespace common {
namespace {

struct Remembered {
  isam::TableHandle handle;
  TableForRepair table;
};

std::vector<Remembered>& RememberedTables() {
  static std::vector<Remembered> tables;
  return tables;
}

// The table's name as a host path: the data file resolved (whose directories exist), less its
// extension, and absolute, so that the command works from any directory.
std::string HostTableName(std::string_view tableName) {
  const std::string data = isam::FileNamesOf(tableName).data;
  std::string path;
  if (host::ResolveDosName(data, &path) != host::DosError::kOk) return std::string(tableName);
  const auto dot = path.rfind('.');
  // A dot counts as the extension's only when no slash follows it, so a path like /srv/wc3.0/DATA
  // would keep its directory whole.
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) path.resize(dot);
  if (!path.empty() && path.front() != '/') path = host::CurrentDirectory() + "/" + path;
  return path;
}

}  // namespace

bool MeansDamagedTable(isam::Code code) {
  switch (code) {
    case isam::Code::kTableDirtyOrIndexOpen:
    case isam::Code::kHeaderTooManyKeys:
    case isam::Code::kShortRead:
    case isam::Code::kPageSizeKeyLength:
    case isam::Code::kPageSizeNoKeyLength:
    case isam::Code::kBadFreeChain:
    case isam::Code::kCorruptIndexPage:
    case isam::Code::kCorruptHeader:
    case isam::Code::kReplayFailed:
      return true;
    default:
      return false;
  }
}

std::string RepairHint(const TableForRepair& table, isam::Code code) {
  if (!MeansDamagedTable(code)) return {};
  return RepairLine(table, std::to_string(isam::CodeNumber(code)));
}

std::string RepairLine(const TableForRepair& table, std::string_view why) {
  return table.program + ": " + table.what + " " + table.name + " is damaged (" + std::string(why) +
         "); repair it with: vdisam rebuild " + ShellWord(HostTableName(table.name));
}

// A handle has at most one entry, since remembering it again replaces its table. Entries are never
// removed, so a handle value reused for another table must be remembered anew.
void RememberTableForRepair(isam::TableHandle handle, TableForRepair table) {
  for (Remembered& remembered : RememberedTables()) {
    if (remembered.handle == handle) {
      remembered.table = std::move(table);
      return;
    }
  }
  RememberedTables().push_back({handle, std::move(table)});
}

std::string RepairHintFor(isam::TableHandle handle, isam::Code code) {
  for (const Remembered& remembered : RememberedTables()) {
    if (remembered.handle == handle) return RepairHint(remembered.table, code);
  }
  return {};
}

std::string ShellWord(std::string_view text) {
  // Empty text takes the quoted way too and becomes '', which a shell still passes as an argument.
  if (!text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                              "0123456789_./:-") == std::string_view::npos) {
    return std::string(text);
  }
  std::string word = "'";
  // An inner quote closes the quoted part, adds an escaped quote and opens a new part: it's
  // becomes 'it'\''s'.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

}  // namespace common
