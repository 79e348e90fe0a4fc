/*
 * Checks how one table name is turned into the names of its data, index and DIA files.
 */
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

TEST(TableNames, NamesAreCutTo64Characters) {
  const std::string longName(70, 'A');
  EXPECT_EQ(isam::FileNamesOf(longName).data, std::string(64, 'A'));
  // The limit counts the extension: 61 + 4 is 65, so the T is lost.
  EXPECT_EQ(isam::FileNamesOf(std::string(61, 'B')).data, std::string(61, 'B') + ".DA");
}

}  // namespace
