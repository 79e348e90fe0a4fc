// `vdisam script`: one engine operation per line, one result line each ("ok ..." or
// "error CODE"), so that tests and sysops can drive the engine without writing a program.
// A line's first word picks its handler from one table of commands.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"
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
  using Words = std::vector<std::string_view>;
  using Handler = std::string (ScriptRunner::*)(const Words& words);
  struct Command {
    std::string_view word;
    Handler run;
  };
  static std::span<const Command> Commands();

  // One handler per command word; words[0] is the command itself.
  std::string Init(const Words& words);
  std::string Exit(const Words& words);
  std::string Create(const Words& words);
  std::string Open(const Words& words);
  std::string Close(const Words& words);
  std::string Lock(const Words& words);
  std::string Unlock(const Words& words);
  std::string AddRecord(const Words& words);
  std::string AddVarRecord(const Words& words);
  std::string GetRecord(const Words& words);
  std::string PutRecord(const Words& words);
  std::string DeleteRecord(const Words& words);
  std::string AddKey(const Words& words);
  std::string DeleteKey(const Words& words);
  std::string FindKey(const Words& words);
  std::string SearchKey(const Words& words);

  // The result of a line that cannot be parsed; marks the script as not all parsed.
  std::string Syntax();
  // The record commands' buffer length: the open table's record length, or any length at all
  // without an open table (the engine refuses the handle before it touches a buffer).
  std::size_t RecordBufferLength() const;

  isam::Engine engine_;
  isam::TableHandle table_ = nullptr;
  bool allParsed_ = true;
};

// FILE "-" reads standard input. Done with exit code 0 when every line parsed, else 1; a
// script file that cannot be read is an I/O failure. A stop request is
// taken between two lines: the tables are closed and the run ends with 128 + the signal.
common::Outcome RunScript(std::string_view fileName);

}  // namespace vdisam
