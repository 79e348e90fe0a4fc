/*
 * Compiles help sources in memory for the tests and finds the tables in the result.
 */
#include "tests/help/help_fixture.h"

#include <gtest/gtest.h>

namespace help_testing {

std::string CompileHelp(const std::vector<std::string>& lines) {
  help_compiler::HelpSource source;
  std::vector<help_compiler::SourceError> errors;
  std::string bytes;
  bool ok = help_compiler::ParseHelpSource(lines, &source, &errors) &&
            help_compiler::BuildHelpFile(source, &bytes, &errors);
  // A failure here does not stop the test, so the caller goes on with whatever bytes there are.
  for (const auto& error : errors) ADD_FAILURE() << error.line << ": " << error.message;
  EXPECT_TRUE(ok);
  return bytes;
}

// The tables follow the header without gaps, each starting where the one before ends, so the
// counts in the header must be undamaged.
Layout LayoutOf(const std::string& bytes) {
  Layout layout;
  std::size_t topics = WordAt(bytes, screen::help_format::kTopicCountOffset);
  layout.nameOffsets = screen::help_format::kHeaderSize;
  layout.nameTable = layout.nameOffsets + screen::help_format::kNameOffsetSize * topics;
  layout.index = layout.nameTable + WordAt(bytes, screen::help_format::kNameTableSizeOffset);
  layout.topicTable = layout.index + screen::help_format::kIndexEntrySize *
                                         WordAt(bytes, screen::help_format::kIndexCountOffset);
  return layout;
}

}  // namespace help_testing
