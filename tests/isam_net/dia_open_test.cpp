// Opening a table's DIA file: when it is needed, creating it, telling its state. A test of the
// engine's insides, through the internal header of the DIA steps of opening.
#include <gtest/gtest.h>

#include "isam/error_codes.h"
#include "isam/file/dia_layout.h"
#include "isam/net/dia_open.h"
#include "tests/isam_net/fake_table.h"
#include "tests/support/temp_dir.h"

namespace isam::dia {
namespace {

TEST(DiaOpenTest, PlanFollowsNetLockingAndSaveMode) {
  NetworkLayer none;
  NetworkLayer dos = isam::testing::Station(1);
  struct Case {
    const NetworkLayer* net;
    bool noLocking, saveMode, netFlag;
    OpenPlan plan;
  };
  const Case cases[] = {
      {&dos, false, false, true, {true, true, true}},
      {&dos, true, false, true, {true, false, false}},
      {&none, false, false, true, {false, false, true}},
      {&none, false, true, false, {false, false, true}},
      {&dos, false, false, false, {false, false, false}},
  };
  for (const auto& c : cases) {
    const OpenPlan plan = PlanOpen(*c.net, c.noLocking, c.saveMode, c.netFlag);
    EXPECT_EQ(plan.shared, c.plan.shared);
    EXPECT_EQ(plan.gateUse, c.plan.gateUse);
    EXPECT_EQ(plan.wanted, c.plan.wanted);
  }
}

TEST(DiaOpenTest, MissingFileIsCreatedOnlyWhenWanted) {
  testing_support::TempDir dir;
  const std::string name = dir.File("T.DIA");
  host::File file;
  bool created = false;
  // An unwanted missing file is no error: the call returns kOk, so a caller has to ask IsOpen()
  // before using the file.
  EXPECT_EQ(OpenFile(name, OpenPlan{false, false, false}, false, &file, &created), Code::kOk);
  EXPECT_FALSE(file.IsOpen());  // missing and not wanted: not there
  // The read-only refusal has to come before any creation. The check after it proves that, and the
  // last call relies on it, because it needs the file to be still missing.
  EXPECT_EQ(OpenFile(name, OpenPlan{true, true, true}, true, &file, &created),
            Code::kReadOnlyNeedsDia);
  EXPECT_FALSE(host::FileExists(name));
  ASSERT_EQ(OpenFile(name, OpenPlan{true, true, true}, false, &file, &created), Code::kOk);
  EXPECT_TRUE(created && file.IsOpen());
  // A new file is exactly one zero byte, which the next test expects to be told as kFresh.
  EXPECT_EQ(dir.Read("T.DIA"), std::string(1, '\0'));
}

TEST(DiaOpenTest, StatesAndReadOnlyRefusals) {
  testing_support::TempDir dir;
  NetworkLayer dos = isam::testing::Station(1);
  const OpenPlan wanted{true, true, true};
  struct Case {
    std::string bytes;
    State state;
  };
  const Case cases[] = {
      {std::string(1, '\0'), State::kFresh},
      {std::string(), State::kFresh},  // no log in it either
      {std::string(1, '\0') + "\xD0\x07" + std::string(251, '\0'), State::kClean},
      {std::string(1, '\0') + "\xD0\x07" + std::string(250, '\0'), State::kLog},
      {std::string(1, '\0') + "\xE8\x03" + std::string(251, '\0'), State::kLog},
      // A rebuild's mark goes to the replay, which refuses it.
      {std::string(1, '\0') + "\xFF\xFF" + std::string(251, '\0'), State::kLog},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("T.DIA", c.bytes);
    host::File file;
    ASSERT_EQ(host::File::Open(path, host::Access::kReadOnly, &file), host::DosError::kOk);
    State state;
    ASSERT_EQ(TellState(file, false, 2, dos, wanted, false, &state), Code::kOk);
    EXPECT_EQ(state, c.state) << c.bytes.size();
    const Code readOnly = TellState(file, false, 2, dos, wanted, true, &state);
    EXPECT_EQ(readOnly, c.state == State::kClean ? Code::kOk : Code::kReadOnlyNeedsDia);
  }
}

// The one classifier behind the open, the rebuild and the check: the size and the marker word.
TEST(DiaOpenTest, ClassifierTellsContentAndWholeSlots) {
  testing_support::TempDir dir;
  const std::string gate(1, '\0');
  struct Case {
    std::string bytes;
    DiaContent content;
    std::uint64_t slots;
  };
  // Two keys: slots of one byte.
  const Case cases[] = {
      {std::string(), DiaContent::kFresh, 0},
      {gate, DiaContent::kFresh, 0},
      {gate + "\xD0", DiaContent::kChangeLog, 0},  // the marker cut short
      {gate + "\xD0\x07", DiaContent::kStationArea, 0},
      {gate + "\xD0\x07" + std::string(251, '\0'), DiaContent::kStationArea, 251},
      {gate + "\xD0\x07" + std::string(3, '\0'), DiaContent::kStationArea, 3},
      {gate + "\xE8\x03" + std::string(40, '\0'), DiaContent::kChangeLog, 0},
      {gate + "\x05\x00" + std::string(40, '\0'), DiaContent::kChangeLog, 0},
      {gate + "\xFF\xFF" + std::string(251, '\0'), DiaContent::kRebuildMark, 0},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("T.DIA", c.bytes);
    host::File file;
    ASSERT_EQ(host::File::Open(path, host::Access::kReadOnly, &file), host::DosError::kOk);
    const DiaState state = ClassifyDia(file, c.bytes.size(), 2);
    EXPECT_EQ(state.content, c.content) << c.bytes.size();
    EXPECT_EQ(state.slots, c.slots) << c.bytes.size();
  }
  // Ten keys take slots of two bytes: an odd count of bytes is no whole number of slots.
  const std::string path = dir.Write("T.DIA", gate + "\xD0\x07" + std::string(5, '\0'));
  host::File file;
  ASSERT_EQ(host::File::Open(path, host::Access::kReadOnly, &file), host::DosError::kOk);
  EXPECT_EQ(ClassifyDia(file, 8, 10).slots, 0u);
  EXPECT_EQ(ClassifyDia(file, 8, 6).slots, 5u);
}

TEST(DiaOpenTest, SettleReplaysALogAndAnnouncesTheFreshArea) {
  testing_support::TempDir dir;
  isam::testing::FakeTable table(dir.path(), "T", {4, 2}, isam::testing::Station(3), true);
  // The constructor has already put the zero byte at position 0, so the file is now 5 bytes long
  // and its single log entry is incomplete. Settle must still succeed.
  table.WriteBytes(table.dia, 1, {0xE8, 0x03, 1, 0});  // header image of index 1, cut short
  const OpenPlan plan{true, true, true};
  ASSERT_EQ(Settle(table, plan, true, State::kLog), Code::kOk);
  EXPECT_EQ(table.allDropped, 1);
  const auto file = dir.Read("T.DIA");
  // This has to be an ASSERT, since the two lines after it index into the bytes.
  ASSERT_EQ(file.size(), ValidSize(2, 250));
  // Station 3 did the settling and dropped its own pages, so its byte stays 0, while the next
  // station's byte is 0xFF. The casts matter where char is signed: 0xFF would otherwise compare as
  // -1.
  EXPECT_EQ(static_cast<unsigned char>(file[3 + 3]), 0);
  EXPECT_EQ(static_cast<unsigned char>(file[3 + 4]), 0xFF);
}

}  // namespace
}  // namespace isam::dia
