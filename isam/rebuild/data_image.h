// The rebuilt data file: the old one byte for byte (records keep their numbers and their bytes,
// a partial record after the last whole one included), with a new header (records in use from
// the file's size, the free chain, the definition's record length and key count, dirty flag 0)
// and the links of the free records whose place in the chain changed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/file.h"
#include "isam/error_codes.h"
#include "isam/file/data_header.h"
#include "isam/rebuild/table_geometry.h"

namespace isam::rebuild {

// Copies the bytes from offset `from` up to `length` of source into the same places of target,
// in pieces that a buffer holds, and cuts target to `length` bytes.
Code CopyFileBytes(host::File& source, host::File& target, std::uint64_t from,
                   std::uint64_t length);

// target: the scratch data file, open read/write.
Code WriteDataImage(host::File& source, std::uint64_t sourceSize, host::File& target,
                    const TableGeometry& geometry, const DataHeader& header,
                    const std::vector<std::pair<std::int32_t, std::int32_t>>& linkRewrites);

}  // namespace isam::rebuild
