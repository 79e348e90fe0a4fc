/*
 * Builds the one-key definition of the user table and turns a user's name into the packed key that
 * finds the account.
 */
#include "common/vd_user_record.h"

#include "isam/keys.h"

namespace common::user {

TableDefinition UserTableDefinition() {
  TableDefinition definition;
  definition.recordLength = static_cast<std::int32_t>(kRecordLength);
  definition.keyCount = 1;
  definition.keys[0].keyLength = kKeyLength;
  definition.keys[0].allowDuplicates = kKeyDuplicatesAllowed ? 1 : 0;
  return definition;
}

std::string ReverseName(std::string_view name) {
  // The cut comes first, so a blank beyond the 25th character plays no part in the split.
  const std::string_view cut = name.substr(0, kUserNameCapacity);
  const auto lastBlank = cut.find_last_of(' ');
  if (lastBlank == std::string_view::npos) return std::string(cut);
  std::string reversed(cut.substr(lastBlank + 1));
  reversed += ' ';
  reversed += cut.substr(0, lastBlank);
  return reversed.substr(0, kUserNameCapacity);
}

isam::KeyString AccountKey(std::string_view lastNameFirst) {
  std::string text(lastNameFirst.substr(0, kUserNameCapacity));
  // Padding gives PackKey 25 characters however short the name is.
  text.resize(kUserNameCapacity, ' ');
  return isam::PackKey(text, kKeyLength);
}

}  // namespace common::user
