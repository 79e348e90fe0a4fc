/*
 * Starts the engine with a requested number of buffers, makes tables, and converts numbers to and
 * from file bytes.
 */
#include "tests/isam/table_fixture.h"

#include <cstring>

namespace isam_testing {

void EngineTest::Start(int pages) {
  const std::int32_t keepFree = isam::KeepFreeForPageCount(engine, pages);
  // A failed ASSERT leaves only Start; the calling test runs on.
  ASSERT_EQ(engine.InitIsam(0, keepFree, 0), pages);
  ASSERT_TRUE(engine.OpOk());
}

isam::TableHandle EngineTest::Make(const std::string& name, std::int32_t recordLength,
                                   std::vector<isam::KeyDefinition> keys) {
  isam::KeyDefinitions definitions{};
  for (std::size_t i = 0; i < keys.size() && i < definitions.size(); ++i) definitions[i] = keys[i];
  EXPECT_OK(
      engine.CreateTable(name, recordLength, static_cast<std::uint16_t>(keys.size()), definitions));
  isam::TableHandle handle = nullptr;
  EXPECT_OK(engine.OpenTable(handle, name, {}));
  return handle;
}

std::int32_t LongAt(const std::string& bytes, std::size_t offset) {
  std::int32_t value = 0;
  // An offset with fewer than four bytes after it yields 0.
  if (offset + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

std::string LittleLong(std::int32_t value) {
  std::string bytes(4, '\0');
  // Bytes are copied in the host's order; on a little-endian machine 750 becomes EE 02 00 00.
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

std::string LittleWord(std::uint16_t value) {
  std::string bytes(2, '\0');
  std::memcpy(bytes.data(), &value, 2);
  return bytes;
}

}  // namespace isam_testing
