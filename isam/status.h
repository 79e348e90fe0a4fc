// The outcome of one engine operation: its code (Code::kOk on success) and the class that tells
// the caller what to do about a failure. Operations return one besides leaving OpOk()/OpError()
// set; being [[nodiscard]], an outcome that a caller ignores does not compile.
#pragma once

#include <iosfwd>

#include "isam/error_codes.h"

namespace isam {

class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  constexpr explicit Status(Code code) : code_(code) {}

  constexpr bool ok() const { return code_ == Code::kOk; }
  constexpr Code code() const { return code_; }
  ErrorClass errorClass() const { return ClassOf(code_); }

  friend constexpr bool operator==(const Status&, const Status&) = default;

 private:
  Code code_ = Code::kOk;
};

// Writes "ok" or the code's number (for test failures and diagnostics).
std::ostream& operator<<(std::ostream& out, const Status& status);

}  // namespace isam
