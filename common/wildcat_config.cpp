/*
 * Loads Wildcat's configuration into one WildcatConfig in three dependent steps. LoadMakewild
 * comes first, because its record supplies both the default node number and the directory of the
 * node file. GetNodeNumber must follow before LoadNodeInfo, which uses the number to choose the
 * record it reads. Close ends the use of both files.
 */
#include "common/wildcat_config.h"

#include "host/byte_fields.h"
#include "host/dos_error.h"
#include "host/runtime.h"
#include "host/text.h"

namespace common {

std::string MakewildRecord::StringAt(std::size_t offset) const {
  // The limit is what remains of the record after the length byte, 5147 bytes for offset 231, so a
  // length byte of up to 255 always fits.
  return host::GetString(bytes_, offset, bytes_.size() - offset - 1);
}

Outcome WildcatConfig::Close() {
  // The IsOpen tests let Close follow a load that stopped halfway.
  if (nodeInfoFile.IsOpen()) {
    if (Outcome closed = IoOutcome(nodeInfoFile.Close(), std::string("CLOSE ") + kNodeInfoFileName);
        closed.Failed()) {
      return closed;
    }
  }
  if (makewildFile.IsOpen()) {
    return IoOutcome(makewildFile.Close(), std::string("CLOSE ") + kMakewildFileName);
  }
  return {};
}

Outcome LoadMakewild(WildcatConfig* config) {
  const host::SearchResult hit = host::SearchFile(kMakewildFileName);
  if (!hit.found) return Outcome::FatalError("Could Not Find " + hit.name);
  const std::string place = std::string(kMakewildFileName);
  if (Outcome opened =
          IoOutcome(host::File::Open(hit.name, host::Access::kReadOnly, &config->makewildFile),
                    "OPEN " + place);
      opened.Failed()) {
    return opened;
  }
  std::size_t got = 0;
  if (Outcome read = IoOutcome(config->makewildFile.ReadAt(0, config->makewild.MutableBytes(),
                                                           kMakewildRecordSize, &got),
                               "READ " + place);
      read.Failed()) {
    return read;
  }
  // A file that ends early may give fewer bytes without a read error, so the count is tested as
  // well.
  if (got < kMakewildRecordSize) {
    return Outcome::RuntimeError(host::IoError::kDiskRead, "READ " + place);
  }
  return {};
}

void GetNodeNumber(WildcatConfig* config) {
  const std::optional<std::string> value = host::GetEnvironment("WCNODEID");
  if (!value || value->empty()) {
    config->nodeNumber = config->makewild.DefaultNodeNumber();
    return;
  }
  if (const std::optional<std::int32_t> number = host::ParseWholeNumber(*value)) {
    // Only the low 8 bits are kept: "300" gives node 44 and "-1" gives 255.
    config->nodeNumber = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*number) & 0xFF);
  }
}

Outcome LoadNodeInfo(WildcatConfig* config) {
  // The directory is joined as it stands, so it has to end in its own backslash.
  const std::string name = config->makewild.NodeInfoDirectory() + kNodeInfoFileName;
  if (!host::FileExists(name)) return Outcome::FatalError("Could Not Find " + name);
  const std::string place = std::string(kNodeInfoFileName);
  if (Outcome opened = IoOutcome(
          host::File::Open(name, host::Access::kReadOnly, &config->nodeInfoFile), "OPEN " + place);
      opened.Failed()) {
    return opened;
  }
  std::size_t got = 0;
  // Records are counted from 0 with no header before them: node 3 starts at byte 714.
  const std::uint64_t position = std::uint64_t{config->nodeNumber} * kNodeInfoRecordSize;
  if (Outcome read = IoOutcome(
          config->nodeInfoFile.ReadAt(position, config->nodeInfo.data(), kNodeInfoRecordSize, &got),
          "READ " + place);
      read.Failed()) {
    return read;
  }
  if (got < kNodeInfoRecordSize) {
    return Outcome::RuntimeError(host::IoError::kDiskRead, "READ " + place);
  }
  return {};
}

}  // namespace common
