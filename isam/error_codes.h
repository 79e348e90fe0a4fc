// The engine's failure codes, as OpError reports them, and their classes. The board's programs
// know these numbers, so they never change; the corruption codes from 10171 up are our own.
#pragma once

#include <cstdint>

namespace isam::code {

inline constexpr int kOk = 0;
inline constexpr int kCreatePathNotFound = 9900;
inline constexpr int kTooManyOpenFiles = 9901;
inline constexpr int kFileNotFound = 9903;
inline constexpr int kInvalidHandle = 9904;
inline constexpr int kInvalidAccess = 9908;
inline constexpr int kTooFewPageBuffers = 10000;
inline constexpr int kAddRecordUndone = 10001;
inline constexpr int kAddKeyUndone = 10003;
inline constexpr int kTableDirtyOrIndexOpen = 10010;
inline constexpr int kRecordTooShort = 10020;
inline constexpr int kNoDescriptorMemory = 10030;
inline constexpr int kTooManyKeys = 10050;
inline constexpr int kBadKeyLength = 10055;
inline constexpr int kHeaderTooManyKeys = 10060;
inline constexpr int kShortRead = 10070;
inline constexpr int kShortWrite = 10075;
inline constexpr int kNotInOpenList = 10080;
inline constexpr int kNoTableMemoryCreate = 10090;
inline constexpr int kNoTableMemoryOpen = 10100;
inline constexpr int kDriveNotReady = 10110;
inline constexpr int kPageSizeKeyLength = 10120;
inline constexpr int kPageSizeNoKeyLength = 10121;
inline constexpr int kKeyTooLong = 10125;
inline constexpr int kRecordZero = 10130;
inline constexpr int kDosFailure = 10140;
inline constexpr int kCannotFlush = 10150;
inline constexpr int kCloseFailed = 10160;
inline constexpr int kBadKeyNumber = 10164;
inline constexpr int kBadFreeChain = 10170;
// Corrupt files (our own codes): an index page with an item count outside 1..62, a key length
// byte above the index's key length or a child page outside the index, or a tree deeper than
// 8 levels (which is how a cycle shows).
inline constexpr int kCorruptIndexPage = 10171;
// A data or index header that cannot describe the files: record length below 21, negative
// counts, more pages or records in use than the file holds room for.
inline constexpr int kCorruptHeader = 10172;
// AddVarRecord without a work buffer of at least the record length (our own code).
inline constexpr int kNoVarBuffer = 10173;
inline constexpr int kReplayFailed = 10180;
inline constexpr int kKeyNotFound = 10200;
inline constexpr int kNoKeyAtOrAfter = 10210;
inline constexpr int kDuplicateEntry = 10230;
inline constexpr int kNetworkStartFailed = 10310;
inline constexpr int kNetworkStopFailed = 10315;
inline constexpr int kCloseUnlockFailed = 10322;
inline constexpr int kLockFailed = 10330;
inline constexpr int kReleaseFailed = 10340;
inline constexpr int kReleaseReadFailed = 10341;
inline constexpr int kReleaseGateFailed = 10342;
inline constexpr int kOpenGateFailed = 10355;
inline constexpr int kNoNetworkMemory = 10356;
inline constexpr int kNetworkedDosFailure = 10397;
inline constexpr int kNotWriteLocked = 10398;
inline constexpr int kReadLockFailed = 10399;
inline constexpr int kReplayOnReadOnly = 10430;
inline constexpr int kReadOnlyNeedsDia = 10440;
inline constexpr int kInvalidTable = 10445;
inline constexpr int kAlreadyInitialised = 10450;
inline constexpr int kNotInitialised = 10455;

std::uint16_t ClassOf(int code);

}  // namespace isam::code
