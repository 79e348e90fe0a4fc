// DOS error conditions as the programs see them, mapped from the host's errno values. Every host
// file service returns one (kOk = success); callers map it further: the engine onto its own
// codes, the programs onto run-time error numbers (host/io_error.h).
#pragma once

#include <cstdint>
#include <iosfwd>

namespace host {

// [[nodiscard]]: a caller that drops one drops a failure.
enum class [[nodiscard]] DosError : std::uint8_t{
    kOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kInvalidAccess = 12,
    kDriveNotReady = 21,
    kWriteFault = 29,
    kReadFault = 30,
    kGeneralFailure = 31,
    kSharingViolation = 32,
    kLockViolation = 33,
    kFileExists = 80,  // a rename that may not replace found its target
};

DosError DosErrorFromErrno(int errnoValue);

// The DOS error number, as reports and run-time errors show it.
constexpr int DosErrorNumber(DosError error) { return static_cast<int>(error); }

constexpr bool IsDriveNotReady(DosError error) { return error == DosError::kDriveNotReady; }

// Writes the number (for test failures and diagnostics).
std::ostream& operator<<(std::ostream& out, DosError error);

}  // namespace host
