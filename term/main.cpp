// vdterm: the terminal script generator's entry point.
#include <string>
#include <vector>

#include "host/runtime.h"
#include "term/vdterm.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // VDTERM writes plain lines to standard output and never takes over the terminal, so clearing
  // the screen leaves it as it is: the usage text and progress lines stay in the scroll-back.
  const auto leaveScreenAsItIs = [] {};
  host::ExitProgram(term::RunVdterm(arguments, leaveScreenAsItIs));
}
