// What the change commands make of an account, checked before the table is touched: FIELD=VALUE
// by the listing's field names, a credit to the balance, a new account. A field that is not
// changed keeps its stored bytes; the money fields take decimals, the counts whole numbers that
// fit them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/vd_user_record.h"
#include "tools/vdusers/command_line.h"
#include "tools/vdusers/outcome.h"

namespace vdusers {

// The changes of `set`, checked: refused (kRefused) for an unknown field, the user name, or a
// value that is not of the field's kind or does not fit it.
class AccountChanges {
 public:
  static Outcome Parse(const std::vector<Assignment>& assignments, AccountChanges* changes);
  // In the order given: a field set twice keeps the last value.
  void ApplyTo(common::user::UserRecord* record) const;

 private:
  struct Change {
    std::string field;
    long long count = 0;  // fileCount, byteCount
    double money = 0;     // balance, amountCharged
  };
  std::vector<Change> changes_;
};

// AMOUNT of `credit` (negative takes away), refused when it is not a decimal.
Outcome ParseAmount(const std::string& text, std::string_view what, double* amount);
// The balance goes up by the amount; nothing else changes.
void Credit(double amount, common::user::UserRecord* record);

// The name typed on the command line in the board's code page: UTF-8 converted as VDLOAD reads
// a list, any other bytes taken as they are; trailing blanks and control characters dropped as
// VDPOST drops them from DOWNLOAD.DAT's user name.
std::string NameInCodePage(const std::string& typed);

// A new account: the user name field holds the reversed name, upper-cased, as the account's key
// packs it; counts 0, amount charged 0, the balance given (else VD.CFG's starting balance,
// byte for byte), the three bytes after it 0.
common::user::UserRecord NewAccount(const std::string& firstNameFirst,
                                    const common::ConfigRecord& config,
                                    std::optional<double> balance);

}  // namespace vdusers
