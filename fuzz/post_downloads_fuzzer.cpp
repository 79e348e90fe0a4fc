// VDPOST's posting run in-process on a scratch board: any text as DOWNLOAD.DAT and any journal
// DOWNLOAD.VDJ beside it, as a crashed run or another node may leave one, with the door's tables
// and the board's file database ALLFILES damaged. What must hold:
//   - the run ends normally or with an exit code, never a crash or an access outside a buffer,
//     and tables that were sound pass the table check whatever it did;
//   - a run that ended normally accounts each line of the list at most once (posted, listed
//     already, re-credited, handled before or left to the sysop), and a catalogued file it
//     posted has its description from the catalogue, however damaged the door's tables were
//     (a catalogue that cannot be read ends the run instead), unless the damage is in the
//     catalogue's records themselves, or in its index where the engine cannot tell it from a
//     sound index: a page that still passes the check of a page read from the file (its entries
//     in order, its numbers in range), or a header that the open accepts;
//   - however damaged ALLFILES was, a run into it either ends with an exit code (the damage
//     code on the screen, the repair line on standard error) or posts correctly: every record it
//     adds names a file of the list, and no file gets a second record, unless the damage is in
//     ALLFILES's index where the engine cannot tell it from a sound index (as above);
//   - the run after it, over the same list and the journal it left, changes nothing at all and
//     counts every line as handled before: no file is posted and no account re-credited twice.
//
// Input: byte 0 the board (bit 0 network type 2, bit 1 the board's file database in save mode,
// bit 2 passwords, bit 3 no journal at all), byte 1 the number of bytes of the door's tables to
// damage (bits 0 and 1), each as 4 bytes (the file, a 16-bit offset, the bits to flip), and of
// ALLFILES (bits 2 and 3), each as 4 bytes too (bit 0 of the first: the index file, else the
// data file), a 16-bit length and that much DOWNLOAD.DAT text, then
// journal blocks, each a control byte and 160 bytes. Unless its control byte has bit 0 set, a
// block is made sound before it is written: the header names the list as written and carries
// its checksum; an entry takes the header's journal number, with bit 1 also the checksum of the
// text of line (its line number modulo the lines, from 1), and its own checksum. Damage stays in
// reach without having to guess a checksum.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/known_tables.h"
#include "common/vd_file_record.h"
#include "common/wildcat_file_record.h"
#include "fuzz/support/byte_reader.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/scratch_board.h"
#include "host/byte_fields.h"
#include "host/file_identity.h"
#include "host/text.h"
#include "isam/file/btree_page.h"
#include "isam/pager/page_check.h"
#include "isam/table_names.h"
#include "post/download_list.h"
#include "post/journal.h"
#include "post/journal_format.h"

namespace {

using fuzz_support::BoardChoices;
using fuzz_support::ByteReader;
using fuzz_support::PostingRun;
using fuzz_support::ScratchBoard;
namespace journal = post::journal;

// The lines of a DOS text file as VDPOST reads them: CR LF, CR or LF end a line and a Ctrl-Z
// ends the file.
std::vector<std::string> LinesOf(std::string_view text) {
  text = text.substr(0, text.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n' || c == '\r') {
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  lines.push_back(line);
  return lines;
}

void PutChecksum(journal::Block& block) {
  host::PutLong(block, journal::kChecksumOffset,
                static_cast<std::int32_t>(journal::Crc32(
                    std::span<const std::uint8_t>(block.data(), journal::kChecksumOffset))));
}

std::string JournalFrom(ByteReader& reader, const ScratchBoard& board,
                        const std::vector<std::string>& lines) {
  const host::FileIdentity list = host::IdentifyFile(board.Directory() + "/DOWNLOAD.DAT");
  const post::ListIdentity identity = post::IdentityOfList(list);
  std::string bytes;
  std::uint32_t journalNumber = 0;
  for (int index = 0; !reader.AtEnd(); ++index) {
    const std::uint8_t control = reader.Byte();
    journal::Block block{};
    const std::string_view given = reader.Bytes(journal::kBlockSize);
    std::copy(given.begin(), given.end(), block.begin());
    if ((control & 1) == 0) {
      if (index == 0) {
        journal::Header header;
        header.journalNumber = host::GetLong(block, journal::header_field::kJournalNumber.offset);
        header.listInode = identity.inode;
        header.listSize = identity.size;
        header.listModifiedNanoseconds = identity.modifiedNanoseconds;
        block = journal::EncodeHeader(header);
        journalNumber = header.journalNumber;
      } else {
        std::copy_n("VDJE", 4, block.begin() + journal::entry_field::kTag.offset);
        host::PutLong(block, journal::entry_field::kJournalNumber.offset,
                      static_cast<std::int32_t>(journalNumber));
        if ((control & 2) != 0) {
          const std::uint32_t given_line = static_cast<std::uint32_t>(
              host::GetLong(block, journal::entry_field::kLineNumber.offset));
          const std::uint32_t line = given_line % lines.size();
          host::PutLong(block, journal::entry_field::kLineNumber.offset,
                        static_cast<std::int32_t>(line + 1));
          host::PutLong(block, journal::entry_field::kLineChecksum.offset,
                        static_cast<std::int32_t>(journal::Crc32(lines[line])));
        }
        PutChecksum(block);
      }
    }
    bytes.append(reinterpret_cast<const char*>(block.data()), given.size());
  }
  return bytes;
}

// Whether the byte at `at` of a table's index file lies where damage passes for a sound index:
// in the headers' row (what the open accepts), or in a page that passes the page check.
bool DamageOutOfReach(const common::TableDefinition& definition, const std::string& index,
                      const std::string& data, std::size_t at) {
  std::size_t rowSize = 0;
  for (int i = 0; i < definition.keyCount; ++i) {
    rowSize += static_cast<std::size_t>(isam::page::PageSize(definition.keys[i].keyLength));
  }
  const std::size_t row = at / rowSize;
  if (row == 0) return true;
  std::size_t base = 0;
  for (int i = 0; i < definition.keyCount; ++i) {
    const int keyLength = definition.keys[i].keyLength;
    const auto pageSize = static_cast<std::size_t>(isam::page::PageSize(keyLength));
    if (at % rowSize < base + pageSize) {
      if (row * rowSize + base + pageSize > index.size() || data.size() < 12) return false;
      std::string page = index.substr(row * rowSize + base, pageSize);
      isam::PageBounds bounds;
      bounds.duplicates = definition.keys[i].allowDuplicates != 0;
      bounds.pagesInUse = host::GetLong(
          host::ConstByteSpan(reinterpret_cast<const std::uint8_t*>(index.data()), index.size()),
          base + 8);
      bounds.recordsInUse = host::GetLong(
          host::ConstByteSpan(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), 8);
      return isam::PageIsSound(
          isam::PageView(host::ByteSpan(reinterpret_cast<std::uint8_t*>(page.data()), page.size()),
                         keyLength),
          bounds);
    }
    base += pageSize;
  }
  return false;
}

// The data and index files of the board's file database.
const std::vector<std::string>& WildcatTableFiles() {
  static const std::vector<std::string> files = [] {
    const isam::TableFileNames names = isam::FileNamesOf(ScratchBoard::kWildcatTable);
    return std::vector<std::string>{names.data, names.index};
  }();
  return files;
}

// How many records of each name the board's file database holds.
std::map<std::string, int> RecordsByName(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::map<std::string, int> counts;
  for (const auto& file : files) ++counts[file.first];
  return counts;
}

int LinesAccounted(const post::PostingTally& tally) {
  return tally.posted + tally.alreadyListed + tally.recredited + tally.handledBefore +
         tally.handledElsewhere + tally.leftToTheSysop + tally.setAside;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  ByteReader reader(input, size);
  const std::uint8_t choice = reader.Byte();
  const BoardChoices choices{.networkType = static_cast<std::uint8_t>((choice & 1) != 0 ? 2 : 0),
                             .saveMode = (choice & 2) != 0,
                             .passwords = (choice & 4) != 0};
  ScratchBoard& board = ScratchBoard::Get();
  board.Reset(choices);
  const std::uint8_t damageCounts = reader.Byte();
  const int damages = damageCounts & 3;
  const int wildcatDamages = (damageCounts >> 2) & 3;
  // A description damaged in the catalogue's record is what the catalogue says.
  bool recordsDamaged = false;
  std::vector<std::size_t> indexDamage;
  for (int i = 0; i < damages; ++i) {
    const std::size_t which = reader.Byte() % ScratchBoard::DoorTableFiles().size();
    const std::string& file = ScratchBoard::DoorTableFiles()[which];
    const std::uint16_t offset = reader.Word();
    const std::uint8_t flip = reader.Byte();
    std::string bytes = board.Read(file);
    if (bytes.empty() || flip == 0) continue;
    const std::size_t at = offset % bytes.size();
    bytes[at] ^= static_cast<char>(flip);
    board.Write(file, bytes);
    if (which == 0 && at >= common::kVdFileRecordSize) recordsDamaged = true;
    if (which == 1) indexDamage.push_back(at);
  }
  bool wildcatDamaged = false;
  std::vector<std::size_t> wildcatIndexDamage;
  for (int i = 0; i < wildcatDamages; ++i) {
    const std::size_t which = reader.Byte() & 1;
    const std::string& file = WildcatTableFiles()[which];
    const std::uint16_t offset = reader.Word();
    const std::uint8_t flip = reader.Byte();
    std::string bytes = board.Read(file);
    if (bytes.empty() || flip == 0) continue;
    const std::size_t at = offset % bytes.size();
    bytes[at] ^= static_cast<char>(flip);
    board.Write(file, bytes);
    wildcatDamaged = true;
    if (which == 1) wildcatIndexDamage.push_back(at);
  }
  // Damage in an index that the engine cannot tell from a sound index may answer "not found".
  bool indexDamageOutOfReach = false;
  for (const std::size_t at : indexDamage) {
    indexDamageOutOfReach = indexDamageOutOfReach ||
                            DamageOutOfReach(common::DefinitionOf(common::KnownTable::kDoorFiles),
                                             board.Read(ScratchBoard::DoorTableFiles()[1]),
                                             board.Read(ScratchBoard::DoorTableFiles()[0]), at);
  }
  bool wildcatIndexOutOfReach = false;
  for (const std::size_t at : wildcatIndexDamage) {
    wildcatIndexOutOfReach =
        wildcatIndexOutOfReach ||
        DamageOutOfReach(common::wildcat::FileTableDefinition(), board.Read(WildcatTableFiles()[1]),
                         board.Read(WildcatTableFiles()[0]), at);
  }
  // The records as the damaged file holds them; none when it cannot even be listed (it always
  // holds one), and then what the run added cannot be told from what was there.
  const std::vector<std::pair<std::string, std::string>> before = board.PostedFiles();
  const bool sound = board.CheckTables().empty();
  const std::string text(reader.Bytes(reader.Word()));
  board.Write("DOWNLOAD.DAT", text);
  const std::vector<std::string> lines = LinesOf(text);
  if ((choice & 8) == 0) board.Write(post::kJournalName, JournalFrom(reader, board, lines));

  const PostingRun first = board.Post(choices);
  const std::string afterFirst = board.Contents();
  if (sound) FUZZ_CHECK_SAYING(board.CheckTables().empty(), board.CheckTables());
  if (first.exitCode) return 0;
  FUZZ_CHECK_SAYING(LinesAccounted(first.tally) <= static_cast<int>(lines.size()),
                    first.tally.SummaryLine());
  const std::vector<std::pair<std::string, std::string>> after = board.PostedFiles();
  if (before.empty()) FUZZ_CHECK(wildcatDamaged);
  if (!before.empty()) {
    std::vector<std::string> listedNames;
    for (const std::string& line : lines) {
      listedNames.push_back(host::UpperCase(post::ParseDownloadLine(line).fileName));
    }
    // What the run added: the records of after that before does not hold.
    std::vector<std::pair<std::string, std::string>> added;
    std::vector<std::pair<std::string, std::string>> earlier = before;
    for (const auto& file : after) {
      const auto found = std::find(earlier.begin(), earlier.end(), file);
      if (found != earlier.end()) {
        earlier.erase(found);
      } else {
        added.push_back(file);
      }
    }
    const auto& descriptions = ScratchBoard::CatalogueDescriptions();
    for (const auto& [name, description] : added) {
      FUZZ_CHECK_SAYING(
          std::find(listedNames.begin(), listedNames.end(), name) != listedNames.end(),
          name + " posted, a name no line of the list gives");
      if (recordsDamaged || indexDamageOutOfReach || (name != "GOOD.ZIP" && name != "KEYS.ARC")) {
        continue;
      }
      FUZZ_CHECK_SAYING(
          std::find(descriptions.begin(), descriptions.end(), description) != descriptions.end(),
          name + " posted with the description \"" + description + "\"");
    }
    if (!wildcatIndexOutOfReach) {
      const std::map<std::string, int> earlierCounts = RecordsByName(before);
      for (const auto& [name, count] : RecordsByName(after)) {
        const auto earlierCount = earlierCounts.find(name);
        const int allowed =
            earlierCount == earlierCounts.end() ? 1 : std::max(earlierCount->second, 1);
        FUZZ_CHECK_SAYING(count <= allowed, name + " has " + std::to_string(count) + " records");
      }
    }
  }

  const PostingRun again = board.Post(choices);
  FUZZ_CHECK_SAYING(!again.exitCode, "the run after a run that ended normally ended with " +
                                         std::to_string(again.exitCode.value_or(0)));
  FUZZ_CHECK_SAYING(again.tally.handledBefore == LinesAccounted(again.tally),
                    again.tally.SummaryLine());
  FUZZ_CHECK(board.Contents() == afterFirst);
  return 0;
}
