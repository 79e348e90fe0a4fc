/*
 * Checks the rules by which a setting given as text is found, accepted and stored without a
 * screen. FindSetting turns a key into an entry of the field table or null, and StoreSetting
 * either writes the converted value into the record and returns true or leaves the record as it
 * was. AsciiConfigValue reads a stored value back as text, and SettingRule puts the limits of a
 * field into words.
 */
#include "setup/setting_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "setup/ascii_config.h"

namespace setup {
namespace {

using common::ConfigRecord;

TEST(SettingRules, KeysAreFoundInAnyCase) {
  // Pointers are compared, so the result must be the table's own entry and not a copy.
  EXPECT_EQ(FindSetting("usecurity"), &common::kConfigFields[0]);
  EXPECT_EQ(FindSetting("UserTsCts"), &common::kConfigFields[11]);
  EXPECT_EQ(FindSetting("USECURITY "), nullptr);
  EXPECT_EQ(FindSetting(""), nullptr);
  // A prefix is no match, though VDUSERDB and VDFILEDB both begin with VD.
  EXPECT_EQ(FindSetting("VD"), nullptr);
}

// A value given for each kind of setting: refused (nullopt) or stored, shown as --get shows it.
TEST(SettingRules, ValuesAreTakenAsTheEntryScreensTakeThem) {
  struct Case {
    const char* key;
    std::string value;
    std::optional<std::string> shown;
  };
  const std::string fifty(50, 'a');
  // Blanks around a number are dropped, but a path loses only trailing ones. Amounts are not
  // rounded to fit: 0.125 is refused at two decimals, as 0.00005 is at four, while 1.5 is padded
  // to 1.50.
  const Case cases[] = {
      {"USECURITY", "0", "0"},
      {"USECURITY", "9999", "9999"},
      {"USYSOP", " 0042 ", "42"},
      {"USYSOP", "10000", std::nullopt},
      {"USYSOP", "99999999999999999999", std::nullopt},  // no overflow back into the range
      {"USYSOP", "-1", std::nullopt},
      {"USYSOP", "+5", std::nullopt},
      {"USYSOP", "", std::nullopt},
      {"USYSOP", "1 2", std::nullopt},
      {"USYSOP", "$10", std::nullopt},
      {"STARTBAL", "9.99", "9.99"},
      {"STARTBAL", "1.5", "1.50"},
      {"STARTBAL", ".5", "0.50"},
      {"STARTBAL", "3", "3.00"},
      {"STARTBAL", "3.", "3.00"},
      {"STARTBAL", "07.25", "7.25"},
      {"STARTBAL", "10", std::nullopt},
      {"STARTBAL", "12.5", std::nullopt},
      {"STARTBAL", "0.125", std::nullopt},
      {"STARTBAL", "-1", std::nullopt},
      {"STARTBAL", "1e0", std::nullopt},
      {"STARTBAL", ".", std::nullopt},
      {"STARTBAL", "", std::nullopt},
      {"AMTCREDIT", "0", "0.00"},
      {"COSTPERK", "9.9999", "9.9999"},
      {"COSTPERK", "0.0005", "0.0005"},
      {"COSTPERK", "0.00005", std::nullopt},
      {"BULLASCI", "c:\\wc30\\bull\\bull1.bbs", "C:\\WC30\\BULL\\BULL1.BBS"},
      {"BULLANSI", "/srv/bbs/\x84x.scr", "/SRV/BBS/\x8EX.SCR"},  // code page 437 upper case
      {"VDUSERDB", fifty, std::string(50, 'A')},
      {"VDUSERDB", fifty + "   ", std::string(50, 'A')},  // trailing blanks go, as on the screen
      {"VDFILEDB", fifty + "a", std::nullopt},
      {"BADKEYPATH", "  c:\\wc30", "  C:\\WC30"},
      {"LISTPATH", "", ""},
      {"LISTPATH", "C:\\TEMP\nUSYSOP 1", std::nullopt},
      {"LISTPATH", std::string("C:\\T\x7F"), std::nullopt},
      {"USERTSCTS", "y", "Y"},
      {"USERTSCTS", "N", "N"},
      {"USERTSCTS", "x", std::nullopt},
      {"USERTSCTS", "YES", std::nullopt},
      {"USERTSCTS", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=[" + c.value + "]");
    const common::ConfigField* field = FindSetting(c.key);
    ASSERT_NE(field, nullptr);
    // Every case starts from the defaults, so a refused value can be seen to have left all bytes
    // alone.
    ConfigRecord record = ConfigRecord::Defaults();
    const bool stored = StoreSetting(*field, c.value, &record);
    EXPECT_EQ(stored, c.shown.has_value());
    if (stored) {
      EXPECT_EQ(AsciiConfigValue(record, *field), *c.shown);
    } else {
      EXPECT_EQ(record.RawBytes(), ConfigRecord::Defaults().RawBytes());
    }
  }
}

TEST(SettingRules, AmountsAreStoredAsTheScreenAndTheImportStoreThem) {
  ConfigRecord record;
  ASSERT_TRUE(StoreSetting(common::kCostPerKilobyte, "0.005", &record));
  ASSERT_TRUE(StoreSetting(common::kStartingBalance, "0.25", &record));
  const ConfigRecord defaults = ConfigRecord::Defaults();
  // The stored bytes are compared, because a value such as 0.005 has no exact binary form and two
  // ways of computing it could differ in the last bit.
  EXPECT_EQ(record.RealBytes(common::kCostPerKilobyte),
            defaults.RealBytes(common::kCostPerKilobyte));
  EXPECT_EQ(record.RealBytes(common::kStartingBalance),
            defaults.RealBytes(common::kStartingBalance));

  ConfigRecord imported;
  // The same number goes through the import's line parser, so both routes must round it alike.
  ApplyAsciiConfigLine("COSTPERK       1.2345", &imported);
  ASSERT_TRUE(StoreSetting(common::kCostPerKilobyte, "1.2345", &record));
  EXPECT_EQ(record.RealBytes(common::kCostPerKilobyte),
            imported.RealBytes(common::kCostPerKilobyte));
}

TEST(SettingRules, RulesComeFromTheEntryFields) {
  // The same words follow "takes" in the refusals of --set, so a new wording here has to be made
  // in the vdsetup tests too.
  EXPECT_EQ(SettingRule(common::kUserSecurity), "a whole number from 0 to 9999");
  EXPECT_EQ(SettingRule(common::kAmountCredit),
            "an amount from 0.00 to 9.99 with at most 2 decimals");
  EXPECT_EQ(SettingRule(common::kCostPerKilobyte),
            "an amount from 0.0000 to 9.9999 with at most 4 decimals");
  EXPECT_EQ(SettingRule(common::kListPath),
            "a path of at most 50 characters, without control characters");
  EXPECT_EQ(SettingRule(common::kUseRtsCts), "Y or N");
}

}  // namespace
}  // namespace setup
