// Any text as one KEY=VALUE of `vdsetup --set`, taken as the headless run takes it: the key looked
// up in any case, the value converted by the rule of the setting's entry field. What must hold:
//   - a value refused leaves the record as it was;
//   - a value taken changes the setting's own bytes and nothing else, a text with nothing after
//     it within its field;
//   - the value as vdsetup shows it afterwards, set again, gives the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/config_record.h"
#include "fuzz/support/fuzz_check.h"
#include "setup/ascii_config.h"
#include "setup/setting_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view setting(reinterpret_cast<const char*>(data), size);
  const std::size_t equals = setting.find('=');
  if (equals == std::string_view::npos) return 0;
  const common::ConfigField* field = setup::FindSetting(setting.substr(0, equals));
  if (field == nullptr) return 0;
  const std::string_view value = setting.substr(equals + 1);

  const common::ConfigRecord before = common::ConfigRecord::Defaults();
  common::ConfigRecord record = before;
  if (!setup::StoreSetting(*field, value, &record)) {
    FUZZ_CHECK(record.RawBytes() == before.RawBytes());
    return 0;
  }
  const auto& bytes = record.RawBytes();
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (at >= field->offset && at < field->offset + field->width) continue;
    FUZZ_CHECK(bytes[at] == before.RawBytes()[at]);
  }
  if (field->type == common::ConfigFieldType::kString) {
    const std::size_t length = bytes[field->offset];
    FUZZ_CHECK(length <= field->Capacity());
    for (std::size_t at = field->offset + 1 + length; at < field->offset + field->width; ++at) {
      FUZZ_CHECK(bytes[at] == 0);
    }
  }

  const std::string shown = setup::AsciiConfigValue(record, *field);
  common::ConfigRecord again = before;
  FUZZ_CHECK_SAYING(setup::StoreSetting(*field, shown, &again),
                    std::string(field->key) + " refuses the value it shows: \"" + shown + "\"");
  FUZZ_CHECK_SAYING(again.RawBytes() == record.RawBytes(),
                    std::string(field->key) + "=" + std::string(value) + " shows as \"" + shown +
                        "\", which sets another value");
  return 0;
}
