// Engine failure codes raised by the sharing protocol, the DIA file and the change log, and the
// mapping of host file results onto engine codes used by those modules.
#pragma once

#include <cstddef>
#include <cstdint>

namespace isam::net {

constexpr int kOk = 0;
constexpr int kInvalidHandle = 9904;
constexpr int kAddRecordUndone = 10001;
constexpr int kAddKeyUndone = 10003;
constexpr int kShortRead = 10070;
constexpr int kShortWrite = 10075;
constexpr int kDriveNotReady = 10110;
constexpr int kDosFailure = 10140;
constexpr int kReplayFailed = 10180;
constexpr int kLockFailed = 10330;
constexpr int kReleaseFailed = 10340;
constexpr int kReleaseReadFailed = 10341;
constexpr int kReleaseGateFailed = 10342;
constexpr int kOpenGateFailed = 10355;
constexpr int kNoNetworkMemory = 10356;
constexpr int kNetworkedDosFailure = 10397;
constexpr int kNotWriteLocked = 10398;
constexpr int kReadLockFailed = 10399;
constexpr int kReplayOnReadOnly = 10430;
constexpr int kReadOnlyNeedsDia = 10440;

// A host DosError of a file call as the engine reports it: drive not ready 10110, an invalid
// handle 9904, anything else 10140.
int EngineCodeFromDos(int dosError);

}  // namespace isam::net
