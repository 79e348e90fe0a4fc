#include "isam/log/change_log.h"

#include <algorithm>

#include "host/dos_error.h"
#include "isam/net/dia_layout.h"
#include "isam/net/network_codes.h"

namespace isam::change_log {

using dia::GetLong;
using dia::GetWord;
using dia::PutLong;
using dia::PutWord;

std::vector<std::uint8_t> EncodeHeaderImage(int headerNumber, const std::uint8_t* header,
                                            std::int32_t link) {
  std::vector<std::uint8_t> entry(kHeaderImageSize, 0);
  PutWord(&entry[0], kHeaderImageWord);
  PutWord(&entry[kHeaderImageNumberOffset], static_cast<std::uint16_t>(headerNumber));
  const std::size_t kept = headerNumber == 0 ? kDataHeaderBytes : kHeaderBytes;
  std::copy(header, header + kept, entry.begin() + kHeaderImageHeaderOffset);
  if (headerNumber == 0) entry[kHeaderImageHeaderOffset + kDataDirtyFlagOffset] = 0;
  PutLong(&entry[kHeaderImageLinkOffset], link);
  return entry;
}

std::vector<std::uint8_t> EncodePageImage(int indexNumber, std::int32_t pageNumber,
                                          const std::uint8_t* storedPage, int keyLength) {
  const std::uint16_t count = GetWord(storedPage);
  const std::int32_t leftmost = GetLong(storedPage + 2);
  const std::size_t itemsLength = count * ItemBytes(keyLength);
  std::vector<std::uint8_t> entry(PageImageSize(count, keyLength), 0);
  PutWord(&entry[0], count);
  PutWord(&entry[kPageImageIndexOffset], static_cast<std::uint16_t>(indexNumber));
  PutWord(&entry[4], static_cast<std::uint16_t>(static_cast<std::uint32_t>(leftmost) >> 16));
  std::copy(storedPage + kPageHeadBytes, storedPage + kPageHeadBytes + itemsLength,
            entry.begin() + kPageImageItemsOffset);
  PutLong(&entry[kPageImageItemsOffset + itemsLength], pageNumber);
  PutLong(&entry[kPageImageItemsOffset + itemsLength + 4], leftmost);
  return entry;
}

int Append(host::File& dia, const std::vector<std::uint8_t>& entry) {
  std::uint64_t size = 0;
  int result = net::EngineCodeFromDos(dia.Size(&size));
  if (result != net::kOk) return result;
  if (size > kLogOffset) {
    // A station area there (a table also shared with Net where no network runs) is no log: the
    // first entry must go to offset 1, where a replay looks for it.
    std::uint8_t word[2];
    result = dia::ReadExact(dia, kLogOffset, word, sizeof word);
    if (result == net::kOk && GetWord(word) == kEndWord) result = dia::Truncate(dia, kLogOffset);
    if (result == net::kOk) result = net::EngineCodeFromDos(dia.Size(&size));
    if (result != net::kOk) return result;
  }
  // The log starts right after the gate byte, whatever a cut-short file holds.
  return dia::WriteExact(dia, std::max(size, kLogOffset), entry.data(), entry.size());
}

int Reset(SharedTable& table) {
  int result = dia::Truncate(table.DiaFile(), kLogOffset);
  if (result == net::kOk && !table.SharedOnNetwork()) result = dia::Flush(table.DiaFile());
  return result;
}

bool OperationLog::PageLogged(int index, std::int32_t page) const {
  return std::find(pages_.begin(), pages_.end(), std::make_pair(index, page)) != pages_.end();
}

namespace {

// A logged image always describes a place that existed before the interrupted change; one that
// lies beyond the file's end comes from a damaged log and is not written.
bool WithinFile(host::File& file, std::uint64_t position, std::size_t length) {
  std::uint64_t size = 0;
  return file.Size(&size) == host::DosError::kOk && position + length <= size;
}

// Reads length bytes of the log; *ended is set when the file ends first (a log whose last entry
// never reached the file counts as complete).
int ReadLogBytes(host::File& dia, std::uint64_t position, std::uint8_t* buffer,
                 std::size_t length, bool* ended) {
  int result = dia::ReadExact(dia, position, buffer, length);
  if (result == net::kShortRead) {
    *ended = true;
    return net::kOk;
  }
  return result == net::kOk ? net::kOk : net::kReplayFailed;
}

int ReplayPage(SharedTable& table, std::uint64_t* position, std::uint16_t count, bool* ended) {
  host::File& dia = table.DiaFile();
  std::uint8_t head[4];
  int result = ReadLogBytes(dia, *position + 2, head, sizeof head, ended);
  if (result != net::kOk || *ended) return result;
  const int index = GetWord(head);
  if (index < 1 || index > table.KeyCount()) return net::kReplayFailed;
  const int keyLength = table.KeyLength(index);
  const std::size_t itemsLength = count * ItemBytes(keyLength);
  std::vector<std::uint8_t> rest(itemsLength + 8);
  result = ReadLogBytes(dia, *position + kPageImageItemsOffset, rest.data(), rest.size(), ended);
  if (result != net::kOk || *ended) return result;
  const std::int32_t pageNumber = GetLong(&rest[itemsLength]);
  const std::int32_t leftmost = GetLong(&rest[itemsLength + 4]);
  if (pageNumber < 1) return net::kReplayFailed;
  std::vector<std::uint8_t> stored(kPageHeadBytes + itemsLength);
  PutWord(&stored[0], count);
  PutLong(&stored[2], leftmost);
  std::copy(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(itemsLength),
            stored.begin() + kPageHeadBytes);
  const std::uint64_t place = static_cast<std::uint64_t>(pageNumber) * table.RowSize() +
                              table.IndexBase(index);
  if (!WithinFile(table.IndexFile(), place, stored.size())) return net::kReplayFailed;
  if (dia::WriteExact(table.IndexFile(), place, stored.data(), stored.size()) != net::kOk) {
    return net::kReplayFailed;
  }
  *position += PageImageSize(count, keyLength);
  return net::kOk;
}

int ReplayHeader(SharedTable& table, std::uint64_t* position, bool* ended) {
  std::uint8_t entry[kHeaderImageSize];
  int result = ReadLogBytes(table.DiaFile(), *position, entry, sizeof entry, ended);
  if (result != net::kOk || *ended) return result;
  const int header = GetWord(&entry[kHeaderImageNumberOffset]);
  if (header > table.KeyCount()) return net::kReplayFailed;
  const std::uint8_t* image = &entry[kHeaderImageHeaderOffset];
  const std::int32_t link = GetLong(&entry[kHeaderImageLinkOffset]);
  if (link != kNoLink) {
    // The slot that the interrupted allocation took from the free chain gets its link back.
    const std::int32_t freeHead = GetLong(image);
    if (freeHead < 1) return net::kReplayFailed;
    std::uint8_t linkBytes[4];
    PutLong(linkBytes, link);
    host::File& file = header == 0 ? table.DataFile() : table.IndexFile();
    const std::uint64_t place =
        header == 0 ? static_cast<std::uint64_t>(freeHead) * table.RecordLength()
                    : static_cast<std::uint64_t>(freeHead) * table.RowSize() +
                          table.IndexBase(header);
    if (!WithinFile(file, place, sizeof linkBytes) ||
        dia::WriteExact(file, place, linkBytes, sizeof linkBytes) != net::kOk) {
      return net::kReplayFailed;
    }
  }
  if (table.RestoreHeader(header, image) != net::kOk) return net::kReplayFailed;
  *position += kHeaderImageSize;
  return net::kOk;
}

}  // namespace

int Replay(SharedTable& table) {
  if (table.ReadOnly()) return net::kReplayOnReadOnly;
  table.DropAllPages();
  host::File& dia = table.DiaFile();
  const std::uint8_t zero = 0;
  if (dia::WriteExact(dia, 0, &zero, 1) != net::kOk) return net::kReplayFailed;
  std::uint64_t position = kLogOffset;
  for (bool ended = false; !ended;) {
    std::uint8_t wordBytes[2];
    int result = ReadLogBytes(dia, position, wordBytes, sizeof wordBytes, &ended);
    if (result != net::kOk) return result;
    if (ended) break;
    const std::uint16_t word = GetWord(wordBytes);
    if (word >= 1 && word <= kMostItems) {
      result = ReplayPage(table, &position, word, &ended);
    } else if (word == kHeaderImageWord) {
      result = ReplayHeader(table, &position, &ended);
    } else if (word == kEndWord) {
      break;
    } else {
      return net::kReplayFailed;
    }
    if (result != net::kOk) return result;
  }
  if (!table.SharedOnNetwork()) {
    if (table.WriteDataHeaderAfterReplay() != net::kOk) return net::kReplayFailed;
    if (dia::Flush(table.DataFile()) != net::kOk) return net::kReplayFailed;
    if (table.KeyCount() > 0 && dia::Flush(table.IndexFile()) != net::kOk) {
      return net::kReplayFailed;
    }
  }
  return Reset(table) == net::kOk ? net::kOk : net::kReplayFailed;
}

}  // namespace isam::change_log
