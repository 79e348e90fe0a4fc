/*
 * Checks the engine's life cycle around the table operations: starting with a number of page
 * buffers worked out from free memory, refusing work outside InitIsam and ExitIsam, and telling
 * live table handles from stale ones. InitIsam returns the number of buffers, or 0 on failure with
 * the reason in OpError, so the failing cases look at both. A started engine must be exited before
 * it can be started again, which is why the sizing tests pair the two calls. The last test needs
 * no engine and pins the error numbers and their classes.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "isam/error_codes.h"
#include "isam/pager/page_stack.h"
#include "isam/table_check.h"
#include "tests/isam/table_fixture.h"

namespace isam_testing {
namespace {

using FrameTest = EngineTest;

TEST_F(FrameTest, InitTwiceFailsAndKeepsTheFirst) {
  // Nine buffers make the first start recognisable: the count read at the end must still be 9
  // after the refused second call.
  Start(9);
  EXPECT_EQ(engine.InitIsam(0, 0, 0), 0);
  EXPECT_EQ(engine.OpError(), isam::Code::kAlreadyInitialised);
  EXPECT_TRUE(engine.Initialised());
  EXPECT_EQ(engine.Statistics().pageBuffers, 9);
}

TEST_F(FrameTest, FewerThanEightBuffersFailAndLeaveNothingAllocated) {
  const std::int64_t before = engine.FreeHeap();
  // The KeepFree value leaves room for seven buffers, one short of the minimum. The equal heap
  // figures before and after show that a refused start holds on to no memory.
  EXPECT_EQ(engine.InitIsam(0, isam::KeepFreeForPageCount(engine, 7), 0), 0);
  EXPECT_EQ(engine.OpError(), isam::Code::kTooFewPageBuffers);
  EXPECT_FALSE(engine.Initialised());
  EXPECT_EQ(engine.FreeHeap(), before);
}

TEST_F(FrameTest, PageStackSizeRule) {
  // About 30000 bytes for the page stack, as the board's programs leave it: 12 buffers of 2472
  // bytes fit.
  EXPECT_EQ(engine.InitIsam(0, static_cast<std::int32_t>(engine.LargestFreeBlock() - 30000), 0),
            12);
  // Without this exit the next InitIsam would return 0 with kAlreadyInitialised instead of a
  // buffer count.
  ASSERT_OK(engine.ExitIsam());
  // The 0x40000000 bit limits the stack to 8 buffers, whatever memory is free.
  EXPECT_EQ(engine.InitIsam(0, 0x40000000, 0), 8);
  EXPECT_OK(engine.ExitIsam());
  // KeepFree is honoured exactly: free memory must stay at least KeepFree + 2472 per buffer.
  const std::int32_t free = static_cast<std::int32_t>(engine.FreeHeap());
  // Ten buffers take 24720 bytes and leave exactly KeepFree, which is still allowed.
  EXPECT_EQ(engine.InitIsam(0, free - 10 * 2472, 0), 10);
  EXPECT_OK(engine.ExitIsam());
  // One byte less to keep free gives 24721 bytes to use. An eleventh buffer would need 27192, so
  // the count stays at 10.
  EXPECT_EQ(engine.InitIsam(0, free - 10 * 2472 - 1, 0), 10);
  EXPECT_OK(engine.ExitIsam());
  EXPECT_EQ(engine.InitIsam(0, free - 11 * 2472, 0), 11);
}

// The programs' page stack: as many buffers as its memory holds pages of the smallest size, the
// memory limit doing the rest; too little memory for eight of the largest pages is the DOS
// heap's rule again, down to its 10000 below eight buffers.
TEST_F(FrameTest, TheProgramsPageStackIsItsMemory) {
  // What one buffer costs at the smallest page size, overhead included. The expected counts below
  // divide the memory by this, not by the 2472 bytes of the largest page.
  const std::int64_t smallestPage = isam::page::PageSize(1) + isam::kPageNodeOverheadBytes;
  // The counts are the quotient rounded down, plus one. The last row is the edge of the minimum:
  // eight of the largest pages need 8 * 2472 = 19776 bytes, and 19775 is one short, so its 7
  // stands for a refused start.
  const struct {
    const char* setting;
    int buffers;
  } cases[] = {
      {nullptr, static_cast<int>(isam::kDefaultPageStackBytes / smallestPage + 1)},
      {"1000000", static_cast<int>(1000000 / smallestPage + 1)},
      {"30000", static_cast<int>(30000 / smallestPage + 1)},
      {"19775", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "default" : c.setting);
    // The environment belongs to the whole process, so each case sets or clears the variable
    // before its engine starts, and it is cleared once more after the loop so that no later test
    // inherits it.
    if (c.setting == nullptr) {
      ::unsetenv("VD_PAGE_STACK_BYTES");
    } else {
      ::setenv("VD_PAGE_STACK_BYTES", c.setting, 1);
    }
    // A fresh engine for each case, so that neither a refused nor a completed start can affect the
    // next one.
    isam::Engine program;
    const std::int32_t buffers = program.InitIsam(0, isam::PageStackKeepFree(program), 0);
    if (c.buffers < 8) {
      EXPECT_EQ(buffers, 0);
      EXPECT_EQ(program.OpError(), isam::Code::kTooFewPageBuffers);
    } else {
      EXPECT_EQ(buffers, c.buffers);
      EXPECT_OK(program.ExitIsam());
    }
  }
  ::unsetenv("VD_PAGE_STACK_BYTES");
}

TEST_F(FrameTest, OperationsBeforeInitAndAfterExitFail) {
  isam::TableHandle handle = nullptr;
  EXPECT_EQ(engine.OpenTable(handle, "T", {}).code(), isam::Code::kNotInitialised);
  EXPECT_EQ(engine.ExitIsam().code(), isam::Code::kNotInitialised);
  Start();
  EXPECT_OK(engine.ExitIsam());
  std::int32_t record = 0;
  // The handle is still null, yet the code is kNotInitialised and not kInvalidTable: the engine's
  // state is checked before the handle.
  EXPECT_EQ(engine.FindKey(handle, 1, record, "A").code(), isam::Code::kNotInitialised);
  Start();  // the engine may be started again
}

TEST_F(FrameTest, UnknownNetworkTypesAndMissingStationsDoNotStart) {
  // Each call here leaves memory for eight buffers, so a refusal cannot come from the buffer
  // count. Type 3 is refused as unknown; type 2 is refused while the station number is 0 and
  // starts with 7. The failed starts leave the engine uninitialised, or the last call would be
  // refused too.
  EXPECT_EQ(engine.InitIsam(3, isam::KeepFreeForPageCount(engine, 8), 0), 0);
  EXPECT_EQ(engine.OpError(), isam::Code::kNetworkStartFailed);
  engine.SetStationNumber(0);
  EXPECT_EQ(engine.InitIsam(2, isam::KeepFreeForPageCount(engine, 8), 0), 0);
  EXPECT_EQ(engine.OpError(), isam::Code::kNetworkStartFailed);
  engine.SetStationNumber(7);
  EXPECT_EQ(engine.InitIsam(2, isam::KeepFreeForPageCount(engine, 8), 0), 8);
  EXPECT_EQ(engine.StationNumber(), 7);
  EXPECT_EQ(engine.NetType(), 2);
}

TEST_F(FrameTest, HandlesThatNameNoOpenTableAreRefused) {
  Start();
  std::int32_t record = 0;
  EXPECT_EQ(engine.AddRecord(nullptr, record, nullptr).code(), isam::Code::kInvalidTable);
  isam::TableHandle handle = Make("T", 30, {});
  EXPECT_OK(engine.CloseTable(handle));
  // CloseTable clears the caller's handle, so the second close below is refused for a null handle.
  // Copies are not cleared, which the next part covers.
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(engine.CloseTable(handle).code(), isam::Code::kInvalidTable);
  // A copy kept past the close names nothing, even once another table has taken its place in
  // the open-table list: it never reaches that table.
  isam::TableHandle first = Make("A", 30, {});
  const isam::TableHandle stale = first;
  EXPECT_OK(engine.CloseTable(first));
  isam::TableHandle second = Make("B", 30, {});
  // RecordLength has no status to return, so a handle without an open table gives 0.
  EXPECT_EQ(engine.RecordLength(stale), 0);
  EXPECT_EQ(engine.GetRecord(stale, 0, nullptr, true).code(), isam::Code::kInvalidTable);
  EXPECT_EQ(engine.AddRecord(stale, record, nullptr).code(), isam::Code::kInvalidTable);
  // CloseTable changes the handle passed to it, so it cannot take the const copy.
  isam::TableHandle staleCopy = stale;
  EXPECT_EQ(engine.CloseTable(staleCopy).code(), isam::Code::kInvalidTable);
  // The length of 30 shows that the refused close did not close the table opened after it.
  EXPECT_EQ(engine.RecordLength(second), 30);
  // Another engine's handle is no handle there either.
  isam::Engine other;
  ASSERT_EQ(other.InitIsam(0, isam::KeepFreeForPageCount(other, 8), 0), 8);
  // The handle is valid in its own engine, where the table is still open and closes normally on
  // the next line. Only the engine asked is the wrong one.
  EXPECT_EQ(other.GetRecord(second, 0, nullptr, true).code(), isam::Code::kInvalidTable);
  EXPECT_OK(engine.CloseTable(second));
  EXPECT_EQ(isam::CheckTable("B").problems, std::vector<std::string>{});
}

// Every operation leaves OpOk and OpError as it returns them.
TEST_F(FrameTest, TheReturnedStatusIsTheEngineStatus) {
  Start();
  isam::TableHandle handle = Make("T", 30, {{4, 0}});
  std::int32_t record = 0;
  const isam::Status missing = engine.FindKey(handle, 1, record, "NONE");
  EXPECT_EQ(missing.code(), isam::Code::kKeyNotFound);
  EXPECT_EQ(missing.errorClass(), isam::ErrorClass::kNotFound);
  EXPECT_FALSE(engine.OpOk());
  EXPECT_EQ(engine.OpError(), missing.code());
  EXPECT_EQ(engine.ErrorClass(), isam::ErrorClass::kNotFound);
  // A success has to clear the error the failed search left behind. AddKey accepts record number 1
  // although no record was ever added to this table.
  EXPECT_OK(engine.AddKey(handle, 1, 1, "SOME"));
  EXPECT_TRUE(engine.OpOk());
  EXPECT_EQ(engine.OpError(), isam::Code::kOk);
  EXPECT_EQ(engine.ErrorClass(), isam::ErrorClass::kNone);
}

TEST_F(FrameTest, CloseAllTablesClosesEveryTable) {
  Start();
  isam::TableHandle a = Make("A", 30, {{4, 0}});
  isam::TableHandle b = Make("B", 30, {});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(engine.Statistics().openTables, 2);
  EXPECT_OK(engine.CloseAllTables());
  EXPECT_EQ(engine.Statistics().openTables, 0);
  // Closing all tables does not stop the engine: ExitIsam still finds it initialised and succeeds.
  EXPECT_OK(engine.ExitIsam());
}

// The board's programs know the engine's numbers: they are pinned here, once, with the class
// each belongs to. Numbers without a name of their own are classed by their range.
TEST(ErrorCodes, PublishedNumbersAndTheirClasses) {
  using isam::Code;
  using isam::ErrorClass;
  struct Case {
    Code code;
    int number;
    ErrorClass errorClass;
  };
  const ErrorClass kNone = ErrorClass::kNone, kNotFound = ErrorClass::kNotFound,
                   kRetry = ErrorClass::kRetryLater, kUndone = ErrorClass::kUndone,
                   kOther = ErrorClass::kOther;
  // The class does not follow from the number's hundred alone: 10305 is to be retried while 10310
  // is not, and 9900 is a not-found code while 9901 is not. A duplicate entry, 10230, also counts
  // as not found. The unnamed rows mark where ranges end: 10009 is still undone while 10010 is
  // other, and 10299 is still not found while 10300 is other.
  const Case cases[] = {
      {Code::kOk, 0, kNone},
      {Code::kCreatePathNotFound, 9900, kNotFound},
      {Code::kTooManyOpenFiles, 9901, kOther},
      {Code::kFileNotFound, 9903, kNotFound},
      {Code::kInvalidHandle, 9904, kOther},
      {Code::kInvalidAccess, 9908, kOther},
      {Code::kTooFewPageBuffers, 10000, kOther},
      {Code::kAddRecordUndone, 10001, kUndone},
      {Code::kDeleteRecordUndone, 10002, kUndone},
      {Code::kAddKeyUndone, 10003, kUndone},
      {Code::kDeleteKeyUndone, 10004, kUndone},
      {Code::kTableDirtyOrIndexOpen, 10010, kOther},
      {Code::kRecordTooShort, 10020, kOther},
      {Code::kNoDescriptorMemory, 10030, kOther},
      {Code::kTooManyKeys, 10050, kOther},
      {Code::kBadKeyLength, 10055, kOther},
      {Code::kHeaderTooManyKeys, 10060, kOther},
      {Code::kShortRead, 10070, kOther},
      {Code::kShortWrite, 10075, kOther},
      {Code::kNotInOpenList, 10080, kOther},
      {Code::kNoTableMemoryCreate, 10090, kOther},
      {Code::kNoTableMemoryOpen, 10100, kOther},
      {Code::kDriveNotReady, 10110, kRetry},
      {Code::kPageSizeKeyLength, 10120, kOther},
      {Code::kPageSizeNoKeyLength, 10121, kOther},
      {Code::kKeyTooLong, 10125, kOther},
      {Code::kRecordZero, 10130, kOther},
      {Code::kDosFailure, 10140, kOther},
      {Code::kCannotFlush, 10150, kOther},
      {Code::kCloseFailed, 10160, kOther},
      {Code::kBadKeyNumber, 10164, kOther},
      {Code::kBadFreeChain, 10170, kOther},
      {Code::kCorruptIndexPage, 10171, kOther},
      {Code::kCorruptHeader, 10172, kOther},
      {Code::kNoVarBuffer, 10173, kOther},
      {Code::kBadContinuationChain, 10174, kOther},
      {Code::kRecordNotLoggable, 10175, kOther},
      {Code::kReplayFailed, 10180, kOther},
      {Code::kKeyNotFound, 10200, kNotFound},
      {Code::kNoKeyAtOrAfter, 10210, kNotFound},
      {Code::kEntryNotFound, 10220, kNotFound},
      {Code::kDuplicateEntry, 10230, kNotFound},
      {Code::kRecordNotInUse, 10250, kNotFound},
      {Code::kRetryLater10305, 10305, kRetry},
      {Code::kNetworkStartFailed, 10310, kOther},
      {Code::kNetworkStopFailed, 10315, kOther},
      {Code::kCloseUnlockFailed, 10322, kOther},
      {Code::kLockFailed, 10330, kRetry},
      {Code::kRetryLater10332, 10332, kRetry},
      {Code::kRetryLater10335, 10335, kRetry},
      {Code::kReleaseFailed, 10340, kOther},
      {Code::kReleaseReadFailed, 10341, kOther},
      {Code::kReleaseGateFailed, 10342, kOther},
      {Code::kOpenGateFailed, 10355, kRetry},
      {Code::kNoNetworkMemory, 10356, kOther},
      {Code::kNetworkedDosFailure, 10397, kRetry},
      {Code::kNotWriteLocked, 10398, kOther},
      {Code::kReadLockFailed, 10399, kRetry},
      {Code::kNotFound10410, 10410, kNotFound},
      {Code::kReplayOnReadOnly, 10430, kOther},
      {Code::kReadOnlyNeedsDia, 10440, kOther},
      {Code::kInvalidTable, 10445, kOther},
      {Code::kAlreadyInitialised, 10450, kOther},
      {Code::kNotInitialised, 10455, kOther},
      // Range edges without names.
      {static_cast<Code>(10009), 10009, kUndone},
      {static_cast<Code>(10299), 10299, kNotFound},
      {static_cast<Code>(10300), 10300, kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isam::CodeNumber(c.code), c.number);
    EXPECT_EQ(isam::ClassOf(c.code), c.errorClass) << c.number;
    // The class is reached in two ways, through ClassOf and through a Status built from the code,
    // and both must agree with the table.
    EXPECT_EQ(isam::Status(c.code).errorClass(), c.errorClass) << c.number;
  }
}

}  // namespace
}  // namespace isam_testing
