#include "term/vdterm.h"

#include <optional>
#include <string_view>

#include "common/code_page.h"
#include "common/text_encoding.h"
#include "host/file.h"
#include "host/runtime.h"
#include "host/text_file.h"
#include "term/directory_part.h"
#include "term/script_lines.h"

namespace term {
namespace {

constexpr int kMissingConfigExitCode = 2;
// The configuration lines are strings of at most 255 characters.
constexpr std::size_t kConfigLineCapacity = 255;

struct ScriptConfig {
  std::string scriptName;
  std::string listName;
  std::string partBaseName;
};

common::Outcome ReadScriptConfig(const std::string& name, ScriptConfig* config) {
  host::TextReader reader;
  if (common::Outcome opened =
          common::IoOutcome(host::TextReader::Open(name, &reader), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }
  // A line the file does not have reads as empty.
  for (std::string* line : {&config->scriptName, &config->listName, &config->partBaseName}) {
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(line), "READ " + name);
        read.Failed()) {
      return read;
    }
    if (line->size() > kConfigLineCapacity) line->resize(kConfigLineCapacity);
  }
  return common::IoOutcome(reader.Close(), "CLOSE " + name);
}

// Reads a text file line by line until its end, the first line before the end is tested (so an
// empty file still yields one empty line), and hands each line on; the first failure, of the
// file or of the handler, ends the reading.
template <typename LineHandler>
common::Outcome ForEachLine(const std::string& name, LineHandler handle) {
  host::TextReader reader;
  if (common::Outcome opened =
          common::IoOutcome(host::TextReader::Open(name, &reader), "OPEN " + name);
      opened.Failed()) {
    return opened;
  }
  std::string line;
  do {
    if (common::Outcome read = common::IoOutcome(reader.ReadLine(&line), "READ " + name);
        read.Failed()) {
      return read;
    }
    if (common::Outcome handled = handle(line); handled.Failed()) return handled;
  } while (!reader.AtEnd());
  return common::IoOutcome(reader.Close(), "CLOSE " + name);
}

class ScriptFile {
 public:
  common::Outcome Create(std::string name) {
    name_ = std::move(name);
    return common::IoOutcome(host::TextWriter::Create(name_, &writer_), "CREATE " + name_);
  }
  // Each line goes into the file at once: a failure later in the run leaves the script as far
  // as it was written.
  common::Outcome WriteLine(std::string_view line) {
    if (common::Outcome written = common::IoOutcome(writer_.WriteLine(line), "WRITE " + name_);
        written.Failed()) {
      return written;
    }
    return common::IoOutcome(writer_.Flush(), "WRITE " + name_);
  }
  common::Outcome Close() { return common::IoOutcome(writer_.Close(), "CLOSE " + name_); }

 private:
  std::string name_;
  host::TextWriter writer_;
};

}  // namespace

common::Outcome RunVdterm(const std::vector<std::string>& arguments,
                          const std::function<void()>& clearScreen) {
  clearScreen();
  if (arguments.size() < 2) {
    host::WriteStandardOutputLine(std::string("VDTERM.EXE ") + kVersion);
    host::WriteStandardOutputLine("VDTERM [Script File Cfg Name] [QMODEM or PCPLUS]");
    return common::Outcome::Usage("");
  }
  const std::string& configName = arguments[0];
  if (!host::FileExists(configName)) {
    clearScreen();
    host::WriteStandardOutputLine("Config File not found ");
    return common::Outcome::Done(kMissingConfigExitCode);
  }
  ScriptConfig config;
  if (common::Outcome read = ReadScriptConfig(configName, &config); read.Failed()) return read;
  const std::optional<Dialect> dialect = DialectFromArgument(arguments[1]);
  if (!dialect) {
    host::WriteStandardErrorLine("vdterm: unknown terminal " + arguments[1] +
                                 ": the script gets only its opening and closing parts (the "
                                 "terminals: QMODEM, PCPLUS)");
  }
  // A list written on Linux in UTF-8 is read as VDLOAD reads one, into code page 437.
  common::TextEncoding listEncoding = common::TextEncoding::kCodePage437;
  if (host::FileExists(config.listName)) {
    if (common::Outcome detected = common::DetectTextEncoding(config.listName, &listEncoding);
        detected.Failed()) {
      return detected;
    }
  }

  ScriptFile script;
  if (common::Outcome created = script.Create(config.scriptName); created.Failed()) {
    return created;
  }
  auto copyIntoScript = [&script](const std::string& line) { return script.WriteLine(line); };
  if (common::Outcome copied =
          ForEachLine(ScriptPartName(config.scriptName, config.partBaseName, '1'), copyIntoScript);
      copied.Failed()) {
    return copied;
  }
  int lineNumber = 0;
  if (common::Outcome listed = ForEachLine(
          config.listName,
          [&](const std::string& read) -> common::Outcome {
            ++lineNumber;
            const std::string listLine = common::LineInCodePage437(read, listEncoding);
            // The console sees the name as the list spelled it.
            const std::string shown = ShownColumns(listLine);
            host::WriteStandardOutputLine("Writting " +
                                          (listEncoding == common::TextEncoding::kUtf8
                                               ? common::CodePage437ToUtf8(shown)
                                               : shown) +
                                          " To Script");
            if (!dialect) return {};
            const auto lines = ScriptLinesFor(*dialect, listLine);
            if (!lines) {
              host::WriteStandardErrorLine(
                  "vdterm: line " + std::to_string(lineNumber) + " of " + config.listName +
                  " left out of the script: its name holds a quote or a control "
                  "character");
              return {};
            }
            if (common::Outcome sent = script.WriteLine(lines->first); sent.Failed()) {
              return sent;
            }
            return script.WriteLine(lines->second);
          });
      listed.Failed()) {
    return listed;
  }
  if (common::Outcome copied =
          ForEachLine(ScriptPartName(config.scriptName, config.partBaseName, '2'), copyIntoScript);
      copied.Failed()) {
    return copied;
  }
  return script.Close();
}

}  // namespace term
