// vdpost: posts the files the door received. See post/program.h.
#include <string>
#include <vector>

#include "host/runtime.h"
#include "post/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  host::ExitProgram(post::RunVdpost(arguments));
}
