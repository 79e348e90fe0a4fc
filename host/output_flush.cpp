/*
 * Hands stdio's buffered output to the system without closing stdout.
 */
#include "host/output_flush.h"

#include <cstdio>

namespace host {

void FlushStandardOutput() { std::fflush(stdout); }

}  // namespace host
