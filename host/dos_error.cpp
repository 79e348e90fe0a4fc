/*
 * Maps errno values to the coarser DOS errors, with kGeneralFailure for those not listed.
 */
#include "host/dos_error.h"

#include <cerrno>
#include <ostream>

namespace host {

DosError DosErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return DosError::kOk;
    case ENOENT:
      return DosError::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // An existing target comes out as access denied here, not as kFileExists.
    case EEXIST:
    case ETXTBSY:
      return DosError::kAccessDenied;
    case EBADF:
      return DosError::kInvalidHandle;
    case EINVAL:
      return DosError::kInvalidAccess;
    case EIO:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return DosError::kDriveNotReady;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names share one value, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case EDEADLK:
      return DosError::kLockViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return DosError::kWriteFault;
    default:
      return DosError::kGeneralFailure;
  }
}

// Goes through int, since a std::uint8_t would print as a character.
std::ostream& operator<<(std::ostream& out, DosError error) { return out << DosErrorNumber(error); }

}  // namespace host
