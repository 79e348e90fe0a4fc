// The six keys of the board's file database built from a record.
#include <gtest/gtest.h>

#include "common/wildcat_keys.h"
#include "isam/keys.h"

namespace common::wildcat {
namespace {

using common::wildcat::FileRecord;
using common::wildcat::kKeys;
using common::wildcat::kPasswordFlag;

// The two bytes of the area number differ, as do those of the date, so a key built in the wrong
// byte order cannot pass.
FileRecord Sample() {
  FileRecord record;
  record.SetFileName("README.TXT");
  record.SetAreaNumber(0x0102);
  record.SetDate1(0x0304);
  record.SetTime1(5);
  record.SetUploader("VANDREL");
  return record;
}

TEST(WildcatKeys, EachKeyIsBuiltFromItsFields) {
  FileRecord record = Sample();
  const isam::KeyString name = isam::PackKey("README.TXT", 9);
  EXPECT_EQ(FileKey(record, 1), name);
  EXPECT_EQ(FileKey(record, 2).str(), std::string("\x01\x02", 2) + name.str());
  // Area and date go in high byte first. The time takes four bytes with its top bit flipped, so 5
  // becomes 80 00 00 05; comparing bytes then puts negative times before positive ones.
  EXPECT_EQ(FileKey(record, 3).str(), std::string("\x01\x02\x03\x04\x80\x00\x00\x05", 8));
  EXPECT_EQ(FileKey(record, 4).str(), "0" + name.str());
  record.SetFlags(kPasswordFlag);
  EXPECT_EQ(FileKey(record, 4).str(), "1" + name.str());
  EXPECT_EQ(FileKey(record, 5), isam::PackKey("VANDREL", 19));
  // Keys are numbered from 1 but their table starts at 0, hence the key - 1.
  for (int key = 1; key <= 5; ++key) {
    EXPECT_EQ(FileKey(record, key).size(), kKeys[static_cast<std::size_t>(key - 1)].length) << key;
  }
}

TEST(WildcatKeys, EmptyUploaderAndKeywordGiveNoKey) {
  FileRecord record = Sample();
  record.SetUploader("");
  EXPECT_TRUE(FileKey(record, 5).empty());
  EXPECT_TRUE(KeywordKey("").empty());
  EXPECT_EQ(KeywordKey("zip"), isam::PackKey("ZIP", 8));
  EXPECT_EQ(KeywordKey("ABCDEFGHIJ").size(), 8);
}

TEST(WildcatKeys, NameKeyIgnoresCaseAndTrailingBlanks) {
  EXPECT_EQ(NameKey("readme.txt"), NameKey("README.TXT"));
  // The seven blanks bring the second name to twelve characters, the most a name key tells apart.
  EXPECT_EQ(NameKey("A.ZIP"), NameKey("A.ZIP       "));
  EXPECT_EQ(NameKey("ABCDEFGHIJKLM"), NameKey("ABCDEFGHIJKL"));  // a 13th character is lost
}

}  // namespace
}  // namespace common::wildcat
