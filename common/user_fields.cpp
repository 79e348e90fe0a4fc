/*
 * Turns a user record into a listing row and supplies the matching columns; both lists must keep
 * the same order, since a value in the row does not carry its column's name.
 */
#include "common/user_fields.h"

#include <string>

#include "common/money.h"
#include "host/code_page.h"

namespace common::user {

std::vector<Column> AccountColumns() {
  return {{kUserNameField, FieldKind::kText},
          {kFileCountField, FieldKind::kNumber},
          {kByteCountField, FieldKind::kNumber},
          {kBalanceField, FieldKind::kNumber},
          {kAmountChargedField, FieldKind::kNumber}};
}

Row AccountFields(const UserRecord& record) {
  // The name is stored in code page 437 and leaves here as UTF-8.
  return {Field::Of(host::Cp437ToUtf8(record.UserName())),
          Field::Of(std::to_string(record.FileCount())),
          Field::Of(std::to_string(record.ByteCount())),
          Field::Of(MoneyText(record.Balance().data())),
          Field::Of(MoneyText(record.AmountCharged().data()))};
}

}  // namespace common::user
