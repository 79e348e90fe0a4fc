/*
 * Runs the help compiler in memory and passes its source lines through real files in the scratch
 * directory. ReadSourceLines and WriteAndReadSource differ in how the file is written, as raw
 * bytes or line by line, and share ReadLines for the way back. An I/O error on these files fails a
 * check, since it says nothing about the input.
 */
#include "fuzz/support/help_compile.h"

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_directory.h"
#include "host/text_file.h"
#include "tools/vdhelpc/help_writer.h"

namespace fuzz_support {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  host::TextReader reader;
  FUZZ_CHECK(host::TextReader::Open(path, &reader) == host::IoError::kOk);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    std::string line;
    FUZZ_CHECK(reader.ReadLine(&line) == host::IoError::kOk);
    lines.push_back(std::move(line));
  }
  FUZZ_CHECK(reader.Close() == host::IoError::kOk);
  return lines;
}

}  // namespace

bool CompileHelpSource(const std::vector<std::string>& lines, help_compiler::HelpSource* source,
                       std::string* bytes) {
  std::vector<help_compiler::SourceError> errors;
  // The build runs only on a source that parsed; the error texts are dropped and just success or
  // failure is returned.
  return help_compiler::ParseHelpSource(lines, source, &errors) &&
         help_compiler::BuildHelpFile(*source, bytes, &errors);
}

std::vector<std::string> ReadSourceLines(std::string_view fileName, std::string_view bytes) {
  return ReadLines(WriteScratchFile(fileName, bytes));
}

std::vector<std::string> WriteAndReadSource(std::string_view fileName,
                                            const std::vector<std::string>& lines) {
  const std::string path = ScratchDirectory() + "/" + std::string(fileName);
  host::TextWriter writer;
  FUZZ_CHECK(host::TextWriter::Create(path, &writer) == host::IoError::kOk);
  for (const std::string& line : lines) FUZZ_CHECK(writer.WriteLine(line) == host::IoError::kOk);
  // The file is closed before ReadLines opens the same path.
  FUZZ_CHECK(writer.Close() == host::IoError::kOk);
  return ReadLines(path);
}

}  // namespace fuzz_support
