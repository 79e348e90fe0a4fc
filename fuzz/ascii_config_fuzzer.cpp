// Any text as an ASCII configuration file for VDSETUP's import. Every setting it yields lies
// inside its field of the record: strings within their capacity with nothing after them, in
// upper case and trimmed; money amounts valid 6-byte reals; one "Reading Line" count per line.
// Exported and imported again, the settings stay as they are (texts cut to their field may
// lose a blank at the end, money amounts are rounded to the exported decimals).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/config_record.h"
#include "common/real48.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_directory.h"
#include "host/text.h"
#include "setup/ascii_config.h"

namespace {

using common::ConfigField;
using common::ConfigFieldType;
using common::ConfigRecord;

// The lines a text file holds as the import reads it: a Ctrl-Z ends the file, CR LF, CR and LF
// end lines, and an empty file is one empty line.
int LinesIn(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      ++lines;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  const bool unfinished = !text.empty() && text.back() != '\n' && text.back() != '\r';
  return std::max(1, lines + (unfinished ? 1 : 0));
}

void CheckInsideFields(const ConfigRecord& record) {
  for (const ConfigField& field : common::kConfigFields) {
    const auto* bytes = record.RawBytes().data() + field.offset;
    if (field.type == ConfigFieldType::kString) {
      FUZZ_CHECK(bytes[0] <= field.Capacity());
      FUZZ_CHECK(std::all_of(bytes + 1 + bytes[0], bytes + field.width,
                             [](std::uint8_t b) { return b == 0; }));
      const std::string text = record.String(field);
      FUZZ_CHECK(host::UpperCase(text) == text);
      FUZZ_CHECK(text.empty() || static_cast<unsigned char>(text.front()) > 0x20);
    } else if (field.type == ConfigFieldType::kReal) {
      const double value = record.Real(field);
      FUZZ_CHECK(std::isfinite(value));
      FUZZ_CHECK(bytes[0] != 0 ||
                 std::all_of(bytes, bytes + field.width, [](std::uint8_t b) { return b == 0; }));
      FUZZ_CHECK(common::EncodeReal48(value) == record.RealBytes(field));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string name = fuzz_support::WriteScratchFile("IMPORT.TXT", text);
  ConfigRecord imported = ConfigRecord::Defaults();
  int lines = 0;
  std::uint8_t lastCount = 0;
  FUZZ_CHECK(setup::ReadAsciiConfig(name, &imported, [&](std::uint8_t count) {
               ++lines;
               lastCount = count;
             }) == host::IoError::kOk);
  FUZZ_CHECK(lines == LinesIn(text));
  FUZZ_CHECK(lastCount == static_cast<std::uint8_t>(lines));
  CheckInsideFields(imported);

  const std::string exported = fuzz_support::ScratchDirectory() + "/EXPORT.TXT";
  FUZZ_CHECK(setup::WriteAsciiConfig(exported, imported) == host::IoError::kOk);
  ConfigRecord again;
  FUZZ_CHECK(setup::ReadAsciiConfig(exported, &again, nullptr) == host::IoError::kOk);
  CheckInsideFields(again);
  for (const ConfigField& field : common::kConfigFields) {
    switch (field.type) {
      case ConfigFieldType::kWord:
        FUZZ_CHECK(again.Word(field) == imported.Word(field));
        break;
      case ConfigFieldType::kString: {
        std::string trimmed = imported.String(field);
        while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= 0x20)
          trimmed.pop_back();
        FUZZ_CHECK(again.String(field) == trimmed);
        break;
      }
      case ConfigFieldType::kReal: {
        const double decimals = field.offset == common::kCostPerKilobyte.offset ? 4 : 2;
        const double value = imported.Real(field);
        FUZZ_CHECK(std::fabs(again.Real(field) - value) <=
                   0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) +
                       std::fabs(value) * std::ldexp(1.0, -38));
        break;
      }
    }
  }
  return 0;
}
