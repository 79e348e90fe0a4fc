// The file layer under the tables: create, open, close, delete, size, positioned reads and
// writes, truncation and flushing, each returning an engine code. Host (DOS) error conditions
// become engine codes in one place, CodeFromDos, which the DIA file and the change log use too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/dos_error.h"
#include "host/file.h"
#include "isam/error_codes.h"

namespace isam {

// One past the last byte a table's file can hold: file positions and sizes are 32-bit.
inline constexpr std::uint64_t kFileSizeLimit = std::uint64_t{1} << 32;

// The operations whose DOS failures map differently.
enum class FileOperation { kCreate, kOpen, kClose, kDelete, kOther };

// Drive not ready -> 10110; then by operation: create: path not found 9900, too many files 9901;
// open: file or path not found 9903, too many files 9901, invalid access 9908; delete: file or
// path not found 9903; close and the others: invalid handle 9904; anything else 10140. A sharing
// or lock conflict (the temporary situation that the network's critical-error hook fails) is
// among the rest: 10140.
Code CodeFromDos(host::DosError error, FileOperation operation);

// One file of a table: its handle and its full name (at most 64 characters).
struct FileRecord {
  host::File file;
  std::string name;
  // Written to since its last forced write through this layer (or since it was opened).
  bool unforced = false;
  bool IsOpen() const { return file.IsOpen(); }
};

class FileLayer {
 public:
  Code Create(FileRecord& record);
  Code Open(FileRecord& record, bool readOnly);
  Code Close(FileRecord& record);
  Code Delete(std::string_view name);
  Code Size(FileRecord& record, std::uint32_t* size);
  // Short reads give 10070, short writes 10075. Positions are computed in 64 bits from counts
  // that a file may hold; a transfer that would reach past the 32-bit positions of the board's
  // files is one the file cannot serve: a read 10070, a write 10075, and nothing is moved.
  Code Read(FileRecord& record, std::uint64_t position, void* buffer, std::uint32_t length);
  Code Write(FileRecord& record, std::uint64_t position, const void* buffer, std::uint32_t length);
  // One write of zeros.
  Code WriteZeros(FileRecord& record, std::uint64_t position, std::uint32_t length);
  Code Truncate(FileRecord& record, std::uint32_t position);
  // Commit first; without it, reopening when allowed; 10150 when neither works.
  Code Flush(FileRecord& record, bool noReopen);

  // Transfers through this layer (a long one counts each of its pieces; truncations count as
  // writes), for the engine's statistics.
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
};

// Transfers on a host file itself, outside the table's file records and their counts: the DIA
// file, and a replay's writes into the data and index files.
// Exactly length bytes: 10070 when the file is shorter, or the mapped DOS failure.
Code ReadExact(host::File& file, std::uint64_t position, void* buffer, std::size_t length);
// Exactly length bytes: 10075 when the disk is full, or the mapped DOS failure.
Code WriteExact(host::File& file, std::uint64_t position, const void* buffer, std::size_t length);
Code FlushFile(host::File& file);
Code TruncateFile(host::File& file, std::uint64_t position);

}  // namespace isam
