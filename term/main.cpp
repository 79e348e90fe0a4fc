// vdterm: the terminal script generator's entry point.
#include <string>
#include <vector>

#include "host/runtime.h"
#include "term/vdterm.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = term::RunVdterm(arguments, [] {});
  host::ExitProgram(code);
}
