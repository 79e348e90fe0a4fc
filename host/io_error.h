// The run-time I/O error numbers of the Pascal run time that the programs were written for: the
// DOS error numbers themselves, plus 100 (read past the end of a file), 101 (short write, a full
// disk) and 103 (file not open). Text files return them, and an unhandled one ends the run with
// "Runtime error N at P." (host/runtime.h).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "host/dos_error.h"

namespace host {

// [[nodiscard]]: a caller that drops one drops a failure.
enum class [[nodiscard]] IoError : std::uint8_t{
    kOk = 0,
    kFileNotFound = DosErrorNumber(DosError::kFileNotFound),
    kPathNotFound = DosErrorNumber(DosError::kPathNotFound),
    kTooManyOpenFiles = DosErrorNumber(DosError::kTooManyOpenFiles),
    kAccessDenied = DosErrorNumber(DosError::kAccessDenied),
    kInvalidHandle = DosErrorNumber(DosError::kInvalidHandle),
    kInvalidAccess = DosErrorNumber(DosError::kInvalidAccess),
    kDiskRead = 100,
    kDiskWrite = 101,
    kFileNotOpen = 103,
};

// A DOS error keeps its number as a run-time error.
constexpr IoError IoErrorOf(DosError error) { return static_cast<IoError>(DosErrorNumber(error)); }

constexpr int IoErrorNumber(IoError error) { return static_cast<int>(error); }

// The failure in words, with its number, for messages to the sysop: "path not found (error 3)".
// DOS error numbers that are no run-time numbers of their own (21 drive not ready, 29 write
// fault and the rest) are described too.
std::string DescribeIoError(IoError error);
// The words alone: "path not found".
std::string IoErrorWords(IoError error);

// Writes the number (for test failures and diagnostics).
std::ostream& operator<<(std::ostream& out, IoError error);

}  // namespace host
