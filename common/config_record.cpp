/*
 * Keeps the configuration as one 330-byte block and reads or writes fields straight in it, with no
 * decoded copy beside it. A record starts zeroed and is filled by Defaults, FromBytes or the
 * setters; the accessors then take the field's offset, and for strings its capacity, from the
 * ConfigField passed in. Words and strings go through the host byte helpers, reals through the
 * Real48 conversion or as raw bytes.
 */
#include "common/config_record.h"

#include <algorithm>
#include <cassert>

#include "host/byte_fields.h"

namespace common {

ConfigRecord ConfigRecord::Defaults() {
  ConfigRecord record;
  record.SetWord(kUserSecurity, 10);
  record.SetWord(kSysopSecurity, 1000);
  record.SetString(kBulletinAscii, "C:\\WC30\\BULL\\BULL1.BBS");
  record.SetString(kBulletinAnsi, "C:\\WC30\\BULL\\BULL1.SCR");
  // The three reals are given as stored bytes, so the record gets exactly these and no conversion
  // from double takes part.
  record.SetRealBytes(kStartingBalance, {0x7F, 0x00, 0x00, 0x00, 0x00, 0x00});
  record.SetRealBytes(kAmountCredit, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  record.SetRealBytes(kCostPerKilobyte, {0x79, 0x71, 0x3D, 0x0A, 0xD7, 0x23});
  record.SetString(kUserDatabase, "C:\\WC30\\VD\\USERDAT");
  record.SetString(kFileDatabase, "C:\\WC30\\VD\\FILEDAT");
  record.SetString(kBadKeyPath, "C:\\WC30");
  record.SetString(kListPath, "C:\\TEMP");
  record.SetString(kUseRtsCts, "Y");
  return record;
}

ConfigRecord ConfigRecord::FromBytes(std::span<const std::uint8_t> data) {
  ConfigRecord record;
  // Data of 400 bytes gives its first 330; data of 100 leaves the last 230 as the constructor
  // zeroed them.
  const std::size_t count = std::min(data.size(), kConfigRecordSize);
  std::copy_n(data.begin(), count, record.bytes_.begin());
  return record;
}

std::uint16_t ConfigRecord::Word(const ConfigField& field) const {
  // The caller must pass a field of the matching type: the assert is gone in a build with NDEBUG.
  assert(field.type == ConfigFieldType::kWord);
  return host::GetWord(bytes_, field.offset);
}

void ConfigRecord::SetWord(const ConfigField& field, std::uint16_t value) {
  assert(field.type == ConfigFieldType::kWord);
  host::PutWord(bytes_, field.offset, value);
}

std::string ConfigRecord::String(const ConfigField& field) const {
  assert(field.type == ConfigFieldType::kString);
  // A length byte beyond the capacity (never written by VDSETUP) is held to the field.
  return host::GetString(bytes_, field.offset, field.Capacity());
}

void ConfigRecord::SetString(const ConfigField& field, std::string_view value) {
  assert(field.type == ConfigFieldType::kString);
  // A width of 51 leaves 50 characters; kUseRtsCts, two bytes wide, holds one.
  host::PutString(bytes_, field.offset, field.Capacity(), value);
}

double ConfigRecord::Real(const ConfigField& field) const {
  assert(field.type == ConfigFieldType::kReal);
  return DecodeReal48(bytes_.data() + field.offset);
}

void ConfigRecord::SetReal(const ConfigField& field, double value) {
  assert(field.type == ConfigFieldType::kReal);
  EncodeReal48(value, bytes_.data() + field.offset);
}

Real48Bytes ConfigRecord::RealBytes(const ConfigField& field) const {
  assert(field.type == ConfigFieldType::kReal);
  Real48Bytes value{};
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(field.offset), kReal48Size,
              value.begin());
  return value;
}

void ConfigRecord::SetRealBytes(const ConfigField& field, const Real48Bytes& value) {
  assert(field.type == ConfigFieldType::kReal);
  std::copy(value.begin(), value.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

}  // namespace common
