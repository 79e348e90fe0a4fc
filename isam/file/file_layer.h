// The file layer under the tables: create, open, close, delete, size, positioned reads and
// writes, truncation and flushing, each returning an engine code (0 = success). Host (DOS) error
// conditions are mapped here, in one place, onto the engine's codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/file.h"

namespace isam {

inline constexpr std::size_t kMaxFileNameLength = 64;

// One file of a table: its handle and its full name (at most 64 characters).
struct FileRecord {
  host::File file;
  std::string name;
  bool IsOpen() const { return file.IsOpen(); }
};

class FileLayer {
 public:
  // The operations whose DOS failures map differently.
  enum class Operation { kCreate, kOpen, kClose, kDelete, kOther };

  // Drive not ready -> 10110; then, while the temporary-condition hook is installed, a sharing
  // or lock conflict -> 10140; then the operation's own mapping.
  int MapError(host::DosError dosError, Operation operation) const;

  int Create(FileRecord& record);
  int Open(FileRecord& record, bool readOnly, bool shared);
  int Close(FileRecord& record);
  int Delete(std::string_view name);
  int Size(FileRecord& record, std::uint32_t* size);
  // Short reads give 10070, short writes 10075.
  int Read(FileRecord& record, std::uint32_t position, void* buffer, std::uint32_t length);
  int Write(FileRecord& record, std::uint32_t position, const void* buffer, std::uint32_t length);
  int WriteZeros(FileRecord& record, std::uint32_t position, std::uint32_t length);
  int Truncate(FileRecord& record, std::uint32_t position);
  // Commit first; without it, reopening when allowed; 10150 when neither works.
  int Flush(FileRecord& record, bool noReopen);

  // Installed by the network layer for DOS file sharing (network type 2).
  bool temporaryConditionHook = false;
  // False on a system without a commit service.
  bool commitAvailable = true;

  // Counters for benchmarks and tests.
  std::uint64_t reads = 0;
  std::uint64_t writes = 0;
};

}  // namespace isam
