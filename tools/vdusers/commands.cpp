#include "tools/vdusers/commands.h"

#include <algorithm>
#include <vector>

#include "common/listing.h"
#include "common/user_fields.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "tools/vdusers/account_changes.h"
#include "tools/vdusers/board.h"
#include "tools/vdusers/user_table.h"

namespace vdusers {
namespace {

void WriteOut(std::string_view text) { host::WriteStandardOutput(text); }

// One account as "field  value" lines, the names aligned.
void ShowAccount(const common::user::UserRecord& record) {
  const std::vector<common::Column> columns = common::user::AccountColumns();
  const common::Row row = common::user::AccountFields(record);
  std::size_t width = 0;
  for (const common::Column& column : columns) width = std::max(width, column.name.size());
  for (std::size_t i = 0; i < columns.size() && i < row.size(); ++i) {
    const std::string name(columns[i].name);
    WriteOut(name + std::string(width - name.size() + 2, ' ') + common::PlainText(row[i]) + "\n");
  }
}

// Until the command has written its change, a stop leaves the table as it was.
void SetStopLine(UserTable* table, bool changed) {
  host::SetStopRoutine([table, changed] {
    table->Close();
    return host::StoppedBy("vdusers") +
           (changed ? "; the change was made" : "; nothing was changed");
  });
}

bool Changes(Command command) {
  return command == Command::kAdd || command == Command::kSet || command == Command::kCredit ||
         command == Command::kRemove;
}

Outcome List(const Request& request, UserTable& table) {
  std::vector<common::user::UserRecord> accounts;
  if (Outcome read = table.ReadAll(&accounts); read.Failed()) return read;
  common::ListingWriter writer(request.format, common::user::AccountColumns(), &WriteOut);
  for (const common::user::UserRecord& account : accounts) {
    writer.Add(common::user::AccountFields(account));
  }
  writer.Finish();
  return Outcome::Done();
}

// What a change command is to do, checked before the board is looked at.
struct Edit {
  std::string name;  // in the board's code page
  AccountChanges changes;
  std::optional<double> credit;
  std::optional<double> balance;  // add --balance
};

Outcome CheckEdit(const Request& request, Edit* edit) {
  edit->name = NameInCodePage(request.name);
  if (edit->name.empty()) return Refused("vdusers: NAME is empty");
  switch (request.command) {
    case Command::kCredit: {
      double amount = 0;
      if (Outcome parsed = ParseAmount(request.amount, "AMOUNT", &amount); parsed.Failed()) {
        return parsed;
      }
      edit->credit = amount;
      return Outcome::Done();
    }
    case Command::kAdd:
      if (request.balance) {
        double balance = 0;
        if (Outcome parsed = ParseAmount(*request.balance, "--balance", &balance);
            parsed.Failed()) {
          return parsed;
        }
        edit->balance = balance;
      }
      return Outcome::Done();
    case Command::kSet:
      return AccountChanges::Parse(request.assignments, &edit->changes);
    default:
      return Outcome::Done();
  }
}

// The account after the change, or the refusal: an account that is missing (or, for add, that
// is there already).
Outcome MakeChange(const Request& request, const Edit& edit, const Board& board, bool found,
                   common::user::UserRecord* record) {
  if (request.command == Command::kAdd) {
    if (found) {
      return Refused("vdusers: " + request.name + " has an account already (" + record->UserName() +
                     ")");
    }
    *record = NewAccount(edit.name, board.config, edit.balance);
    return Outcome::Done();
  }
  if (!found) return Refused("vdusers: no account for " + request.name);
  if (edit.credit) Credit(*edit.credit, record);
  edit.changes.ApplyTo(record);
  return Outcome::Done();
}

// Searched and written under the write lock, so that a change another node makes meanwhile is
// never overwritten with values read before it. A dry run reads without the lock and writes
// nothing.
Outcome Change(const Request& request, const Edit& edit, const Board& board, UserTable& table) {
  common::user::UserRecord record;
  bool found = false;
  std::int32_t recordNumber = 0;
  const bool locking = table.IsOpen() && !request.dryRun;
  if (locking) {
    if (Outcome locked = table.Lock(); locked.Failed()) return locked;
  }
  // The lock is released on every way out; a failure met before it keeps its own message.
  const auto unlockAfter = [&](Outcome outcome) {
    if (!locking) return outcome;
    Outcome unlocked = table.Unlock();
    return !outcome.Failed() ? std::move(unlocked) : std::move(outcome);
  };
  if (table.IsOpen()) {
    if (Outcome searched = table.Find(edit.name, &found, &recordNumber, &record);
        searched.Failed()) {
      return unlockAfter(std::move(searched));
    }
  }
  if (Outcome made = MakeChange(request, edit, board, found, &record); made.Failed()) {
    return unlockAfter(std::move(made));
  }
  if (!request.dryRun) {
    Outcome written = request.command == Command::kAdd      ? table.Add(record)
                      : request.command == Command::kRemove ? table.Remove(edit.name, recordNumber)
                                                            : table.Write(recordNumber, record);
    if (written.Failed()) return unlockAfter(std::move(written));
    SetStopLine(&table, true);
    if (Outcome unlocked = unlockAfter(Outcome::Done()); unlocked.Failed()) return unlocked;
  }
  ShowAccount(record);
  if (request.command == Command::kRemove && !request.dryRun) {
    host::WriteStandardErrorLine("vdusers: the account of " + request.name + " is removed");
  }
  if (request.dryRun) {
    host::WriteStandardErrorLine(
        "vdusers: dry run: nothing was written" +
        std::string(table.IsOpen() ? "" : " (the user database would be created)"));
  }
  return Outcome::Done();
}

}  // namespace

Outcome RunCommand(const Request& request) {
  Edit edit;
  if (Changes(request.command) || request.command == Command::kShow) {
    if (Outcome checked = CheckEdit(request, &edit); checked.Failed()) return checked;
  }
  Board board;
  if (Outcome found = FindBoard(request.configName, &board); found.Failed()) return found;
  UserTable table(board);
  SetStopLine(&table, false);
  TableUse use = TableUse::kRead;
  if (Changes(request.command) && !request.dryRun) {
    use = request.command == Command::kAdd ? TableUse::kCreate : TableUse::kChange;
  }
  Outcome opened = table.Open(use);
  // A dry run of add on a board without the table shows the account it would start with.
  const bool addToNoTable =
      request.command == Command::kAdd && request.dryRun && WasRefused(opened);
  if (opened.Failed() && !addToNoTable) return opened;
  host::StopHereIfRequested();
  Outcome outcome;
  switch (request.command) {
    case Command::kList:
      outcome = List(request, table);
      break;
    case Command::kShow: {
      common::user::UserRecord record;
      bool found = false;
      std::int32_t recordNumber = 0;
      outcome = table.Find(edit.name, &found, &recordNumber, &record);
      if (!outcome.Failed() && !found) outcome = Refused("vdusers: no account for " + request.name);
      if (!outcome.Failed()) ShowAccount(record);
      break;
    }
    default:
      outcome = Change(request, edit, board, table);
  }
  table.Close();
  host::StopHereIfRequested();
  host::SetStopRoutine(nullptr);
  return outcome;
}

}  // namespace vdusers
