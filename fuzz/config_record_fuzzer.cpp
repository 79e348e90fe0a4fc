// Any bytes as VD.CFG. The record is the first 330 bytes whichever program reads it; every field
// reads within its bounds and writes back to the same bytes where the format allows (a string
// whose length fits its field, a real whose exponent is not 0); a saved record loads again as
// it was; and its ASCII export imports back to the same settings, except that the import trims
// and upper-cases the texts and the export rounds the money amounts.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/config_file.h"
#include "common/config_record.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_directory.h"
#include "host/file.h"
#include "host/text.h"
#include "setup/ascii_config.h"
#include "setup/config_file.h"

namespace {

using common::ConfigField;
using common::ConfigFieldType;
using common::ConfigRecord;

std::span<const std::uint8_t> FieldBytes(const ConfigRecord& record, const ConfigField& field) {
  return std::span<const std::uint8_t>(record.RawBytes()).subspan(field.offset, field.width);
}

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Each field read and written into a fresh record gives its bytes back where they are
// significant.
void CheckFieldsWriteBack(const ConfigRecord& record) {
  ConfigRecord copy;
  for (const ConfigField& field : common::kConfigFields) {
    const std::span<const std::uint8_t> stored = FieldBytes(record, field);
    switch (field.type) {
      case ConfigFieldType::kWord:
        copy.SetWord(field, record.Word(field));
        FUZZ_CHECK(SameBytes(FieldBytes(copy, field), stored));
        break;
      case ConfigFieldType::kString: {
        const std::string text = record.String(field);
        FUZZ_CHECK(text.size() <= field.Capacity());
        FUZZ_CHECK(text.size() == std::min<std::size_t>(stored[0], field.Capacity()));
        FUZZ_CHECK(
            std::equal(text.begin(), text.end(), stored.begin() + 1,
                       [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; }));
        copy.SetString(field, text);
        const std::span<const std::uint8_t> written = FieldBytes(copy, field);
        FUZZ_CHECK(SameBytes(written.first(1 + text.size()), stored.first(1 + text.size())) ||
                   stored[0] > field.Capacity());
        FUZZ_CHECK(std::all_of(written.begin() + 1 + static_cast<std::ptrdiff_t>(text.size()),
                               written.end(), [](std::uint8_t b) { return b == 0; }));
        break;
      }
      case ConfigFieldType::kReal: {
        const double value = record.Real(field);
        FUZZ_CHECK(std::isfinite(value));
        copy.SetReal(field, value);
        if (stored[0] != 0) {
          FUZZ_CHECK(SameBytes(FieldBytes(copy, field), stored));
        } else {
          FUZZ_CHECK(value == 0.0);
          FUZZ_CHECK(std::all_of(FieldBytes(copy, field).begin(), FieldBytes(copy, field).end(),
                                 [](std::uint8_t b) { return b == 0; }));
        }
        break;
      }
    }
  }
}

std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return text;
}

int DecimalsOf(const ConfigField& field) {
  return field.offset == common::kCostPerKilobyte.offset ? 4 : 2;
}

// A text holding a line end or a Ctrl-Z cannot stay one line of a text file.
bool FitsOneLine(const ConfigRecord& record) {
  for (const ConfigField& field : common::kConfigFields) {
    if (field.type != ConfigFieldType::kString) continue;
    const std::string text = record.String(field);
    if (text.find_first_of(std::string_view("\r\n\x1a", 3)) != std::string::npos) return false;
  }
  return true;
}

void CheckExportImportsBack(const ConfigRecord& record) {
  if (!FitsOneLine(record)) return;
  const std::string name = fuzz_support::ScratchDirectory() + "/EXPORT.TXT";
  FUZZ_CHECK(setup::WriteAsciiConfig(name, record) == host::IoError::kOk);
  ConfigRecord imported;
  int lines = 0;
  FUZZ_CHECK(setup::ReadAsciiConfig(name, &imported, [&lines](std::uint8_t) { ++lines; }) ==
             host::IoError::kOk);
  FUZZ_CHECK(lines == static_cast<int>(common::kConfigFields.size()));
  for (const ConfigField& field : common::kConfigFields) {
    switch (field.type) {
      case ConfigFieldType::kWord:
        FUZZ_CHECK(imported.Word(field) == record.Word(field));
        break;
      case ConfigFieldType::kString:
        FUZZ_CHECK(imported.String(field) == host::UpperCase(TrimControls(record.String(field))));
        break;
      case ConfigFieldType::kReal: {
        const double value = record.Real(field);
        const double back = imported.Real(field);
        // Rounded to the exported decimals, then to the 40 bits of the format.
        const double allowed = 0.5 * std::pow(10.0, -DecimalsOf(field)) * (1 + 1e-9) +
                               std::fabs(value) * std::ldexp(1.0, -38);
        FUZZ_CHECK(std::fabs(back - value) <= allowed);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ConfigRecord record = ConfigRecord::FromBytes(std::span<const std::uint8_t>(data, size));
  const std::size_t used = std::min(size, common::kConfigRecordSize);
  FUZZ_CHECK(std::equal(data, data + used, record.RawBytes().begin()));
  FUZZ_CHECK(std::all_of(record.RawBytes().begin() + static_cast<std::ptrdiff_t>(used),
                         record.RawBytes().end(), [](std::uint8_t b) { return b == 0; }));
  CheckFieldsWriteBack(record);

  // VDSETUP's load: a short file is "not a configuration file" and keeps what it holds.
  const std::string name = fuzz_support::WriteScratchFile("VD.CFG", bytes);
  ConfigRecord loaded;
  const setup::LoadOutcome outcome = setup::ReadConfigFile(name, &loaded);
  FUZZ_CHECK(outcome == (size >= common::kConfigRecordSize
                             ? setup::LoadOutcome::kRead
                             : setup::LoadOutcome::kNotConfiguration));
  FUZZ_CHECK(loaded.RawBytes() == record.RawBytes());
  // VDPOST's and VDLOAD's load; a short file ends their run as an I/O failure.
  if (size >= common::kConfigRecordSize) {
    const fuzz_support::InScratchDirectory here;
    host::File file;
    FUZZ_CHECK(!common::LoadConfig(&loaded, &file).Failed());
    FUZZ_CHECK(loaded.RawBytes() == record.RawBytes());
    FUZZ_CHECK(file.Close() == host::DosError::kOk);
  }
  // VDSETUP's save, loaded again.
  const std::string saved = fuzz_support::ScratchDirectory() + "/SAVED.CFG";
  FUZZ_CHECK(setup::WriteConfigFile(saved, record) == host::IoError::kOk);
  FUZZ_CHECK(setup::ReadConfigFile(saved, &loaded) == setup::LoadOutcome::kRead);
  FUZZ_CHECK(loaded.RawBytes() == record.RawBytes());

  CheckExportImportsBack(record);
  return 0;
}
