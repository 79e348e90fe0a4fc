/*
 * Turns command-line text into checked values and writes them into a user record in memory; no
 * table is opened here. Parse checks the assignments and keeps them as a list, and ApplyTo later
 * writes that list without checking again, so its casts depend on the ranges Parse enforced. Money
 * is read as a double and stored as a Real48, by ApplyTo, Credit and NewAccount alike. Bad input
 * comes back as a refusal that quotes the offending text.
 */
#include "tools/vdusers/account_changes.h"

#include <charconv>
#include <limits>

#include "common/code_page.h"
#include "common/money.h"
#include "common/real48.h"
#include "common/text_trim.h"
#include "common/user_fields.h"
#include "host/text.h"
#include "host/utf8.h"

namespace vdusers {
namespace {

using common::user::kAmountChargedField;
using common::user::kBalanceField;
using common::user::kByteCountField;
using common::user::kFileCountField;
using common::user::kUserNameField;

// A money field added here also needs its own branch in ApplyTo, or its value would be accepted
// and then never written.
bool IsMoney(std::string_view field) {
  return field == kBalanceField || field == kAmountChargedField;
}

// A whole decimal number within [lowest, highest].
std::optional<long long> ParseCount(std::string_view text, long long lowest, long long highest) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const std::from_chars_result read = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so the end check is what turns away
  // "12x". It takes no leading blank or plus sign, and a number too big for long long shows up in
  // read.ec.
  if (text.empty() || read.ec != std::errc() || read.ptr != end) return std::nullopt;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::string FieldList() {
  return std::string(kFileCountField) + ", " + std::string(kByteCountField) + ", " +
         std::string(kBalanceField) + ", " + std::string(kAmountChargedField);
}

}  // namespace

Outcome AccountChanges::Parse(const std::vector<Assignment>& assignments, AccountChanges* changes) {
  // A refusal part way leaves the assignments before it in the list, so the result may be applied
  // only after success.
  changes->changes_.clear();
  for (const Assignment& assignment : assignments) {
    const std::string& field = assignment.field;
    Change change{field};
    if (field == kUserNameField) {
      return Refused(
          "vdusers: userName cannot be set: it makes the account's key (remove the account and "
          "add it under the new name)");
    }
    if (field == kFileCountField) {
      const auto count = ParseCount(assignment.value, 0, std::numeric_limits<std::uint16_t>::max());
      if (!count) {
        return Refused("vdusers: fileCount takes a whole number from 0 to 65535, not " +
                       assignment.value);
      }
      change.count = *count;
    } else if (field == kByteCountField) {
      const auto count = ParseCount(assignment.value, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
      if (!count) {
        return Refused(
            "vdusers: byteCount takes a whole number from -2147483648 to 2147483647, not " +
            assignment.value);
      }
      change.count = *count;
    } else if (IsMoney(field)) {
      if (Outcome parsed = ParseAmount(assignment.value, field, &change.money); parsed.Failed()) {
        return parsed;
      }
    } else {
      return Refused("vdusers: no field " + field + " (the fields: " + FieldList() + ")");
    }
    changes->changes_.push_back(change);
  }
  return Outcome::Done();
}

void AccountChanges::ApplyTo(common::user::UserRecord* record) const {
  for (const Change& change : changes_) {
    if (change.field == kFileCountField) {
      // Parse let through only 0 to 65535, so the cast loses nothing.
      record->SetFileCount(static_cast<std::uint16_t>(change.count));
    } else if (change.field == kByteCountField) {
      record->SetByteCount(static_cast<std::int32_t>(change.count));
    } else if (change.field == kBalanceField) {
      common::EncodeReal48(change.money, record->Balance().data());
    } else if (change.field == kAmountChargedField) {
      common::EncodeReal48(change.money, record->AmountCharged().data());
    }
  }
}

Outcome ParseAmount(const std::string& text, std::string_view what, double* amount) {
  const std::optional<double> value = common::ParseMoney(text);
  if (!value) {
    return Refused("vdusers: " + std::string(what) +
                   " takes a decimal amount such as 2.50 or -0.25, not " + text);
  }
  *amount = *value;
  return Outcome::Done();
}

void Credit(double amount, common::user::UserRecord* record) {
  // The sum is made in double and stored over the old balance: 10.00 with an amount of -2.50
  // leaves 7.50.
  const double balance = common::DecodeReal48(record->Balance().data());
  common::EncodeReal48(balance + amount, record->Balance().data());
}

std::string NameInCodePage(const std::string& typed) {
  // Plain ASCII is valid UTF-8 too and takes the conversion. So do code page 437 bytes that happen
  // to form valid UTF-8.
  const bool utf8 = host::IsValidUtf8(typed);
  return common::TrimTrailingControls(utf8 ? common::Utf8ToCodePage437(typed) : typed);
}

common::user::UserRecord NewAccount(const std::string& firstNameFirst,
                                    const common::ConfigRecord& config,
                                    std::optional<double> balance) {
  common::user::UserRecord record;
  record.SetUserName(host::UpperCase(common::user::ReverseName(firstNameFirst)));
  // This asks whether a balance was given, not whether it is nonzero: a given 0 is stored as 0 and
  // does not fall back to the starting balance.
  if (balance) {
    common::EncodeReal48(*balance, record.Balance().data());
  } else {
    const common::Real48Bytes starting = config.RealBytes(common::kStartingBalance);
    std::copy(starting.begin(), starting.end(), record.Balance().begin());
  }
  return record;
}

}  // namespace vdusers
