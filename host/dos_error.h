// DOS error conditions as the programs see them, mapped from the host's errno values.
// Every host file service returns one of these codes (0 = success); callers map them further
// (the engine onto its own codes, the programs onto run-time error numbers).
#pragma once

namespace host {

// Plain ints rather than enums, so that codes mix freely in results and conditionals.

inline constexpr int kDosOk = 0;
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidHandle = 6;
inline constexpr int kDosInvalidAccess = 12;
inline constexpr int kDosDriveNotReady = 21;
inline constexpr int kDosWriteFault = 29;
inline constexpr int kDosReadFault = 30;
inline constexpr int kDosGeneralFailure = 31;
inline constexpr int kDosSharingViolation = 32;
inline constexpr int kDosLockViolation = 33;
inline constexpr int kDosFileExists = 80;  // a rename that may not replace found its target

// Run-time error numbers beyond the DOS codes, as the Pascal run time reports them.

inline constexpr int kRuntimeDiskRead = 100;   // read past the end of a file
inline constexpr int kRuntimeDiskWrite = 101;  // short write (disk full)
inline constexpr int kRuntimeFileNotOpen = 103;

int DosErrorFromErrno(int errnoValue);

// A sharing or lock conflict: the "temporary situation" of the critical-error hook.
inline bool IsTemporaryCondition(int dosError) {
  return dosError == kDosSharingViolation || dosError == kDosLockViolation;
}

inline bool IsDriveNotReady(int dosError) { return dosError == kDosDriveNotReady; }

}  // namespace host
