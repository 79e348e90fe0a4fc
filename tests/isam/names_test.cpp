#include <gtest/gtest.h>

#include "isam/table_names.h"

namespace {

TEST(TableNames, OneNameServesAllThreeFiles) {
  struct Case {
    const char* name;
    const char* data;
    const char* index;
    const char* dia;
  };
  // A semicolon gives the index a name of its own, the DIA file follows the data name, and a third
  // part is ignored. Only a dot after the last separator starts an extension.
  const Case cases[] = {
      {"C:\\WC30\\BASE", "C:\\WC30\\BASE.DAT", "C:\\WC30\\BASE.IX", "C:\\WC30\\BASE.DIA"},
      {"DATA.X1;INDEX", "DATA.DAT", "INDEX.IX", "DATA.DIA"},
      {"A;B;C", "A.DAT", "B.IX", "A.DIA"},
      {" V D F I L E S ", "VDFILES.DAT", "VDFILES.IX", "VDFILES.DIA"},
      {"C:\\DIR.X\\FILE", "C:\\DIR.X\\FILE.DAT", "C:\\DIR.X\\FILE.IX", "C:\\DIR.X\\FILE.DIA"},
      {"NAME.", "NAME.DAT", "NAME.IX", "NAME.DIA"},
      {"/srv/bbs.d/VDFILES", "/srv/bbs.d/VDFILES.DAT", "/srv/bbs.d/VDFILES.IX",
       "/srv/bbs.d/VDFILES.DIA"},
  };
  for (const Case& c : cases) {
    const isam::TableFileNames names = isam::FileNamesOf(c.name);
    EXPECT_EQ(names.data, c.data) << c.name;
    EXPECT_EQ(names.index, c.index) << c.name;
    EXPECT_EQ(names.dia, c.dia) << c.name;
  }
}

// A DOS name whose files need more than 64 characters is refused, never cut (cut, a 63-character
// name would give one file for all three); a host path may be of any length.
TEST(TableNames, LongDosNamesAreRefusedAndHostPathsAreNotCut) {
  const std::string dos59 = "C:\\" + std::string(56, 'A');  // 59 + ".DAT" = 63
  const std::string dos60 = "C:\\" + std::string(57, 'A');  // 60 + ".DAT" = 64
  const std::string dos61 = "C:\\" + std::string(58, 'A');  // 61 + ".DAT" = 65
  const std::string dos63 = "C:\\" + std::string(60, 'A');
  const std::string host = "/srv/" + std::string(200, 'h') + "/VD/FILEDAT";
  EXPECT_TRUE(isam::TableNameFits(dos59));
  EXPECT_TRUE(isam::TableNameFits(dos60));
  EXPECT_FALSE(isam::TableNameFits(dos61));  // its .DIA and .DAT need 65
  EXPECT_FALSE(isam::TableNameFits(dos63));
  EXPECT_FALSE(isam::TableNameFits("SHORT;" + dos63));  // an index named apart counts too
  EXPECT_TRUE(isam::TableNameFits("SHORT;" + dos61));   // 61 + ".IX" fits
  EXPECT_TRUE(isam::TableNameFits(host));
  EXPECT_EQ(isam::FileNamesOf(dos63).data, dos63 + ".DAT");
  EXPECT_EQ(isam::FileNamesOf(host).index, host + ".IX");
  EXPECT_EQ(isam::TableNameTooLong(dos63),
            "the DOS name " + dos63 + " gives file names longer than 64 characters");
}

}  // namespace
