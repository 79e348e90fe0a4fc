// How a table's keys are defined: up to ten indexes, each with its key length and whether it takes
// duplicate keys. Words every layer of the engine and every caller shares.
#pragma once

#include <array>
#include <cstdint>

namespace isam {

inline constexpr int kMaxKeys = 10;

struct KeyDefinition {
  std::uint8_t keyLength = 0;        // 1..30
  std::uint8_t allowDuplicates = 0;  // 1 = duplicate keys allowed
};
using KeyDefinitions = std::array<KeyDefinition, kMaxKeys>;

}  // namespace isam
