// DOWNLOAD.VDJ, the bookkeeping that makes a second run over the same DOWNLOAD.DAT safe: which
// lines are finished and, for a line cut short, how far its handling got. Several runs (on
// several nodes) may use one journal at once: a run claims a line for as long as it handles it
// (a byte-range lock per line, refused at once when another run holds it), and the file is read
// and appended to under a short lock of its own, under which no run waits for anything else.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "host/file.h"
#include "host/file_identity.h"
#include "host/io_error.h"
#include "post/journal_format.h"

namespace post {

inline constexpr const char* kJournalName = "DOWNLOAD.VDJ";

// The list a journal belongs to. The device is left out: the journal lies beside the list on the
// same file system, and device numbers differ between the machines that mount a shared drive and
// may change when a machine restarts.
struct ListIdentity {
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
};
ListIdentity IdentityOfList(const host::FileIdentity& file);

// What the journal holds for one line (entries of the same line number and text).
struct LineProgress {
  bool finished = false;
  journal::Outcome outcome = journal::Outcome::kNone;

  bool recreditIntended = false;
  std::int32_t accountRecordNumber = 0;
  journal::AccountImage accountBefore{};
  journal::AccountImage accountAfter{};

  bool postingBegun = false;
  std::int32_t expectedRecordNumber = 0;
  std::uint32_t recordChecksum = 0;
  std::int32_t recordNumber = 0;  // 0 until the record is known to be in the table
  bool reported = false;
  // Per bulletin (plain, ANSI): its size before the announcement, once one was about to be made.
  std::array<std::optional<std::uint64_t>, 2> announcingFrom;
  std::array<bool, 2> announced{};
  // DOWNLOAD.BAD's size before the line was to be appended to it, once it was to be set aside.
  std::optional<std::uint64_t> settingAsideFrom;

  // Later steps of the same kind replace earlier ones (a posting begun again after a run found
  // that the first attempt never reached the table).
  void Apply(const journal::Entry& entry);
};

// A failed operation on the journal's file, as the run-time I/O error it is.
struct [[nodiscard]] JournalResult {
  host::IoError error = host::IoError::kOk;
  const char* operation = "";
  bool ok() const { return error == host::IoError::kOk; }
};

class Journal {
 public:
  // Opens the journal (creating it) for the list. A journal of another list, or one whose header
  // cannot be read, is begun afresh: truncated to a new header.
  static JournalResult Open(std::string_view name, const ListIdentity& list, Journal* out);

  Journal() = default;
  Journal(Journal&&) = default;
  Journal& operator=(Journal&&) = default;

  // Claims the line for this run until Release; *claimed false when another run holds it.
  JournalResult Claim(std::int32_t lineNumber, bool* claimed);
  JournalResult Release(std::int32_t lineNumber);
  // The line's progress, with what other runs appended since this one last looked.
  JournalResult Progress(std::int32_t lineNumber, std::uint32_t lineChecksum,
                         LineProgress* progress);
  // Appends the entry (its journal number is filled in); forced, it is on the disk when Append
  // returns, and so is every entry before it.
  JournalResult Append(journal::Entry entry, bool forced);

  // Whether Open found no journal of this list and began one.
  bool BegunAfresh() const { return begunAfresh_; }
  // A run over a newer list has begun the journal afresh since this run opened it. From then on
  // this run keeps no journal: its entries could not be told from the newer list's, and its claims
  // would stand in that run's way.
  bool Superseded() const { return superseded_; }
  const std::string& Name() const { return name_; }

 private:
  template <typename Body>
  JournalResult UnderFileLock(Body body);
  // Reads what was appended since the last look (under the file lock).
  JournalResult ReadNewEntries();
  JournalResult BeginAfresh(const ListIdentity& list);

  std::string name_;
  host::File file_;
  journal::Header header_;
  std::uint64_t readOffset_ = 0;  // the entries before it are read
  bool begunAfresh_ = false;
  bool superseded_ = false;
  std::set<std::int32_t> claimed_;
  std::map<std::pair<std::int32_t, std::uint32_t>, LineProgress> lines_;
};

}  // namespace post
