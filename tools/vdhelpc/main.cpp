// vdhelpc: the help compiler. Reads the plain-text source of a help file (markup in README.md)
// and writes the compressed, indexed help file that VDSETUP shows with F1; with -l it lists a
// help file back as source.
#include <string>
#include <string_view>
#include <vector>

#include "common/leading_options.h"
#include "common/outcome.h"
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

// Returned when the source has errors, and by -l when the help file can't be opened or listed. A
// failed read of the source or write of the result comes back as its own Outcome instead.
constexpr int kSourceErrorExit = 2;

// Appends to *lines; after a failure it holds the lines read so far, which Compile drops by
// returning at once. The explicit Close lets a failure at closing reach the caller as an Outcome
// too.
common::Outcome ReadSource(const std::string& name, std::vector<std::string>* lines) {
  host::TextReader reader;
  if (common::Outcome opened =
          common::IoOutcome(host::TextReader::Open(name, &reader), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }
  while (!reader.AtEnd()) {
    std::string line;
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), "READ " + name);
        read.Failed()) {
      return read;
    }
    lines->push_back(std::move(line));
  }
  return common::IoOutcome(reader.Close(), "CLOSE " + name);
}

// The run is one step: a stop requested meanwhile is taken once the file is in place.
common::Outcome EndOfRun(const std::string& written) {
  // Captured by value, since the routine is kept by the host and may be called after this
  // function's reference parameter is gone. It is set before StopIfRequested, so that a stop taken
  // there already has this text.
  host::SetStopRoutine([written] {
    return host::StoppedBy("vdhelpc") + "; " + written + " was written in full first";
  });
  return common::StopIfRequested();
}

// Builds the whole source in memory and writes it with one call at the end, so a help file that
// can't be opened or listed leaves an existing sourceName untouched.
common::Outcome ListToSource(const std::string& helpName, const std::string& sourceName,
                             bool utf8) {
  screen::HelpFile file;
  if (const screen::HelpOpenResult opened = file.Open(helpName); !opened.ok()) {
    host::WriteStandardErrorLine(
        helpName + ": " +
        (opened.kind() == screen::HelpOpenResult::Kind::kNotAHelpFile
             ? std::string("not a help file")
             : "cannot be opened (error " + std::to_string(opened.Number()) + ")"));
    return common::Outcome::Done(kSourceErrorExit);
  }
  std::vector<std::string> lines;
  std::string failure;
  if (!help_compiler::ListHelpFile(&file, &lines, &failure)) {
    host::WriteStandardErrorLine(helpName + ": " + failure);
    return common::Outcome::Done(kSourceErrorExit);
  }
  // Text lines as the text files write them: CR LF.
  std::string text;
  // ListHelpFile gives code page 437 bytes; without -u they are written unchanged. The last line
  // gets its CR LF too, and a listing without lines gives an empty file.
  for (const std::string& line : lines) {
    text += utf8 ? help_compiler::Utf8FromCodePage(line) : line;
    text += "\r\n";
  }
  if (common::Outcome written =
          common::IoOutcome(host::WriteWholeFile(sourceName, text), "WRITE " + sourceName);
      written.Failed()) {
    return written;
  }
  return EndOfRun(sourceName);
}

// The texts repeat the two call forms of kSynopsis, so a change to the options has to be made in
// both. The Outcome gets an empty message because the usage is already written here.
common::Outcome Usage() {
  host::WriteStandardOutputLine("Usage: vdhelpc [-u] SOURCE HELPFILE");
  host::WriteStandardOutputLine("  compiles the help source SOURCE into the help file HELPFILE");
  host::WriteStandardOutputLine("       vdhelpc -l [-u] HELPFILE SOURCE");
  host::WriteStandardOutputLine("  lists the help file HELPFILE as help source into SOURCE");
  host::WriteStandardOutputLine("  -u: the source is UTF-8 (otherwise code page 437)");
  return common::Outcome::Usage("");
}

// Conversion, parsing and layout share one error list, and each stage runs only while the list is
// empty. Nothing is written to helpName until all three have passed, so a faulty source leaves an
// earlier help file as it was.
common::Outcome Compile(const std::string& sourceName, const std::string& helpName, bool utf8) {
  std::vector<std::string> lines;
  if (common::Outcome read = ReadSource(sourceName, &lines); read.Failed()) return read;
  std::vector<help_compiler::SourceError> errors;
  if (utf8) {
    // Goes on past a bad line so that one run reports every line that can't be converted. A bad
    // line stays in UTF-8, but then the list isn't empty and the parser never sees the mixed
    // lines.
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
    // The result isn't tested here: a refusal comes with messages, and the check of the error list
    // below picks them up.
    help_compiler::BuildHelpFile(source, &bytes, &errors);
  }
  if (!errors.empty()) {
    for (const auto& error : errors) {
      std::string where = sourceName;
      if (error.line > 0) where += ":" + std::to_string(error.line);
      host::WriteStandardErrorLine(where + ": " + error.message);
    }
    return common::Outcome::Done(kSourceErrorExit);
  }
  if (common::Outcome written =
          common::IoOutcome(host::WriteWholeFile(helpName, bytes), "WRITE " + helpName);
      written.Failed()) {
    return written;
  }
  return EndOfRun(helpName);
}

// Takes -l and -u in any position and any number of times; whatever else is given counts as a
// name. So "A -l B" lists A into B, while "-x A B" makes three names and gets the usage.
common::Outcome Run(const std::vector<std::string>& arguments) {
  bool list = false;
  bool utf8 = false;
  std::vector<std::string> names;
  for (const std::string& argument : arguments) {
    if (argument == "-l") {
      list = true;
    } else if (argument == "-u") {
      utf8 = true;
    } else {
      names.push_back(argument);
    }
  }
  if (names.size() != 2) return Usage();
  // The order of the names follows the direction: the input is always first, so with -l the help
  // file comes before the source.
  if (list) return ListToSource(names[0], names[1], utf8);
  return Compile(names[0], names[1], utf8);
}

}  // namespace

int main(int argc, char** argv) {
  host::InstallStopHandlers();
  host::fault::InstallFromEnvironment();
  const common::LeadingOptionsResult taken = common::ReadCommandLine(kUsage, argc, argv);
  // A set exit code means the command line has already settled the run, so the process ends before
  // Run sees any argument.
  if (taken.exitCode) host::ExitProgram(*taken.exitCode);
  const common::CommandLine& commandLine = taken.commandLine;
  common::EndRunOnConsole(Run(commandLine.arguments));
}
