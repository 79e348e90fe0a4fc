#include "tests/help/help_fixture.h"

#include <gtest/gtest.h>

namespace help_testing {

namespace hf = screen::help_format;

std::string CompileHelp(const std::vector<std::string>& lines) {
  help_compiler::HelpSource source;
  std::vector<help_compiler::SourceError> errors;
  std::string bytes;
  bool ok = help_compiler::ParseHelpSource(lines, &source, &errors) &&
            help_compiler::BuildHelpFile(source, &bytes, &errors);
  for (const auto& error : errors) ADD_FAILURE() << error.line << ": " << error.message;
  EXPECT_TRUE(ok);
  return bytes;
}

Layout LayoutOf(const std::string& bytes) {
  Layout layout;
  std::size_t topics = WordAt(bytes, hf::kTopicCountOffset);
  layout.nameOffsets = hf::kHeaderSize;
  layout.nameTable = layout.nameOffsets + hf::kNameOffsetSize * topics;
  layout.index = layout.nameTable + WordAt(bytes, hf::kNameTableSizeOffset);
  layout.topicTable = layout.index + hf::kIndexEntrySize * WordAt(bytes, hf::kIndexCountOffset);
  return layout;
}

}  // namespace help_testing
