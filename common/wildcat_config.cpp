#include "common/wildcat_config.h"

#include "common/reporting.h"
#include "host/byte_fields.h"
#include "host/dos_error.h"
#include "host/runtime.h"
#include "host/text.h"

namespace common {

std::string MakewildRecord::StringAt(std::size_t offset) const {
  return host::GetString(bytes_, offset, bytes_.size() - offset - 1);
}

void WildcatConfig::Close() {
  if (nodeInfoFile.IsOpen()) {
    host::CheckIo(nodeInfoFile.Close(), std::string("CLOSE ") + kNodeInfoFileName);
  }
  if (makewildFile.IsOpen()) {
    host::CheckIo(makewildFile.Close(), std::string("CLOSE ") + kMakewildFileName);
  }
}

void LoadMakewild(WildcatConfig* config) {
  const host::SearchResult hit = host::SearchFile(kMakewildFileName);
  if (!hit.found) FatalError("Could Not Find " + hit.name);
  const std::string place = std::string(kMakewildFileName);
  host::CheckIo(host::File::Open(hit.name, host::Access::kReadOnly, &config->makewildFile),
                "OPEN " + place);
  std::size_t got = 0;
  host::CheckIo(
      config->makewildFile.ReadAt(0, config->makewild.MutableBytes(), kMakewildRecordSize, &got),
      "READ " + place);
  if (got < kMakewildRecordSize) host::RuntimeError(host::IoError::kDiskRead, "READ " + place);
}

void GetNodeNumber(WildcatConfig* config) {
  const std::optional<std::string> value = host::GetEnvironment("WCNODEID");
  if (!value || value->empty()) {
    config->nodeNumber = config->makewild.DefaultNodeNumber();
    return;
  }
  if (const std::optional<std::int32_t> number = host::ParseWholeNumber(*value)) {
    config->nodeNumber = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*number) & 0xFF);
  }
}

void LoadNodeInfo(WildcatConfig* config) {
  const std::string name = config->makewild.NodeInfoDirectory() + kNodeInfoFileName;
  if (!host::FileExists(name)) FatalError("Could Not Find " + name);
  const std::string place = std::string(kNodeInfoFileName);
  host::CheckIo(host::File::Open(name, host::Access::kReadOnly, &config->nodeInfoFile),
                "OPEN " + place);
  std::size_t got = 0;
  const std::uint64_t position = std::uint64_t{config->nodeNumber} * kNodeInfoRecordSize;
  host::CheckIo(
      config->nodeInfoFile.ReadAt(position, config->nodeInfo.data(), kNodeInfoRecordSize, &got),
      "READ " + place);
  if (got < kNodeInfoRecordSize) host::RuntimeError(host::IoError::kDiskRead, "READ " + place);
}

}  // namespace common
