#include "host/dos_error.h"

#include <cerrno>
#include <string_view>

namespace host {

int DosErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
      return kDosAccessDenied;
    case EBADF:
      return kDosInvalidHandle;
    case EINVAL:
      return kDosInvalidAccess;
    case EIO:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return kDosDriveNotReady;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EDEADLK:
      return kDosLockViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kDosWriteFault;
    default:
      return kDosGeneralFailure;
  }
}

std::string DosErrorText(int code) {
  struct Words {
    int code;
    std::string_view text;
  };
  constexpr Words kWords[] = {
      {kDosFileNotFound, "file not found"},
      {kDosPathNotFound, "path not found"},
      {kDosTooManyOpenFiles, "too many open files"},
      {kDosAccessDenied, "access denied"},
      {kDosInvalidHandle, "invalid handle"},
      {kDosInvalidAccess, "invalid access"},
      {kDosDriveNotReady, "drive not ready"},
      {kDosWriteFault, "write fault"},
      {kDosReadFault, "read fault"},
      {kDosGeneralFailure, "general failure"},
      {kDosSharingViolation, "sharing violation"},
      {kDosLockViolation, "lock violation"},
      {kRuntimeDiskRead, "read past the end of the file"},
      {kRuntimeDiskWrite, "disk full"},
      {kRuntimeFileNotOpen, "file not open"},
  };
  std::string_view text = "failure";
  for (const Words& words : kWords) {
    if (words.code == code) text = words.text;
  }
  return std::string(text) + " (error " + std::to_string(code) + ")";
}

}  // namespace host
