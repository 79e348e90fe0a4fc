/*
 * Keeps the progress of lines in a file of equal blocks, a header followed by appended entries,
 * and shares it between runs through byte-range locks. Open settles whether the file belongs to
 * the list. After that, Progress and Append first catch up through ReadNewEntries, which replays
 * new entries into lines_ in file order and moves readOffset_ past them. A line should be claimed
 * before its progress is asked for, so that no other run moves it on meanwhile. Once superseded_
 * is set, Claim, Progress and Append report success without touching the file.
 */
#include "post/journal.h"

#include <algorithm>
#include <vector>

#include "host/runtime.h"

namespace post {
namespace {

using journal::kBlockSize;

// The locks lie far past any size the file reaches, so that they never cover its bytes: one
// byte for the file itself, then one byte per line number.
constexpr std::uint64_t kFileLockOffset = std::uint64_t{1} << 40;
constexpr std::uint64_t kLineLockBase = kFileLockOffset + 1;
constexpr std::size_t kBlocksPerRead = 64;

JournalResult Failed(host::DosError error, const char* operation) {
  return {host::IoErrorOf(error), operation};
}

std::uint64_t LineLockOffset(std::int32_t lineNumber) {
  // The unsigned cast keeps a negative number from reaching below the base: -1 becomes 4294967295.
  return kLineLockBase + static_cast<std::uint32_t>(lineNumber);
}

bool BelongsTo(const journal::Header& header, const ListIdentity& list) {
  // All three must match, so a list rewritten at the same size but with a new modification time
  // gets a new journal.
  return header.listInode == list.inode && header.listSize == list.size &&
         header.listModifiedNanoseconds == list.modifiedNanoseconds;
}

}  // namespace

ListIdentity IdentityOfList(const host::FileIdentity& file) {
  return {file.inode, file.size, file.modifiedNanoseconds};
}

void LineProgress::Apply(const journal::Entry& entry) {
  using journal::Step;
  // Worked out for every entry but used only by the two announcement steps; for the others the
  // detail byte has a different meaning.
  const std::size_t bulletin =
      entry.detail == static_cast<std::uint8_t>(journal::Bulletin::kAnsi) ? 1 : 0;
  switch (entry.step) {
    case Step::kFinished:
      finished = true;
      outcome = static_cast<journal::Outcome>(entry.detail);
      break;
    case Step::kRecreditIntended:
      recreditIntended = true;
      accountRecordNumber = entry.recordNumber;
      accountBefore = entry.accountBefore;
      accountAfter = entry.accountAfter;
      break;
    // The record number goes back to 0 because one noted for an earlier attempt does not belong to
    // this one.
    case Step::kPostingBegun:
      postingBegun = true;
      expectedRecordNumber = entry.recordNumber;
      recordChecksum = entry.recordChecksum;
      recordNumber = 0;
      break;
    case Step::kRecordAdded:
      recordNumber = entry.recordNumber;
      break;
    case Step::kPostingReported:
      reported = true;
      break;
    case Step::kAnnouncing:
      announcingFrom[bulletin] = entry.bulletinSize;
      break;
    case Step::kSettingAside:
      settingAsideFrom = entry.bulletinSize;
      break;
    case Step::kAnnounced:
      announced[bulletin] = true;
      break;
  }
}

template <typename Body>
JournalResult Journal::UnderFileLock(Body body) {
  // Every holder keeps this lock only for a read or an append, so waiting for it ends soon.
  if (const host::DosError locked = file_.LockRegionWaiting(kFileLockOffset, 1);
      locked != host::DosError::kOk) {
    return Failed(locked, "LOCK");
  }
  // The lock is given back even when the body fails, and the body's error then takes precedence
  // over one from unlocking. Bodies call ReadNewEntries and BeginAfresh directly, which take no
  // lock themselves and count on this one.
  const JournalResult result = body();
  const host::DosError unlocked = file_.UnlockRegion(kFileLockOffset, 1);
  if (!result.ok()) return result;
  if (unlocked != host::DosError::kOk) return Failed(unlocked, "UNLOCK");
  return {};
}

JournalResult Journal::Open(std::string_view name, const ListIdentity& list, Journal* out) {
  Journal journal;
  journal.name_ = std::string(name);
  host::DosError error = host::File::Open(name, host::Access::kReadWrite, &journal.file_);
  if (error == host::DosError::kFileNotFound) {
    error = host::File::CreateNew(name, &journal.file_);
    // Another run created it in the same moment.
    if (error == host::DosError::kAccessDenied && host::FileExists(name)) {
      error = host::File::Open(name, host::Access::kReadWrite, &journal.file_);
    }
  }
  if (error != host::DosError::kOk) return Failed(error, "OPEN");
  // The header is judged and, if need be, replaced under one lock. Of two runs opening a new
  // journal together, the second therefore finds the first one's header and joins it instead of
  // truncating it.
  const JournalResult opened = journal.UnderFileLock([&]() -> JournalResult {
    journal::Block block{};
    std::size_t got = 0;
    if (const host::DosError read = journal.file_.ReadAt(0, block.data(), kBlockSize, &got);
        read != host::DosError::kOk) {
      return Failed(read, "READ");
    }
    const std::optional<journal::Header> header =
        got == kBlockSize ? journal::DecodeHeader(block) : std::nullopt;
    // A file just created is empty, so the short read gives no header and it is begun here as
    // well.
    if (!header || !BelongsTo(*header, list)) return journal.BeginAfresh(list);
    journal.header_ = *header;
    journal.readOffset_ = kBlockSize;
    return journal.ReadNewEntries();
  });
  // On failure *out is left untouched.
  if (!opened.ok()) return opened;
  *out = std::move(journal);
  return {};
}

JournalResult Journal::BeginAfresh(const ListIdentity& list) {
  header_ = journal::Header{};
  do {
    // A new number for each beginning is what tells this journal's entries from leftovers and lets
    // other runs notice the change. Zero is drawn again, so no journal begun here carries it.
    header_.journalNumber = host::UnpredictableNumber();
  } while (header_.journalNumber == 0);
  header_.listInode = list.inode;
  header_.listSize = list.size;
  header_.listModifiedNanoseconds = list.modifiedNanoseconds;
  // A crash between the two writes leaves a journal without a header, which the next run begins
  // afresh in its turn: it held nothing of this list.
  if (const host::DosError cut = file_.Truncate(0); cut != host::DosError::kOk) {
    return Failed(cut, "WRITE");
  }
  const journal::Block block = journal::EncodeHeader(header_);
  std::size_t put = 0;
  if (const host::DosError written = file_.WriteAt(0, block.data(), kBlockSize, &put);
      written != host::DosError::kOk) {
    return Failed(written, "WRITE");
  }
  if (put != kBlockSize) return {host::IoError::kDiskWrite, "WRITE"};
  // The header is forced out before any entry can follow it.
  if (const host::DosError flushed = file_.Flush(); flushed != host::DosError::kOk) {
    return Failed(flushed, "WRITE");
  }
  readOffset_ = kBlockSize;
  lines_.clear();
  begunAfresh_ = true;
  return {};
}

JournalResult Journal::ReadNewEntries() {
  journal::Block first{};
  std::size_t got = 0;
  if (const host::DosError read = file_.ReadAt(0, first.data(), kBlockSize, &got);
      read != host::DosError::kOk) {
    return Failed(read, "READ");
  }
  const std::optional<journal::Header> header =
      got == kBlockSize ? journal::DecodeHeader(first) : std::nullopt;
  // The file can be begun afresh between two looks, so the header is compared each time before
  // readOffset_ is relied on. This returns success, so callers must test superseded_ as well.
  if (!header || *header != header_) {
    superseded_ = true;
    return {};
  }
  std::uint64_t size = 0;
  if (const host::DosError sized = file_.Size(&size); sized != host::DosError::kOk) {
    return Failed(sized, "READ");
  }
  std::vector<std::uint8_t> blocks;
  // Only whole blocks: a torn one at the end is the next append's place.
  while (readOffset_ + kBlockSize <= size) {
    // At most 64 blocks are read at a time: 150 unread ones take reads of 64, 64 and 22.
    const std::uint64_t whole = (size - readOffset_) / kBlockSize;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(whole, kBlocksPerRead));
    blocks.resize(count * kBlockSize);
    if (const host::DosError read = file_.ReadAt(readOffset_, blocks.data(), blocks.size(), &got);
        read != host::DosError::kOk) {
      return Failed(read, "READ");
    }
    if (got != blocks.size()) return {host::IoError::kDiskRead, "READ"};
    for (std::size_t at = 0; at < blocks.size(); at += kBlockSize) {
      const std::span<const std::uint8_t, kBlockSize> block(blocks.data() + at, kBlockSize);
      const std::optional<journal::Entry> entry = journal::DecodeEntry(block);
      // Entries of an earlier journal, or damaged ones, are passed over.
      if (!entry || entry->journalNumber != header_.journalNumber) continue;
      // The text's checksum is part of the key, so the same line number with different text has
      // separate progress.
      lines_[{entry->lineNumber, entry->lineChecksum}].Apply(*entry);
    }
    // Blocks that were passed over count as read too and are not looked at again.
    readOffset_ += blocks.size();
  }
  return {};
}

JournalResult Journal::Claim(std::int32_t lineNumber, bool* claimed) {
  *claimed = true;
  // A superseded run is told that it has the line although no lock was taken.
  if (superseded_) return {};
  const host::DosError locked = file_.LockRegion(LineLockOffset(lineNumber), 1);
  // Another run's hold is an ordinary answer, not an error; the caller sees it only in *claimed.
  if (locked == host::DosError::kLockViolation) {
    *claimed = false;
    return {};
  }
  if (locked != host::DosError::kOk) return Failed(locked, "LOCK");
  claimed_.insert(lineNumber);
  return {};
}

JournalResult Journal::Release(std::int32_t lineNumber) {
  // Releasing a line that was not claimed does nothing. Superseding is not tested here, so locks
  // taken before it are still given back.
  if (claimed_.erase(lineNumber) == 0) return {};
  const host::DosError unlocked = file_.UnlockRegion(LineLockOffset(lineNumber), 1);
  if (unlocked != host::DosError::kOk) return Failed(unlocked, "UNLOCK");
  return {};
}

JournalResult Journal::Progress(std::int32_t lineNumber, std::uint32_t lineChecksum,
                                LineProgress* progress) {
  *progress = LineProgress{};
  if (superseded_) return {};
  const JournalResult read = UnderFileLock([&] { return ReadNewEntries(); });
  // When the journal turns out to be superseded during this look, the progress stays empty, as for
  // a line without entries.
  if (!read.ok() || superseded_) return read;
  if (const auto found = lines_.find({lineNumber, lineChecksum}); found != lines_.end()) {
    *progress = found->second;
  }
  return {};
}

JournalResult Journal::Append(journal::Entry entry, bool forced) {
  if (superseded_) return {};
  return UnderFileLock([&]() -> JournalResult {
    // Catching up first puts readOffset_ behind the last whole block, so the entry overwrites no
    // other run's and takes the place of a torn block.
    if (const JournalResult read = ReadNewEntries(); !read.ok() || superseded_) return read;
    entry.journalNumber = header_.journalNumber;
    const journal::Block block = journal::EncodeEntry(entry);
    std::size_t put = 0;
    if (const host::DosError written = file_.WriteAt(readOffset_, block.data(), kBlockSize, &put);
        written != host::DosError::kOk) {
      return Failed(written, "WRITE");
    }
    // readOffset_ has not moved yet, so the next append writes over the incomplete block.
    if (put != kBlockSize) return {host::IoError::kDiskWrite, "WRITE"};
    if (forced) {
      if (const host::DosError flushed = file_.Flush(); flushed != host::DosError::kOk) {
        return Failed(flushed, "WRITE");
      }
    }
    readOffset_ += kBlockSize;
    // The offset is now past this entry, and ReadNewEntries will not read it back, so it is
    // applied to lines_ directly.
    lines_[{entry.lineNumber, entry.lineChecksum}].Apply(entry);
    return {};
  });
}

}  // namespace post
