// VDLOAD: adds the entries of a plain-text file list to the VD file database.
#include <string>
#include <vector>

#include "host/runtime.h"
#include "load/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  host::ExitProgram(load::RunProgram(arguments));
}
