// A started engine in a fresh working directory, with helpers to make tables and to read their
// files byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "isam/keys.h"
#include "tests/support/engine_status.h"
#include "tests/support/temp_dir.h"

namespace isam_testing {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { directory.Enter(); }

  // Starts the engine with exactly `pages` page buffers.
  void Start(int pages = 8);
  // Creates and opens a table; keys as (length, duplicates) pairs.
  isam::TableHandle Make(const std::string& name, std::int32_t recordLength,
                         std::vector<isam::KeyDefinition> keys);
  std::string Bytes(const std::string& file) const { return directory.Read(file); }

  testing_support::TempDir directory;
  isam::Engine engine;
};

std::int32_t LongAt(const std::string& bytes, std::size_t offset);
std::string LittleLong(std::int32_t value);
std::string LittleWord(std::uint16_t value);

}  // namespace isam_testing
