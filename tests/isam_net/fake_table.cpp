#include "tests/isam_net/fake_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace isam::testing {

FakeTable::FakeTable(const std::string& directory, const std::string& baseName,
                     const std::vector<int>& keyLengths, NetworkLayer network, bool withBlock)
    : network_(network), withBlock_(withBlock), keyLengths_(keyLengths) {
  const std::string base = directory + "/" + baseName;
  // Opening is tried first, so a second table on the same name joins the files of the first.
  for (auto [file, ext] : {std::pair{&dia, ".DIA"}, {&data, ".DAT"}, {&index, ".IX"}}) {
    if (host::File::Open(base + ext, host::Access::kReadWrite, file) != host::DosError::kOk &&
        host::File::Create(base + ext, file) != host::DosError::kOk) {
      throw std::runtime_error("cannot create " + base + ext);
    }
  }
  // Only an empty DIA file gets its zero byte; a later station must not overwrite what is already
  // there.
  if (SizeOf(dia) == 0) WriteBytes(dia, 0, {0});
}

std::uint32_t FakeTable::RowSize() const { return IndexBase(KeyCount() + 1); }

// Sums the rows of the indexes before this one. With key lengths 4 and 2, index 2 starts at 62 * 4
// + 564 = 812, and RowSize, asking for one past the last index, gets 812 + 688 = 1500.
std::uint32_t FakeTable::IndexBase(int indexNumber) const {
  std::uint32_t base = 0;
  for (int i = 1; i < indexNumber; ++i) base += 62 * keyLengths_[i - 1] + 564;
  return base;
}

Code FakeTable::RereadHeader(int header) {
  // The failure comes before the note, so a refused header never shows up in reread. The default
  // of -1 matches no header.
  if (header == failRereadOf) return Code::kShortRead;
  reread.push_back(header);
  return Code::kOk;
}

Code FakeTable::RestoreHeader(int header, host::ConstByteSpan image) {
  restored.push_back(header);
  // The image must hold at least this many bytes; anything beyond them is not written.
  const std::size_t length = header == 0 ? 21 : 26;
  WriteBytes(header == 0 ? data : index, header == 0 ? 0 : IndexBase(header),
             std::vector<std::uint8_t>(image.begin(), image.begin() + length));
  return Code::kOk;
}

std::vector<std::uint8_t> FakeTable::ReadBytes(host::File& file, std::uint64_t position,
                                               std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  std::size_t got = 0;
  EXPECT_EQ(file.ReadAt(position, bytes.data(), length, &got), host::DosError::kOk);
  // A read past the end gives a shorter vector, not zero padding, so comparisons notice missing
  // bytes.
  bytes.resize(got);
  return bytes;
}

void FakeTable::WriteBytes(host::File& file, std::uint64_t position,
                           const std::vector<std::uint8_t>& bytes) {
  std::size_t put = 0;
  EXPECT_EQ(file.WriteAt(position, bytes.data(), bytes.size(), &put), host::DosError::kOk);
}

std::uint64_t FakeTable::SizeOf(host::File& file) {
  std::uint64_t size = 0;
  EXPECT_EQ(file.Size(&size), host::DosError::kOk);
  return size;
}

NetworkLayer Station(std::uint16_t number) {
  NetworkLayer layer;
  layer.stationNumber = number;
  layer.Start(kNetTypeDosSharing);
  layer.lockRetryDelayMilliseconds = 1;
  return layer;
}

}  // namespace isam::testing
