// vdhelpc: the help compiler. Reads the plain-text source of a help file (markup in README.md)
// and writes the compressed, indexed help file that VDSETUP shows with F1; with -l it lists a
// help file back as source.
#include <string>
#include <string_view>
#include <vector>

#include "common/leading_options.h"
#include "host/dos_error.h"
#include "host/fault.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "host/text_file.h"
#include "host/whole_file.h"
#include "screen/help_file.h"
#include "screen/help_format.h"
#include "tools/vdhelpc/help_listing.h"
#include "tools/vdhelpc/help_source.h"
#include "tools/vdhelpc/help_writer.h"
#include "tools/vdhelpc/utf8_source.h"

namespace {

constexpr std::string_view kSynopsis[] = {"vdhelpc [-u] SOURCE HELPFILE",
                                          "vdhelpc -l [-u] HELPFILE SOURCE"};
constexpr common::ProgramUsage kUsage{
    "vdhelpc",
    kSynopsis,
    "Compiles the source of vdsetup's help file (-l lists a help file back as source; -u: the "
    "source is UTF-8).",
    {}};

constexpr int kUsageExit = 1;
constexpr int kSourceErrorExit = 2;

std::vector<std::string> ReadSource(const std::string& name) {
  host::TextReader reader;
  host::CheckIo(host::TextReader::Open(name, &reader), "OPEN " + name);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    std::string line;
    host::CheckIo(reader.ReadLine(&line), "READ " + name);
    lines.push_back(std::move(line));
  }
  host::CheckIo(reader.Close(), "CLOSE " + name);
  return lines;
}

// The run is one step: a stop requested meanwhile is taken once the file is in place.
[[noreturn]] void EndOfRun(const std::string& written) {
  host::SetStopRoutine([written] {
    return host::StoppedBy("vdhelpc") + "; " + written + " was written in full first";
  });
  host::StopHereIfRequested();
  host::ExitProgram(0);
}

[[noreturn]] void ListToSource(const std::string& helpName, const std::string& sourceName,
                               bool utf8) {
  screen::HelpFile file;
  if (int error = file.Open(helpName); error != 0) {
    host::WriteStandardErrorLine(helpName + ": " +
                                 (error == screen::help_format::kSetupWrongMagic
                                      ? std::string("not a help file")
                                      : "cannot be opened (error " + std::to_string(error) + ")"));
    host::ExitProgram(kSourceErrorExit);
  }
  std::vector<std::string> lines;
  std::string failure;
  if (!help_compiler::ListHelpFile(&file, &lines, &failure)) {
    host::WriteStandardErrorLine(helpName + ": " + failure);
    host::ExitProgram(kSourceErrorExit);
  }
  // Text lines as the text files write them: CR LF.
  std::string text;
  for (const std::string& line : lines) {
    text += utf8 ? help_compiler::Utf8FromCodePage(line) : line;
    text += "\r\n";
  }
  host::CheckIo(host::WriteWholeFile(sourceName, text), "WRITE " + sourceName);
  EndOfRun(sourceName);
}

[[noreturn]] void Usage() {
  host::WriteStandardOutputLine("Usage: vdhelpc [-u] SOURCE HELPFILE");
  host::WriteStandardOutputLine("  compiles the help source SOURCE into the help file HELPFILE");
  host::WriteStandardOutputLine("       vdhelpc -l [-u] HELPFILE SOURCE");
  host::WriteStandardOutputLine("  lists the help file HELPFILE as help source into SOURCE");
  host::WriteStandardOutputLine("  -u: the source is UTF-8 (otherwise code page 437)");
  host::ExitProgram(kUsageExit);
}

}  // namespace

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::CommandLine commandLine = common::ReadCommandLine(kUsage, argc, argv);
  bool list = false;
  bool utf8 = false;
  std::vector<std::string> names;
  for (const std::string& argument : commandLine.arguments) {
    if (argument == "-l") {
      list = true;
    } else if (argument == "-u") {
      utf8 = true;
    } else {
      names.push_back(argument);
    }
  }
  if (names.size() != 2) Usage();
  if (list) ListToSource(names[0], names[1], utf8);
  const std::string& sourceName = names[0];
  const std::string& helpName = names[1];

  std::vector<std::string> lines = ReadSource(sourceName);
  std::vector<help_compiler::SourceError> errors;
  if (utf8) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string converted, problem;
      if (help_compiler::CodePageFromUtf8(lines[i], &converted, &problem)) {
        lines[i] = converted;
      } else {
        errors.push_back({static_cast<int>(i) + 1, problem});
      }
    }
  }
  help_compiler::HelpSource source;
  std::string bytes;
  if (errors.empty() && help_compiler::ParseHelpSource(lines, &source, &errors)) {
    help_compiler::BuildHelpFile(source, &bytes, &errors);
  }
  if (!errors.empty()) {
    for (const auto& error : errors) {
      std::string where = sourceName;
      if (error.line > 0) where += ":" + std::to_string(error.line);
      host::WriteStandardErrorLine(where + ": " + error.message);
    }
    host::ExitProgram(kSourceErrorExit);
  }
  host::CheckIo(host::WriteWholeFile(helpName, bytes), "WRITE " + helpName);
  EndOfRun(helpName);
}
