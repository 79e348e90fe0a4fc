// Pushes buffered standard output out at once, for programs that write progress lines and then
// wait: whoever reads the output through a pipe sees each line when it is written.
#pragma once

namespace host {

void FlushStandardOutput();

}  // namespace host
