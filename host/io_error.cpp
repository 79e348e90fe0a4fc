#include "host/io_error.h"

#include <ostream>

namespace host {

std::ostream& operator<<(std::ostream& out, IoError error) { return out << IoErrorNumber(error); }

}  // namespace host
