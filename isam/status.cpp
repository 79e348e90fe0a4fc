/*
 * Prints a Status as text, a failure's code after the word error.
 */
#include "isam/status.h"

#include <ostream>

namespace isam {

std::ostream& operator<<(std::ostream& out, const Status& status) {
  if (status.ok()) return out << "ok";
  return out << "error " << status.code();
}

}  // namespace isam
