// Change log entries as stored in the DIA file, and replaying them into the table's files. A test
// of the engine's insides, through the change log's and the DIA file's internal headers.
#include <gtest/gtest.h>

#include "host/byte_fields.h"
#include "host/fault.h"
#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/log/change_log.h"
#include "tests/isam_net/fake_table.h"
#include "tests/support/temp_dir.h"

namespace isam::change_log {
namespace {

using Bytes = std::vector<std::uint8_t>;
using isam::testing::FakeTable;

// Builds change log entries, checks their bytes, and replays them from the DIA file of a fake
// table into its data and index files. Append puts entries behind the DIA file's first byte;
// Replay reads them in order, writes the old pages, headers and links back, and cuts the log away
// if it succeeds. A replay that fails leaves the log in place, so tests that replay several bad
// logs truncate the DIA file between them. The destructor clears injected faults, which would
// otherwise reach the next test in the process.
class ChangeLogTest : public ::testing::Test {
 protected:
  // Two indexes of key lengths 4 and 2 (page sizes 812 and 688), no network.
  ChangeLogTest() : table(dir.path(), "T", {4, 2}, NetworkLayer{}, false) {}
  ~ChangeLogTest() override { host::fault::Reset(); }
  void AppendAll(const std::vector<Bytes>& entries) {
    for (const auto& e : entries) ASSERT_EQ(Append(table.dia, e), Code::kOk);
  }
  testing_support::TempDir dir;
  FakeTable table;
};

// A page as stored: the item count as a word, the leftmost link as a long, then count items of
// keyLength + 9 bytes. Three items with 4-byte keys take 6 + 3 * 13 = 45 bytes.
Bytes StoredPage(std::uint16_t count, std::int32_t leftmost, int keyLength, std::uint8_t fill) {
  Bytes page(6 + count * (keyLength + 9), fill);
  host::PutWord(page, 0, count);
  host::PutLong(page, 2, leftmost);
  return page;
}

TEST_F(ChangeLogTest, HeaderImageLayout) {
  Bytes header(26);
  // Every byte differs, so a shifted copy would show.
  for (int i = 0; i < 26; ++i) header[i] = static_cast<std::uint8_t>(i + 1);
  const Bytes data = EncodeHeaderImage(0, header, -2);
  // 2 bytes for the word 1000, 2 for the index number (0 means the data file), 26 for the header
  // and 4 for the link.
  ASSERT_EQ(data.size(), 34u);
  EXPECT_EQ(host::GetWord(data, 0), 1000);
  EXPECT_EQ(host::GetWord(data, 2), 0);
  EXPECT_EQ(data[4], 1);
  EXPECT_EQ(data[4 + 19], 20);
  EXPECT_EQ(data[4 + 20], 0);  // dirty flag logged as 0
  EXPECT_EQ(data[4 + 21], 0);  // beyond the 21 data header bytes
  EXPECT_EQ(host::GetLong(data, 30), -2);
  const Bytes index = EncodeHeaderImage(2, header, 17);
  EXPECT_EQ(host::GetWord(index, 2), 2);
  // An index header is logged with all its 26 bytes, unlike the data header above.
  EXPECT_EQ(index[4 + 25], 26);
  EXPECT_EQ(host::GetLong(index, 30), 17);
}

TEST_F(ChangeLogTest, PageImageLayout) {
  const Bytes page = StoredPage(3, 0x12345678, 4, 0xAB);
  const Bytes image = EncodePageImage(1, 9, page, 4);
  // 39 bytes of items and 14 around them: count, index number and the link's upper half (2 each)
  // in front, page number and whole link (4 each) behind.
  ASSERT_EQ(image.size(), 3u * 13 + 14);
  EXPECT_EQ(host::GetWord(image, 0), 3);
  EXPECT_EQ(host::GetWord(image, 2), 1);
  // The index number overwrites the lower half of the link, leaving 0x1234 of 0x12345678 here; the
  // whole value follows at the end.
  EXPECT_EQ(host::GetWord(image, 4), 0x1234);
  EXPECT_EQ(image[6], 0xAB);
  EXPECT_EQ(image[6 + 38], 0xAB);
  EXPECT_EQ(host::GetLong(image, 6 + 39), 9);
  EXPECT_EQ(host::GetLong(image, 6 + 43), 0x12345678);
}

TEST_F(ChangeLogTest, ReplayRestoresPagesHeadersAndLinks) {
  const std::uint32_t row = table.RowSize();
  ASSERT_EQ(row, 812u + 688u);
  // A row holds one page of each index, so page p of index 1 starts at p * 1500 and that of index
  // 2 at p * 1500 + 812. The filler 0xEE shows which bytes the replay leaves alone.
  table.WriteBytes(table.index, 0, Bytes(row * 4, 0xEE));
  table.WriteBytes(table.data, 0, Bytes(40 * 6, 0xEE));
  const Bytes page1 = StoredPage(2, 7, 4, 0x11);
  // 62 items of 11 bytes and the 6 in front fill index 2's page of 688 bytes exactly.
  const Bytes page2 = StoredPage(62, 0, 2, 0x22);
  Bytes indexHeader(26, 0x33);
  host::PutLong(indexHeader, 0, 3);  // free head: page 3
  Bytes dataHeader(26, 0);
  host::PutLong(dataHeader, 0, 5);  // free head: record 5
  host::PutLong(dataHeader, 8, 5);  // of 5 in use
  AppendAll({EncodePageImage(1, 2, page1, 4), EncodeHeaderImage(2, indexHeader, 8),
             EncodePageImage(2, 1, page2, 2), EncodeHeaderImage(0, dataHeader, -1)});
  ASSERT_EQ(Replay(table), Code::kOk);
  EXPECT_EQ(table.allDropped, 1);
  EXPECT_EQ(table.ReadBytes(table.index, 2 * row + 0, page1.size()), page1);
  // Just the used part of a page is written back; the byte after it keeps the filler.
  EXPECT_EQ(table.ReadBytes(table.index, 2 * row + page1.size(), 1), Bytes{0xEE});
  EXPECT_EQ(table.ReadBytes(table.index, 1 * row + 812, page2.size()), page2);
  // The logged link goes into the first four bytes of the page that the header names as free head:
  // page 3, at 3 * 1500 + 812 = 5312.
  EXPECT_EQ(host::GetLong(table.ReadBytes(table.index, 3 * row + 812, 4), 0), 8);
  // The same for the data file: record 5 starts at 5 * 40 = 200.
  EXPECT_EQ(host::GetLong(table.ReadBytes(table.data, 5 * 40, 4), 0), -1);
  EXPECT_EQ(table.restored, (std::vector<int>{2, 0}));
  EXPECT_EQ(table.SizeOf(table.dia), 1u);  // the log is cut away
}

TEST_F(ChangeLogTest, LogEndsAtMarkerOrAtEndOfFile) {
  const Bytes header(26, 0);
  // D0 07 is the little-endian word 2000, the end marker. The header image of index 2 behind it
  // must not be replayed.
  AppendAll(
      {EncodeHeaderImage(1, header, -2), Bytes{0xD0, 0x07}, EncodeHeaderImage(2, header, -2)});
  ASSERT_EQ(Replay(table), Code::kOk);
  EXPECT_EQ(table.restored, (std::vector<int>{1}));
  // An entry cut short by the end of the file ends the log.
  table.restored.clear();
  Bytes cut = EncodeHeaderImage(2, header, -2);
  // 20 of the entry's 34 bytes.
  cut.resize(20);
  AppendAll({EncodeHeaderImage(1, header, -2), cut});
  ASSERT_EQ(Replay(table), Code::kOk);
  EXPECT_EQ(table.restored, (std::vector<int>{1}));
}

TEST_F(ChangeLogTest, UnknownEntryWordsFailAndKeepTheLog) {
  // These words lie just outside the valid ones: 1 to 62 is a page image's item count, 1000 a
  // header image, 2000 the end.
  for (std::uint16_t word : {0, 63, 999, 1001, 1999}) {
    EXPECT_EQ(table.dia.Truncate(1), host::DosError::kOk);
    Bytes entry(34, 0);
    host::PutWord(entry, 0, word);
    AppendAll({entry});
    EXPECT_EQ(Replay(table), Code::kReplayFailed) << word;
    // The first byte and the whole 34-byte entry are still there.
    EXPECT_EQ(table.SizeOf(table.dia), 35u) << word;
  }
  // Neither can an index number outside the table, nor places beyond the files' ends.
  table.WriteBytes(table.index, 0, Bytes(table.RowSize() * 2, 0));
  table.WriteBytes(table.data, 0, Bytes(40 * 3, 0));
  Bytes farHeader(26, 0);
  host::PutLong(farHeader, 0, 1000000);
  const Bytes page = StoredPage(1, 0, 4, 0);
  // With two rows the index file holds pages 0 and 1, so page 2 is the first one past its end.
  // Page 0x7FFFFFFF times the row size does not fit in 32 bits.
  for (const Bytes& entry :
       {EncodeHeaderImage(3, farHeader, -2), EncodeHeaderImage(0, farHeader, 5),
        EncodeHeaderImage(1, farHeader, 5), EncodePageImage(1, 2, page, 4),
        EncodePageImage(1, 0x7FFFFFFF, page, 4)}) {
    EXPECT_EQ(table.dia.Truncate(1), host::DosError::kOk);
    AppendAll({entry});
    EXPECT_EQ(Replay(table), Code::kReplayFailed);
  }
  // A refused entry must not have grown either file.
  EXPECT_EQ(table.SizeOf(table.index), table.RowSize() * 2);
  EXPECT_EQ(table.SizeOf(table.data), 40u * 3);
}

TEST_F(ChangeLogTest, ReplayRefusedOnReadOnlyOrWhenTheDiaCannotBeWritten) {
  const Bytes header(26, 0);
  AppendAll({EncodeHeaderImage(1, header, -2)});
  table.readOnly = true;
  EXPECT_EQ(Replay(table), Code::kReplayOnReadOnly);
  table.readOnly = false;
  host::fault::FailWritesTo("T.DIA");
  EXPECT_EQ(Replay(table), Code::kReplayFailed);
  // No header was restored, so the DIA file's failure is noticed before the table changes.
  EXPECT_TRUE(table.restored.empty());
}

TEST_F(ChangeLogTest, ResetCutsToTheGateByteAndOperationLogRemembers) {
  AppendAll({Bytes(34, 0)});
  ASSERT_EQ(Reset(table), Code::kOk);
  EXPECT_EQ(table.SizeOf(table.dia), 1u);
  OperationLog log;
  log.Begin();
  EXPECT_FALSE(log.PageLogged(1, 4));
  log.MarkPageLogged(1, 4);
  EXPECT_TRUE(log.PageLogged(1, 4));
  // Marks belong to an index and page together: page 4 of index 1 says nothing about page 4 of
  // index 2. Begin forgets them all for the next operation.
  EXPECT_FALSE(log.PageLogged(2, 4));
  log.Begin();
  EXPECT_FALSE(log.PageLogged(1, 4));
}

}  // namespace
}  // namespace isam::change_log
