// Help files for tests: built from topics through the help compiler, written into a temporary
// directory, and patched at the named offsets of the format to make them broken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/byte_fields.h"
#include "screen/help_format.h"
#include "tools/vdhelpc/help_source.h"
#include "tools/vdhelpc/help_writer.h"

namespace help_testing {

// Builds a file from source lines; fails the test when the source does not compile.
std::string CompileHelp(const std::vector<std::string>& lines);

inline host::ByteSpan WritableBytes(std::string* bytes) {
  return host::ByteSpan(reinterpret_cast<std::uint8_t*>(bytes->data()), bytes->size());
}
inline std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return host::GetWord(host::BytesOf(bytes), offset);
}
inline void PatchWord(std::string* bytes, std::size_t offset, std::uint16_t value) {
  host::PutWord(WritableBytes(bytes), offset, value);
}
inline void PatchLong(std::string* bytes, std::size_t offset, std::uint32_t value) {
  host::PutUnsignedLong(WritableBytes(bytes), offset, value);
}

// Offsets of the tables of a file, from its header.
struct Layout {
  std::size_t nameOffsets, nameTable, index, topicTable;
};
Layout LayoutOf(const std::string& bytes);

}  // namespace help_testing
