// The settings of VD.CFG by their export keys, and the rule a value given for one outside the
// entry screens must keep: the one its entry field enforces (the range of a level, the picture of
// an amount or a path, upper case for paths), and for RTS/CTS only Y or N.
#pragma once

#include <string>
#include <string_view>

#include "common/config_record.h"

namespace setup {

// The field whose export key is the name, in any case; nullptr for none of the twelve.
const common::ConfigField* FindSetting(std::string_view key);

// The export keys of the twelve settings in file order, separated by ", ".
std::string SettingKeys();

// What a value for the setting must be, said to the user: "a whole number from 0 to 9999".
std::string SettingRule(const common::ConfigField& field);

// Converts the text as the field's entry screen would and stores it in the record. False, with
// the record untouched, when the text breaks the setting's rule.
[[nodiscard]] bool StoreSetting(const common::ConfigField& field, std::string_view text,
                                common::ConfigRecord* record);

}  // namespace setup
