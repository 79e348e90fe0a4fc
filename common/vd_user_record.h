// The door's user account record (51 bytes) in the VD user database, as far as a re-credit
// reads and changes it, and the account key: the user's name in last-name-first order, the order
// in which the door stores it in the record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/table_definition.h"
#include "host/byte_fields.h"
#include "isam/key_string.h"

namespace common::user {

inline constexpr std::size_t kRecordLength = 51;
inline constexpr std::uint8_t kKeyLength = 19;
inline constexpr bool kKeyDuplicatesAllowed = false;
inline constexpr int kNameIndex = 1;
// The arguments of CreateTable for the table: 51-byte records and the one user key.
TableDefinition UserTableDefinition();

inline constexpr std::size_t kRecordLinkOffset = 0;
inline constexpr std::size_t kUserNameOffset = 4;
inline constexpr std::size_t kUserNameCapacity = 25;
inline constexpr std::size_t kFileCountOffset = 30;
inline constexpr std::size_t kByteCountOffset = 32;
inline constexpr std::size_t kBalanceOffset = 36;
inline constexpr std::size_t kAmountChargedOffset = 42;
inline constexpr std::size_t kRealSize = 6;

class UserRecord {
 public:
  UserRecord() { bytes_.fill(0); }

  std::string UserName() const {
    return host::GetString(bytes_, kUserNameOffset, kUserNameCapacity);
  }
  void SetUserName(std::string_view text) {
    host::PutString(bytes_, kUserNameOffset, kUserNameCapacity, text);
  }
  std::uint16_t FileCount() const { return host::GetWord(bytes_, kFileCountOffset); }
  void SetFileCount(std::uint16_t value) { host::PutWord(bytes_, kFileCountOffset, value); }
  std::int32_t ByteCount() const { return host::GetLong(bytes_, kByteCountOffset); }
  void SetByteCount(std::int32_t value) { host::PutLong(bytes_, kByteCountOffset, value); }
  host::ByteSpan Balance() { return host::ByteSpan(bytes_).subspan(kBalanceOffset, kRealSize); }
  host::ConstByteSpan Balance() const {
    return host::ConstByteSpan(bytes_).subspan(kBalanceOffset, kRealSize);
  }
  host::ByteSpan AmountCharged() {
    return host::ByteSpan(bytes_).subspan(kAmountChargedOffset, kRealSize);
  }
  host::ConstByteSpan AmountCharged() const {
    return host::ConstByteSpan(bytes_).subspan(kAmountChargedOffset, kRealSize);
  }

  host::ByteSpan bytes() { return bytes_; }
  host::ConstByteSpan bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kRecordLength> bytes_;
};

// Cuts the name to 25 characters and moves the part after its last blank to the front:
// "JOHN Q SMITH" becomes "SMITH JOHN Q". A name without a blank stays as it is.
std::string ReverseName(std::string_view name);

// The account key of a name given last name first, as the door keys an account by the name it
// stores: the name cut to 25 characters, padded with blanks and packed into 19 bytes. VDPOST
// finds a user of DOWNLOAD.DAT (first name first) under AccountKey(ReverseName(name)).
isam::KeyString AccountKey(std::string_view lastNameFirst);

}  // namespace common::user
