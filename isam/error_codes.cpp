#include "isam/error_codes.h"

#include <ostream>

namespace isam {
namespace {

// Whole ranges of codes that share a class.
constexpr int kFirstNotFoundCode = 10200;
constexpr int kLastNotFoundCode = 10299;
constexpr int kFirstUndoneCode = 10001;
constexpr int kLastUndoneCode = 10009;

}  // namespace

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
  if (number >= kFirstNotFoundCode && number <= kLastNotFoundCode) return ErrorClass::kNotFound;
  if (number >= kFirstUndoneCode && number <= kLastUndoneCode) return ErrorClass::kUndone;
  return ErrorClass::kOther;
}

std::ostream& operator<<(std::ostream& out, Code code) { return out << CodeNumber(code); }

std::ostream& operator<<(std::ostream& out, ErrorClass errorClass) {
  return out << ClassNumber(errorClass);
}

}  // namespace isam
