// DOS error conditions as the programs see them, mapped from the host's errno values.
// Every host file service returns one of these codes (0 = success); callers map them further
// (the engine onto its own codes, the programs onto run-time error numbers).
#pragma once

namespace host {

enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInvalidAccess = 12,
  kDosDriveNotReady = 21,
  kDosWriteFault = 29,
  kDosReadFault = 30,
  kDosGeneralFailure = 31,
  kDosSharingViolation = 32,
  kDosLockViolation = 33,
};

// Run-time error numbers beyond the DOS codes, as the Pascal run time reports them.
enum RuntimeCode : int {
  kRuntimeDiskRead = 100,   // read past the end of a file
  kRuntimeDiskWrite = 101,  // short write (disk full)
  kRuntimeFileNotOpen = 103,
};

int DosErrorFromErrno(int errnoValue);

// A sharing or lock conflict: the "temporary situation" of the critical-error hook.
inline bool IsTemporaryCondition(int dosError) {
  return dosError == kDosSharingViolation || dosError == kDosLockViolation;
}

inline bool IsDriveNotReady(int dosError) { return dosError == kDosDriveNotReady; }

}  // namespace host
