#include "isam/error_codes.h"

namespace isam::code {

std::uint16_t ClassOf(int error) {
  if (error == kOk) return 0;
  if (error == kCreatePathNotFound || error == kFileNotFound || (error >= 10200 && error <= 10299) ||
      error == 10410) {
    return 1;
  }
  switch (error) {
    case kDriveNotReady:
    case 10305:
    case kLockFailed:
    case 10332:
    case 10335:
    case kOpenGateFailed:
    case kNetworkedDosFailure:
    case kReadLockFailed:
      return 2;
    default:
      break;
  }
  if (error >= 10001 && error <= 10009) return 3;
  return 4;
}

}  // namespace isam::code
