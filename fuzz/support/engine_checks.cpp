/*
 * Holds an operation's result up against what the engine says about itself afterwards.
 * CheckOutcome first asks IsEngineCode whether the code is a listed one, then compares OpOk and
 * OpError with the Status, and returns that Status so that a call can be wrapped in it. It must
 * run before the next operation on the same engine, because the two queries are compared with this
 * one outcome.
 */
#include "fuzz/support/engine_checks.h"

#include <string>

#include "fuzz/support/fuzz_check.h"

namespace fuzz_support {

bool IsEngineCode(isam::Code code) {
  using isam::Code;
  // With no default label, a compiler that warns about unhandled enumerators can point out a code
  // missing from this list.
  switch (code) {
    case Code::kOk:
    case Code::kCreatePathNotFound:
    case Code::kTooManyOpenFiles:
    case Code::kFileNotFound:
    case Code::kInvalidHandle:
    case Code::kInvalidAccess:
    case Code::kTooFewPageBuffers:
    case Code::kAddRecordUndone:
    case Code::kDeleteRecordUndone:
    case Code::kAddKeyUndone:
    case Code::kDeleteKeyUndone:
    case Code::kTableDirtyOrIndexOpen:
    case Code::kRecordTooShort:
    case Code::kNoDescriptorMemory:
    case Code::kTooManyKeys:
    case Code::kBadKeyLength:
    case Code::kHeaderTooManyKeys:
    case Code::kShortRead:
    case Code::kShortWrite:
    case Code::kNotInOpenList:
    case Code::kNoTableMemoryCreate:
    case Code::kNoTableMemoryOpen:
    case Code::kDriveNotReady:
    case Code::kPageSizeKeyLength:
    case Code::kPageSizeNoKeyLength:
    case Code::kKeyTooLong:
    case Code::kRecordZero:
    case Code::kDosFailure:
    case Code::kCannotFlush:
    case Code::kCloseFailed:
    case Code::kBadKeyNumber:
    case Code::kBadFreeChain:
    case Code::kCorruptIndexPage:
    case Code::kCorruptHeader:
    case Code::kNoVarBuffer:
    case Code::kBadContinuationChain:
    case Code::kRecordNotLoggable:
    case Code::kReplayFailed:
    case Code::kKeyNotFound:
    case Code::kNoKeyAtOrAfter:
    case Code::kEntryNotFound:
    case Code::kDuplicateEntry:
    case Code::kRecordNotInUse:
    case Code::kNetworkStartFailed:
    case Code::kNetworkStopFailed:
    case Code::kCloseUnlockFailed:
    case Code::kLockFailed:
    case Code::kReleaseFailed:
    case Code::kReleaseReadFailed:
    case Code::kReleaseGateFailed:
    case Code::kOpenGateFailed:
    case Code::kNoNetworkMemory:
    case Code::kNetworkedDosFailure:
    case Code::kNotWriteLocked:
    case Code::kReadLockFailed:
    case Code::kReplayOnReadOnly:
    case Code::kReadOnlyNeedsDia:
    case Code::kInvalidTable:
    case Code::kAlreadyInitialised:
    case Code::kNotInitialised:
    case Code::kRetryLater10305:
    case Code::kRetryLater10332:
    case Code::kRetryLater10335:
    case Code::kNotFound10410:
      return true;
  }
  // Reached by a value that matches no label, such as a number cast to Code that has no
  // enumerator.
  return false;
}

isam::Status CheckOutcome(const isam::Engine& engine, isam::Status outcome) {
  // The number goes into the message because a code outside the list has no name to print.
  FUZZ_CHECK_SAYING(IsEngineCode(outcome.code()),
                    "code " + std::to_string(isam::CodeNumber(outcome.code())));
  // Checked apart from the code below, so a failure shows which of the two queries disagrees.
  FUZZ_CHECK(engine.OpOk() == outcome.ok());
  FUZZ_CHECK(engine.OpError() == outcome.code());
  return outcome;
}

}  // namespace fuzz_support
