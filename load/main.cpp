// VDLOAD: adds the entries of a plain-text file list to the VD file database.
#include <string>
#include <vector>

#include "load/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return load::RunProgram(arguments);
}
