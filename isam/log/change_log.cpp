#include "isam/log/change_log.h"

#include <algorithm>

#include "host/dos_error.h"
#include "isam/file/file_layer.h"
#include "isam/net/dia_layout.h"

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

Code Append(host::File& dia, const std::vector<std::uint8_t>& entry) {
  std::uint64_t size = 0;
  Code result = CodeFromDos(dia.Size(&size), FileOperation::kOther);
  if (result != Code::kOk) return result;
  if (size > kLogOffset) {
    // A station area there (a table also shared with Net where no network runs) is no log: the
    // first entry must go to offset 1, where a replay looks for it.
    std::uint8_t word[2];
    result = dia::ReadExact(dia, kLogOffset, word, sizeof word);
    if (result == Code::kOk && GetWord(word) == kEndWord) result = dia::Truncate(dia, kLogOffset);
    if (result == Code::kOk) result = CodeFromDos(dia.Size(&size), FileOperation::kOther);
    if (result != Code::kOk) return result;
  }
  // The log starts right after the gate byte, whatever a cut-short file holds.
  return dia::WriteExact(dia, std::max(size, kLogOffset), entry.data(), entry.size());
}

Code Reset(SharedTable& table) {
  Code result = dia::Truncate(table.DiaFile(), kLogOffset);
  if (result == Code::kOk && !table.SharedOnNetwork()) result = dia::Flush(table.DiaFile());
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
Code ReadLogBytes(host::File& dia, std::uint64_t position, std::uint8_t* buffer, std::size_t length,
                  bool* ended) {
  Code result = dia::ReadExact(dia, position, buffer, length);
  if (result == Code::kShortRead) {
    *ended = true;
    return Code::kOk;
  }
  return result == Code::kOk ? Code::kOk : Code::kReplayFailed;
}

Code ReplayPage(SharedTable& table, std::uint64_t* position, std::uint16_t count, bool* ended) {
  host::File& dia = table.DiaFile();
  std::uint8_t head[4];
  Code result = ReadLogBytes(dia, *position + 2, head, sizeof head, ended);
  if (result != Code::kOk || *ended) return result;
  const int index = GetWord(head);
  if (index < 1 || index > table.KeyCount()) return Code::kReplayFailed;
  const int keyLength = table.KeyLength(index);
  const std::size_t itemsLength = count * ItemBytes(keyLength);
  std::vector<std::uint8_t> rest(itemsLength + 8);
  result = ReadLogBytes(dia, *position + kPageImageItemsOffset, rest.data(), rest.size(), ended);
  if (result != Code::kOk || *ended) return result;
  const std::int32_t pageNumber = GetLong(&rest[itemsLength]);
  const std::int32_t leftmost = GetLong(&rest[itemsLength + 4]);
  if (pageNumber < 1) return Code::kReplayFailed;
  std::vector<std::uint8_t> stored(kPageHeadBytes + itemsLength);
  PutWord(&stored[0], count);
  PutLong(&stored[2], leftmost);
  std::copy(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(itemsLength),
            stored.begin() + kPageHeadBytes);
  const std::uint64_t place = static_cast<std::uint64_t>(pageNumber) * table.RowSize() +
                              table.IndexBase(index);
  if (!WithinFile(table.IndexFile(), place, stored.size())) return Code::kReplayFailed;
  if (dia::WriteExact(table.IndexFile(), place, stored.data(), stored.size()) != Code::kOk) {
    return Code::kReplayFailed;
  }
  *position += PageImageSize(count, keyLength);
  return Code::kOk;
}

Code ReplayHeader(SharedTable& table, std::uint64_t* position, bool* ended) {
  std::uint8_t entry[kHeaderImageSize];
  Code result = ReadLogBytes(table.DiaFile(), *position, entry, sizeof entry, ended);
  if (result != Code::kOk || *ended) return result;
  const int header = GetWord(&entry[kHeaderImageNumberOffset]);
  if (header > table.KeyCount()) return Code::kReplayFailed;
  const std::uint8_t* image = &entry[kHeaderImageHeaderOffset];
  const std::int32_t link = GetLong(&entry[kHeaderImageLinkOffset]);
  if (link != kNoLink) {
    // The slot that the interrupted allocation took from the free chain gets its link back.
    const std::int32_t freeHead = GetLong(image);
    if (freeHead < 1) return Code::kReplayFailed;
    std::uint8_t linkBytes[4];
    PutLong(linkBytes, link);
    host::File& file = header == 0 ? table.DataFile() : table.IndexFile();
    const std::uint64_t place =
        header == 0 ? static_cast<std::uint64_t>(freeHead) * table.RecordLength()
                    : static_cast<std::uint64_t>(freeHead) * table.RowSize() +
                          table.IndexBase(header);
    if (!WithinFile(file, place, sizeof linkBytes) ||
        dia::WriteExact(file, place, linkBytes, sizeof linkBytes) != Code::kOk) {
      return Code::kReplayFailed;
    }
  }
  if (table.RestoreHeader(header, image) != Code::kOk) return Code::kReplayFailed;
  *position += kHeaderImageSize;
  return Code::kOk;
}

}  // namespace

Code Replay(SharedTable& table) {
  if (table.ReadOnly()) return Code::kReplayOnReadOnly;
  table.DropAllPages();
  host::File& dia = table.DiaFile();
  const std::uint8_t zero = 0;
  if (dia::WriteExact(dia, 0, &zero, 1) != Code::kOk) return Code::kReplayFailed;
  std::uint64_t position = kLogOffset;
  for (bool ended = false; !ended;) {
    std::uint8_t wordBytes[2];
    Code result = ReadLogBytes(dia, position, wordBytes, sizeof wordBytes, &ended);
    if (result != Code::kOk) return result;
    if (ended) break;
    const std::uint16_t word = GetWord(wordBytes);
    if (word >= 1 && word <= kMostItems) {
      result = ReplayPage(table, &position, word, &ended);
    } else if (word == kHeaderImageWord) {
      result = ReplayHeader(table, &position, &ended);
    } else if (word == kEndWord) {
      break;
    } else {
      return Code::kReplayFailed;
    }
    if (result != Code::kOk) return result;
  }
  if (!table.SharedOnNetwork()) {
    if (table.WriteDataHeaderAfterReplay() != Code::kOk) return Code::kReplayFailed;
    if (dia::Flush(table.DataFile()) != Code::kOk) return Code::kReplayFailed;
    if (table.KeyCount() > 0 && dia::Flush(table.IndexFile()) != Code::kOk) {
      return Code::kReplayFailed;
    }
  }
  return Reset(table) == Code::kOk ? Code::kOk : Code::kReplayFailed;
}

}  // namespace isam::change_log
