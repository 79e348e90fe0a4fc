// The door's user account record (51 bytes) in the VD user database, as far as a re-credit
// reads and changes it, and the name order of the user key (last name first).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_fields.h"
#include "common/table_definition.h"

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

  std::string UserName() const { return ReadString(bytes_, kUserNameOffset, kUserNameCapacity); }
  void SetUserName(std::string_view text) {
    WriteString(bytes_, kUserNameOffset, kUserNameCapacity, text);
  }
  std::uint16_t FileCount() const { return ReadU16(bytes_, kFileCountOffset); }
  void SetFileCount(std::uint16_t value) { WriteU16(bytes_, kFileCountOffset, value); }
  std::int32_t ByteCount() const { return ReadI32(bytes_, kByteCountOffset); }
  void SetByteCount(std::int32_t value) { WriteI32(bytes_, kByteCountOffset, value); }
  Bytes Balance() { return Bytes(bytes_).subspan(kBalanceOffset, kRealSize); }
  ConstBytes Balance() const { return ConstBytes(bytes_).subspan(kBalanceOffset, kRealSize); }
  Bytes AmountCharged() { return Bytes(bytes_).subspan(kAmountChargedOffset, kRealSize); }
  ConstBytes AmountCharged() const {
    return ConstBytes(bytes_).subspan(kAmountChargedOffset, kRealSize);
  }

  Bytes bytes() { return bytes_; }
  ConstBytes bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kRecordLength> bytes_;
};

// Cuts the name to 25 characters and moves the part after its last blank to the front:
// "JOHN Q SMITH" becomes "SMITH JOHN Q". A name without a blank stays as it is.
std::string ReverseName(std::string_view name);

// The account's key text: the reversed name padded with blanks to 25 characters (packed into
// the 19-byte key by the caller).
std::string UserKeyText(std::string_view name);

}  // namespace common::user
