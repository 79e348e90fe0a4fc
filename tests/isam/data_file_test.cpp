/*
 * Drives table creation, opening, record storage and closing through the engine, and judges the
 * outcome both by status codes and by the raw bytes of the .DAT and .IX files. Each test calls
 * Start before it uses the engine; several then write or patch a file by hand to reach a state the
 * engine would not leave itself. The data header is read at fixed offsets: 0 is the head of the
 * free chain, 4 the free count, 8 the records in use, 12 the record length, 16 the number of keys
 * and 20 the dirty flag. Its counts reach the disk at the close, so tests close a table before
 * checking them there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/file.h"
#include "isam/table_check.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

using DataFileTest = EngineTest;

// The engine receives only the data() pointer and no size, so length must match the table's record
// length or the engine would read past the string.
std::string Record(std::size_t length, char fill) { return std::string(length, fill); }

TEST_F(DataFileTest, CreateValidatesRecordLengthAndKeys) {
  Start();
  isam::KeyDefinitions keys{};
  EXPECT_EQ(engine.CreateTable("T", 20, 0, keys).code(), isam::Code::kRecordTooShort);
  EXPECT_EQ(engine.CreateTable("T", 20, 11, keys).code(),
            isam::Code::kTooManyKeys);  // the last failing check is reported
  EXPECT_EQ(engine.CreateTable("T", 21, 11, keys).code(), isam::Code::kTooManyKeys);
  for (int badLength : {0, 31}) {
    keys[0] = {static_cast<std::uint8_t>(badLength), 0};
    EXPECT_EQ(engine.CreateTable("T", 40, 1, keys).code(), isam::Code::kBadKeyLength);
    // T.DAT is expected on disk although no create in this test has succeeded, so a refused create
    // may leave a data file behind.
    EXPECT_TRUE(host::FileExists("T.DAT"));
  }
}

TEST_F(DataFileTest, ATableWithoutKeysIsOneHeaderRecord) {
  Start();
  isam::KeyDefinitions keys{};
  ASSERT_OK(engine.CreateTable("T", 21, 0, keys));
  EXPECT_FALSE(host::FileExists("T.IX"));
  const std::string expected = LittleLong(-1) + LittleLong(0) + LittleLong(0) + LittleLong(21) +
                               LittleLong(0) + std::string(1, '\0');
  // Five 4-byte numbers and the flag byte make 21 bytes, which is why 21 is the shortest record
  // length: record 0 has to hold the whole header.
  EXPECT_EQ(Bytes("T.DAT"), expected);
}

TEST_F(DataFileTest, RecordsAreAddedReadAndRewritten) {
  Start();
  isam::TableHandle table = Make("T", 30, {});
  std::int32_t first = 0;
  std::int32_t second = 0;
  EXPECT_OK(engine.AddRecord(table, first, Record(30, 'a').data()));
  EXPECT_OK(engine.AddRecord(table, second, Record(30, 'b').data()));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_OK(engine.PutRecord(table, 1, Record(30, 'c').data(), false));
  std::string buffer(30, '\0');
  EXPECT_OK(engine.GetRecord(table, 1, buffer.data(), false));
  EXPECT_EQ(buffer, Record(30, 'c'));
  // Record 0 is the header; a record past the end is a short read.
  EXPECT_OK(engine.GetRecord(table, 0, buffer.data(), false));
  EXPECT_EQ(LongAt(buffer, 12), 30);
  EXPECT_EQ(engine.GetRecord(table, 3, buffer.data(), false).code(), isam::Code::kShortRead);
  // A negative number gets the same code as one past the end, while 0 is a valid read. Writes
  // differ: 0 and below are refused with a code of their own.
  EXPECT_EQ(engine.GetRecord(table, -1, buffer.data(), false).code(), isam::Code::kShortRead);
  EXPECT_EQ(engine.PutRecord(table, 0, Record(30, 'x').data(), false).code(),
            isam::Code::kRecordZero);
  EXPECT_EQ(engine.PutRecord(table, -5, Record(30, 'x').data(), false).code(),
            isam::Code::kRecordZero);
  EXPECT_OK(engine.GetRecord(table, 0, buffer.data(), false));
  EXPECT_EQ(LongAt(buffer, 12), 30);  // nothing was written over the header
}

TEST_F(DataFileTest, DirtyFlagIsSetDuringChangesAndClearedAtClose) {
  Start();
  isam::TableHandle table = Make("T", 30, {});
  // Making and opening the table leaves the flag at 0; it is the first change that sets it on
  // disk.
  EXPECT_EQ(Bytes("T.DAT")[20], 0);
  std::int32_t record = 0;
  EXPECT_OK(engine.AddRecord(table, record, Record(30, 'a').data()));
  // The flag is on disk at once while the count at offset 8 is still old, so a session that ends
  // without a close leaves a file that shows its header is stale.
  EXPECT_EQ(Bytes("T.DAT")[20], 1);
  // The header stays in memory until the close writes it.
  EXPECT_EQ(LongAt(Bytes("T.DAT"), 8), 0);
  EXPECT_OK(engine.CloseTable(table));
  EXPECT_EQ(Bytes("T.DAT")[20], 0);
  EXPECT_EQ(LongAt(Bytes("T.DAT"), 8), 1);
}

TEST_F(DataFileTest, ATableLeftDirtyCannotBeOpened) {
  Start();
  isam::TableHandle table = Make("T", 30, {});
  EXPECT_OK(engine.CloseTable(table));
  std::string bytes = Bytes("T.DAT");
  // Setting the flag by hand after a clean close imitates a session that changed the table and
  // never closed it.
  bytes[20] = 1;
  directory.Write("T.DAT", bytes);
  EXPECT_EQ(engine.OpenTable(table, "T", {}).code(), isam::Code::kTableDirtyOrIndexOpen);
  EXPECT_EQ(table, nullptr);
  // The dirty flag is what an open reports, even where the header's counts cannot be right
  // (a change that was interrupted).
  bytes.replace(8, 4, LittleLong(5));
  directory.Write("T.DAT", bytes);
  EXPECT_EQ(engine.OpenTable(table, "T", {}).code(), isam::Code::kTableDirtyOrIndexOpen);
}

// A data file with records 1..4 in use of which 3 and 1 are free (chain 3 -> 1 -> end), as
// another program that deletes records leaves it.
std::string TableWithFreeChain(std::int32_t head, std::int32_t link3, std::int32_t link1) {
  // The header claims 2 free records, 4 in use, a record length of 24, no keys and a clear dirty
  // flag.
  std::string header = LittleLong(head) + LittleLong(2) + LittleLong(4) + LittleLong(24) +
                       LittleLong(0) + std::string(1, '\0');
  // The 21 header bytes are padded to one full record, so that record n starts at n * 24.
  header.resize(24, '\0');
  std::string file = header;
  // A free record keeps the number of the next free one in its first 4 bytes, and -1 ends the
  // chain. Records 1 and 3 are built this way; 2 and 4 are in use and filled with their own digit.
  file += LittleLong(link1) + std::string(20, 'F');
  file += std::string(24, '2');
  file += LittleLong(link3) + std::string(20, 'F');
  file += std::string(24, '4');
  return file;
}

TEST_F(DataFileTest, AddRecordReusesTheFreeChain) {
  Start();
  directory.Write("T.DAT", TableWithFreeChain(3, 1, -1));
  isam::TableHandle table = nullptr;
  ASSERT_OK(engine.OpenTable(table, "T", {}));
  std::int32_t record = 0;
  // The head is taken first: record 3 is handed out and its link makes 1 the new head. The next
  // add takes 1, whose link of -1 empties the chain, so the third add extends the file with record
  // 5.
  EXPECT_OK(engine.AddRecord(table, record, Record(24, 'x').data()));
  EXPECT_EQ(record, 3);
  EXPECT_OK(engine.AddRecord(table, record, Record(24, 'y').data()));
  EXPECT_EQ(record, 1);
  EXPECT_OK(engine.AddRecord(table, record, Record(24, 'z').data()));
  EXPECT_EQ(record, 5);
  EXPECT_OK(engine.CloseTable(table));
  const std::string bytes = Bytes("T.DAT");
  EXPECT_EQ(LongAt(bytes, 0), -1);
  EXPECT_EQ(LongAt(bytes, 4), 0);
  EXPECT_EQ(LongAt(bytes, 8), 5);
  EXPECT_EQ(bytes.substr(3 * 24, 24), Record(24, 'x'));
  EXPECT_TRUE(isam::CheckTable("T").Sound());
}

TEST_F(DataFileTest, ABadFreeChainIsRefusedWithoutChange) {
  Start();
  struct Case {
    std::int32_t head;
    std::int32_t link3;
  };
  // A head outside 1..used, a link of 0, a link past the records in use.
  for (const Case& c : {Case{9, 1}, Case{-2, 1}, Case{3, 0}, Case{3, 5}}) {
    const std::string original = TableWithFreeChain(c.head, c.link3, -1);
    directory.Write("T.DAT", original);
    isam::TableHandle table = nullptr;
    // The open accepts the bad chain; it is the first add that has to detect it.
    ASSERT_OK(engine.OpenTable(table, "T", {}));
    std::int32_t record = 0;
    EXPECT_EQ(engine.AddRecord(table, record, Record(24, 'x').data()).code(),
              isam::Code::kBadFreeChain)
        << c.head << " " << c.link3;
    EXPECT_OK(engine.CloseTable(table));
    std::string bytes = Bytes("T.DAT");
    // All records must be untouched. This matters most where the head 3 is valid and only its link
    // is bad: the link has to be checked before record 3 is overwritten. The header is compared by
    // field, head and records in use.
    EXPECT_EQ(bytes.substr(24), original.substr(24));
    EXPECT_EQ(LongAt(bytes, 0), c.head);
    EXPECT_EQ(LongAt(bytes, 8), 4);
  }
}

TEST_F(DataFileTest, AFreeChainInACycleIsNotFollowedPastItsCount) {
  Start();
  // 3 -> 1 -> 3 ...: the count of 2 stops the second round, which would hand out used records.
  directory.Write("T.DAT", TableWithFreeChain(3, 1, 3));
  isam::TableHandle table = nullptr;
  ASSERT_OK(engine.OpenTable(table, "T", {}));
  std::int32_t record = 0;
  EXPECT_OK(engine.AddRecord(table, record, Record(24, 'x').data()));
  EXPECT_EQ(record, 3);
  EXPECT_OK(engine.AddRecord(table, record, Record(24, 'y').data()));
  EXPECT_EQ(record, 1);
  // Both counted records are gone, but record 1 linked back to 3. The add must fail, neither
  // handing out 3 again nor extending the file.
  EXPECT_EQ(engine.AddRecord(table, record, Record(24, 'z').data()).code(),
            isam::Code::kBadFreeChain);
  EXPECT_OK(engine.CloseTable(table));
  // Record 3 still holds what the first add stored, so the cycle did not cost a used record its
  // contents.
  EXPECT_EQ(Bytes("T.DAT").substr(3 * 24, 24), Record(24, 'x'));
}

TEST_F(DataFileTest, SplitNamesOpenTheirFiles) {
  Start();
  isam::KeyDefinitions keys{};
  keys[0] = {4, 0};
  // The part before the semicolon names the data file and the part after it the index file. A
  // given extension is replaced, so DATA.X1 becomes DATA.DAT.
  ASSERT_OK(engine.CreateTable("DATA.X1;INDEX", 30, 1, keys));
  EXPECT_TRUE(host::FileExists("DATA.DAT"));
  EXPECT_TRUE(host::FileExists("INDEX.IX"));
  isam::TableHandle table = nullptr;
  // Blanks around either part are ignored, so this opens the same two files.
  EXPECT_OK(engine.OpenTable(table, " DATA ; INDEX ", {}));
  std::int32_t record = 0;
  EXPECT_OK(engine.AddRecord(table, record, Record(30, 'a').data()));
  EXPECT_OK(engine.AddKey(table, 1, record, "ABCD"));
  EXPECT_OK(engine.CloseTable(table));
  EXPECT_TRUE(isam::CheckTable("DATA;INDEX").Sound());
}

TEST_F(DataFileTest, ReadOnlyTablesRefuseChanges) {
  Start();
  isam::TableHandle table = Make("T", 30, {{4, 0}});
  EXPECT_OK(engine.CloseTable(table));
  // Both files are captured after the close, so the comparison at the end covers header, records
  // and index pages together.
  const std::string before = Bytes("T.DAT") + Bytes("T.IX");
  ASSERT_OK(engine.OpenTable(table, "T", {.readOnly = true}));
  std::int32_t record = 0;
  // A write refused on a read-only table is a DOS failure, reported as such a table's 10397.
  EXPECT_EQ(engine.AddRecord(table, record, Record(30, 'a').data()).code(),
            isam::Code::kNetworkedDosFailure);
  EXPECT_EQ(engine.AddKey(table, 1, 1, "ABCD").code(), isam::Code::kNetworkedDosFailure);
  EXPECT_EQ(engine.PutRecord(table, 1, Record(30, 'a').data(), false).code(),
            isam::Code::kNetworkedDosFailure);
  EXPECT_OK(engine.CloseTable(table));
  EXPECT_EQ(Bytes("T.DAT") + Bytes("T.IX"), before);
}

TEST_F(DataFileTest, TheRecordLengthComesFromTheDataHeader) {
  Start();
  isam::TableHandle table = Make("T", 30, {});
  EXPECT_OK(engine.CloseTable(table));
  std::string bytes = Bytes("T.DAT");
  // The table was created with 30; only the header now says 24, so the length reported after the
  // open can have come from nowhere else.
  bytes.replace(12, 4, LittleLong(24));
  directory.Write("T.DAT", bytes);
  ASSERT_OK(engine.OpenTable(table, "T", {}));
  EXPECT_EQ(engine.RecordLength(table), 24);
  EXPECT_OK(engine.CloseTable(table));
  // A closed table reports length 0 rather than its former length.
  EXPECT_EQ(engine.RecordLength(table), 0);
}

TEST_F(DataFileTest, MissingTablesAreNotFound) {
  Start();
  isam::TableHandle table = nullptr;
  EXPECT_EQ(engine.OpenTable(table, "NOSUCH", {}).code(), isam::Code::kFileNotFound);
  EXPECT_EQ(engine.ErrorClass(), isam::ErrorClass::kNotFound);
  // A data file whose index file is missing.
  Make("T", 30, {{4, 0}});
  // The handle from Make was not kept, so closing all tables is the way to release T.IX before it
  // is deleted.
  EXPECT_OK(engine.CloseAllTables());
  EXPECT_EQ(host::DeleteFile("T.IX"), host::DosError::kOk);
  // A missing index file is not reported as kFileNotFound, which is for a missing data file, but
  // with the code a dirty table gives.
  EXPECT_EQ(engine.OpenTable(table, "T", {}).code(), isam::Code::kTableDirtyOrIndexOpen);
}

// A DOS name too long for the board's programs is refused as DOS refuses a path it cannot take,
// and nothing is written; a host path of any length is a table like any other.
TEST_F(DataFileTest, LongDosNamesAreRefusedAndLongHostPathsServe) {
  Start();
  isam::KeyDefinitions keys{};
  keys[0] = {4, 0};
  const std::string dos63(63, 'N');
  // The same overlong name gives a path error on create but plain file not found on open.
  EXPECT_EQ(engine.CreateTable(dos63, 30, 1, keys).code(), isam::Code::kCreatePathNotFound);
  isam::TableHandle table = nullptr;
  EXPECT_EQ(engine.OpenTable(table, dos63, {}).code(), isam::Code::kFileNotFound);
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));

  const std::string deep = directory.File(std::string(120, 'd'));
  std::filesystem::create_directories(deep);
  // The last part is 63 characters, as long as the refused DOS name, and the directory adds 120
  // more. Success here shows that length alone is not the reason for the refusal.
  const std::string host = deep + "/" + std::string(63, 'T');
  ASSERT_OK(engine.CreateTable(host, 30, 1, keys));
  for (const char* extension : {".DAT", ".IX"}) {
    EXPECT_TRUE(host::FileExists(host + extension)) << extension;
  }
  ASSERT_OK(engine.OpenTable(table, host, {}));
  std::int32_t record = 0;
  EXPECT_OK(engine.AddRecord(table, record, Record(30, 'a').data()));
  EXPECT_OK(engine.AddKey(table, 1, record, "ABCD"));
  EXPECT_OK(engine.CloseTable(table));
  EXPECT_TRUE(isam::CheckTable(host).Sound());
}

}  // namespace
}  // namespace isam_testing
