// Any bytes as MAKEWILD.DAT, after a frame: byte 0 is the length of the WCNODEID value that
// follows (255: WCNODEID unset). The record is the file's first 5379 bytes (a shorter file is
// an I/O failure that ends the run, so it is padded here), its strings stay inside the record,
// the node number follows WCNODEID or the record's default, and NODEINFO.DAT gives that node's
// record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/reporting.h"
#include "common/wildcat_config.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_directory.h"
#include "host/text.h"

namespace {

constexpr std::uint8_t kUnset = 255;
constexpr int kNodes = 256;

std::string StringAt(const std::string& record, std::size_t offset) {
  return record.substr(offset + 1, static_cast<std::uint8_t>(record[offset]));
}

// Record n of NODEINFO.DAT holds the byte n throughout.
std::string NodeInfoFile() {
  std::string bytes;
  for (int node = 0; node < kNodes; ++node) {
    bytes.append(common::kNodeInfoRecordSize, static_cast<char>(node));
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::WriteScratchFile(common::kNodeInfoFileName, NodeInfoFile());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool unset = data[0] == kUnset;
  const std::size_t valueLength = unset ? 0 : std::min<std::size_t>(data[0], input.size());
  // The environment cannot hold a NUL: the value ends there.
  const std::string value(input.substr(0, std::min(valueLength, input.find('\0'))));
  std::string file(input.substr(valueLength));
  if (file.size() < common::kMakewildRecordSize) file.resize(common::kMakewildRecordSize, '\0');
  fuzz_support::WriteScratchFile(common::kMakewildFileName, file);
  if (unset) {
    unsetenv("WCNODEID");
  } else {
    setenv("WCNODEID", value.c_str(), 1);
  }

  const fuzz_support::InScratchDirectory here;
  common::WildcatConfig config;
  common::EndRunIfFailed(common::LoadMakewild(&config));
  const std::string record = file.substr(0, common::kMakewildRecordSize);
  FUZZ_CHECK(std::equal(record.begin(), record.end(), config.makewild.Bytes().begin(),
                        config.makewild.Bytes().end(),
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
  FUZZ_CHECK(config.makewild.FileDatabaseDirectory() ==
             StringAt(record, common::kMakewildFileDatabaseDirectory));
  FUZZ_CHECK(config.makewild.NodeInfoDirectory() ==
             StringAt(record, common::kMakewildNodeInfoDirectory));
  FUZZ_CHECK(config.makewild.NetworkType() ==
             static_cast<std::uint8_t>(record[common::kMakewildNetworkType]));
  FUZZ_CHECK(config.makewild.FileDatabaseMode() ==
             static_cast<std::uint8_t>(record[common::kMakewildFileDatabaseMode]));

  common::GetNodeNumber(&config);
  std::uint8_t expected = 1;
  if (value.empty()) {
    expected = static_cast<std::uint8_t>(record[common::kMakewildDefaultNodeNumber]);
  } else if (const auto number = host::ParseWholeNumber(value)) {
    expected = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*number));
    // The number reads back from its decimal form, whichever way it was written.
    FUZZ_CHECK(host::ParseWholeNumber(std::to_string(*number)) == number);
  }
  FUZZ_CHECK(config.nodeNumber == expected);

  // NODEINFO.DAT where MAKEWILD.DAT says (here: the scratch directory).
  const std::string directory = fuzz_support::ScratchDirectory() + "/";
  std::uint8_t* bytes = config.makewild.MutableBytes();
  bytes[common::kMakewildNodeInfoDirectory] = static_cast<std::uint8_t>(directory.size());
  std::copy(directory.begin(), directory.end(), bytes + common::kMakewildNodeInfoDirectory + 1);
  common::EndRunIfFailed(common::LoadNodeInfo(&config));
  FUZZ_CHECK(std::all_of(config.nodeInfo.begin(), config.nodeInfo.end(),
                         [&](std::uint8_t b) { return b == config.nodeNumber; }));
  common::EndRunIfFailed(config.Close());
  return 0;
}
