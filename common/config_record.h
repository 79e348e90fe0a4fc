// The configuration record: the 330 bytes of VD.CFG that VDSETUP writes and VDPOST and VDLOAD
// read. The layout is described once below as named offsets and widths; every read and write of
// a field goes through ConfigRecord, which never touches a byte outside the field it names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/real48.h"

namespace common {

inline constexpr std::size_t kConfigRecordSize = 330;

enum class ConfigFieldType { kWord, kString, kReal };

// One field of the record. For a string field width is capacity + 1 (the length byte first).
struct ConfigField {
  std::string_view key;  // the field's name in VDSETUP's ASCII export and import
  std::size_t offset;
  std::size_t width;
  ConfigFieldType type;

  std::size_t Capacity() const { return type == ConfigFieldType::kString ? width - 1 : 0; }
};

inline constexpr ConfigField kUserSecurity{"USECURITY", 0, 2, ConfigFieldType::kWord};
inline constexpr ConfigField kSysopSecurity{"USYSOP", 2, 2, ConfigFieldType::kWord};
inline constexpr ConfigField kBulletinAscii{"BULLASCI", 4, 51, ConfigFieldType::kString};
inline constexpr ConfigField kBulletinAnsi{"BULLANSI", 55, 51, ConfigFieldType::kString};
inline constexpr ConfigField kStartingBalance{"STARTBAL", 106, 6, ConfigFieldType::kReal};
inline constexpr ConfigField kAmountCredit{"AMTCREDIT", 112, 6, ConfigFieldType::kReal};
inline constexpr ConfigField kCostPerKilobyte{"COSTPERK", 118, 6, ConfigFieldType::kReal};
inline constexpr ConfigField kUserDatabase{"VDUSERDB", 124, 51, ConfigFieldType::kString};
inline constexpr ConfigField kFileDatabase{"VDFILEDB", 175, 51, ConfigFieldType::kString};
inline constexpr ConfigField kBadKeyPath{"BADKEYPATH", 226, 51, ConfigFieldType::kString};
inline constexpr ConfigField kListPath{"LISTPATH", 277, 51, ConfigFieldType::kString};
inline constexpr ConfigField kUseRtsCts{"USERTSCTS", 328, 2, ConfigFieldType::kString};

// All twelve fields in file order; they cover the record without gaps.
inline constexpr std::array<ConfigField, 12> kConfigFields = {
    kUserSecurity,    kSysopSecurity, kBulletinAscii,   kBulletinAnsi,
    kStartingBalance, kAmountCredit,  kCostPerKilobyte, kUserDatabase,
    kFileDatabase,    kBadKeyPath,    kListPath,        kUseRtsCts};

class ConfigRecord {
 public:
  using Bytes = std::array<std::uint8_t, kConfigRecordSize>;

  // All 330 bytes zero: every string empty, every number 0.
  ConfigRecord() : bytes_{} {}
  // The record VDSETUP makes when there is no VD.CFG: zero-filled, then each field's default.
  static ConfigRecord Defaults();
  // The first 330 bytes of data; a shorter buffer leaves the rest zero.
  static ConfigRecord FromBytes(std::span<const std::uint8_t> data);

  const Bytes& RawBytes() const { return bytes_; }

  // Generic access by field. The type must match the field's; a string's length byte above the
  // field's capacity reads as the capacity. Writing a string cuts it to the capacity and zeroes
  // the bytes after it.
  std::uint16_t Word(const ConfigField& field) const;
  void SetWord(const ConfigField& field, std::uint16_t value);
  std::string String(const ConfigField& field) const;
  void SetString(const ConfigField& field, std::string_view value);
  double Real(const ConfigField& field) const;
  void SetReal(const ConfigField& field, double value);
  Real48Bytes RealBytes(const ConfigField& field) const;
  void SetRealBytes(const ConfigField& field, const Real48Bytes& value);

  // Named reads of the fields the programs use.
  std::uint16_t UserSecurity() const { return Word(kUserSecurity); }
  std::uint16_t SysopSecurity() const { return Word(kSysopSecurity); }
  std::string BulletinAscii() const { return String(kBulletinAscii); }
  std::string BulletinAnsi() const { return String(kBulletinAnsi); }
  double StartingBalance() const { return Real(kStartingBalance); }
  double AmountCredit() const { return Real(kAmountCredit); }
  double CostPerKilobyte() const { return Real(kCostPerKilobyte); }
  std::string UserDatabase() const { return String(kUserDatabase); }
  std::string FileDatabase() const { return String(kFileDatabase); }
  std::string BadKeyPath() const { return String(kBadKeyPath); }
  std::string ListPath() const { return String(kListPath); }
  std::string UseRtsCts() const { return String(kUseRtsCts); }

 private:
  Bytes bytes_;
};

}  // namespace common
