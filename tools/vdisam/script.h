// `vdisam script`: one engine operation per line, one result line each ("ok ..." or
// "error CODE"), so that tests and sysops can drive the engine without writing a program.
#pragma once

#include <string>
#include <string_view>

#include "isam/engine.h"

namespace vdisam {

class ScriptRunner {
 public:
  ScriptRunner();
  // Runs one line; returns the result line, or an empty string for blank and comment lines.
  std::string RunLine(std::string_view line);
  // False once a line could not be parsed.
  bool AllLinesParsed() const { return allParsed_; }
  // Closes every table and stops the engine (a run that is stopped); ok when it was not started.
  [[nodiscard]] isam::Status Shut();

 private:
  isam::Engine engine_;
  isam::TableHandle table_ = nullptr;
  bool allParsed_ = true;
};

// FILE "-" reads standard input. Exit code 0 when every line parsed, else 1. A stop request is
// taken between two lines: the tables are closed and the run ends with 128 + the signal.
int RunScript(std::string_view fileName);

}  // namespace vdisam
