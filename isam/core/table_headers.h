// Reading and writing the file headers of a table: the data header (record 0) and the index
// headers (row 0 of the index file). Every header transfer of the engine goes through here.
#pragma once

#include <cstdint>

#include "isam/error_codes.h"

namespace isam {

struct EngineState;
struct Table;
struct IndexDescriptor;

// Reads the 21-byte data header into *descriptor and *keyCount (the low byte of its long);
// *dirtyFlag gets byte 20.
Code ReadDataHeader(EngineState& state, Table& table, IndexDescriptor* descriptor, int* keyCount,
                    bool* dirtyFlag);
// Writes the 21-byte data header with the dirty byte 0 and clears headerModified.
Code WriteDataHeader(EngineState& state, Table& table);
// The dirty byte alone (offset 20).
Code WriteDirtyByte(EngineState& state, Table& table, std::uint8_t value);
// Reads index header i at its base into descriptor i and derives its key length
// (10121 / 10120 for a page size that fits no key length).
Code ReadIndexHeader(EngineState& state, Table& table, int index);
Code WriteIndexHeader(EngineState& state, Table& table, int index);
// The 26 header bytes of a descriptor, as the file holds them (for the change log).
void EncodeIndexHeader(const IndexDescriptor& descriptor, std::uint8_t* bytes);
void EncodeDataHeader(const IndexDescriptor& descriptor, int keyCount, std::uint8_t* bytes);

}  // namespace isam
