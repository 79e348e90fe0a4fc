#include "isam/error_codes.h"

#include <ostream>

namespace isam {

ErrorClass ClassOf(Code code) {
  const int number = CodeNumber(code);
  switch (code) {
    case Code::kOk:
      return ErrorClass::kNone;
    case Code::kCreatePathNotFound:
    case Code::kFileNotFound:
    case Code::kNotFound10410:
      return ErrorClass::kNotFound;
    case Code::kDriveNotReady:
    case Code::kRetryLater10305:
    case Code::kLockFailed:
    case Code::kRetryLater10332:
    case Code::kRetryLater10335:
    case Code::kOpenGateFailed:
    case Code::kNetworkedDosFailure:
    case Code::kReadLockFailed:
      return ErrorClass::kRetryLater;
    default:
      break;
  }
  // Whole ranges, so that numbers without a name of their own are classed as well.
  if (number >= 10200 && number <= 10299) return ErrorClass::kNotFound;
  if (number >= 10001 && number <= 10009) return ErrorClass::kUndone;
  return ErrorClass::kOther;
}

std::ostream& operator<<(std::ostream& out, Code code) { return out << CodeNumber(code); }

std::ostream& operator<<(std::ostream& out, ErrorClass errorClass) {
  return out << ClassNumber(errorClass);
}

}  // namespace isam
