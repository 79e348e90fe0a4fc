// Every byte-range lock the suite takes, in one place: on which file, where and how long. Locks
// are the host's exclusive region locks; the board's DOS programs take the same regions of the
// DIA and data files, so these places are part of the file formats. Regions of one file never
// overlap unless one lies inside the other by design (nestedIn names the outer one): the lock
// map test keeps it so. The code that takes each lock uses the constants below.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "isam/file/data_header.h"
#include "isam/file/dia_layout.h"
#include "isam/file/file_layer.h"
#include "isam/key_definition.h"

namespace isam::locks {

// GetRecord locks the first bytes of a record while it reads it, as the board's programs do
// while they rewrite one: record r at r x record length (r >= 1), below the 32-bit positions.
inline constexpr std::uint64_t kRecordLockLength = 4;
// One byte of the data file far beyond any record's place, which no station of the board locks:
// held by a rebuild, so that two rebuilds of one table exclude each other.
inline constexpr std::uint64_t kRebuildLockOffset = std::uint64_t{1} << 62;
// A node creating a missing table (table_creation.cpp) locks the first byte of the index file
// while it replaces or commits beside it. The engine locks nothing else in index files.
inline constexpr std::uint64_t kCreationLockOffset = 0;
inline constexpr std::uint64_t kCreationLockLength = 1;
// vdpost's journal (DOWNLOAD.VDJ, post/journal.cpp) locks one byte for the whole file and one per
// line number after it, far past any size the file reaches.
inline constexpr std::uint64_t kJournalLockOffset = std::uint64_t{1} << 40;
inline constexpr std::uint64_t kJournalLineLockBase = kJournalLockOffset + 1;

enum class LockedFile { kDia, kData, kIndex, kPostingJournal };

struct LockRegion {
  std::string_view name;
  LockedFile file;
  std::uint64_t offset;
  std::uint64_t length;
  std::string_view nestedIn = {};  // the region this one lies inside by design
};

// Record 1 of the shortest records.
inline constexpr std::uint64_t kFirstRecordPlace =
    static_cast<std::uint64_t>(data_header::kMinRecordLength);
// The widest station area: ten keys, a slot for each of the board's 250 stations and slot 0.
inline constexpr std::uint64_t kWidestStationArea = dia::StationAreaLength(kMaxKeys, 250);

inline constexpr std::array kLockRegions = {
    // DIA file (dia_layout.h, net/dia_station_area.h): the gate guards every change of lock;
    // the write lock is the whole station area, a reader holds its own slot in it.
    LockRegion{"gate", LockedFile::kDia, dia::kGate.offset, dia::kGate.width},
    LockRegion{"write lock (the station area)", LockedFile::kDia, dia::kStationAreaOffset,
               kWidestStationArea},
    LockRegion{"read lock (a station's slot)", LockedFile::kDia, dia::kStationAreaOffset,
               kWidestStationArea, "write lock (the station area)"},
    // net/write_turns.h: the turn's holder, then one byte per waiting station 1..250.
    LockRegion{"write turn", LockedFile::kDia, dia::kTurnOffset, 1},
    LockRegion{"waiting for a write turn", LockedFile::kDia, dia::TurnWaitPlace(1), 250},
    // Data file.
    LockRegion{"records being read", LockedFile::kData, kFirstRecordPlace,
               kFileSizeLimit - kFirstRecordPlace},
    LockRegion{"rebuild", LockedFile::kData, kRebuildLockOffset, 1},
    // Index file.
    LockRegion{"creation", LockedFile::kIndex, kCreationLockOffset, kCreationLockLength},
    // vdpost's journal.
    LockRegion{"journal", LockedFile::kPostingJournal, kJournalLockOffset, 1},
    LockRegion{"journal lines", LockedFile::kPostingJournal, kJournalLineLockBase,
               std::uint64_t{1} << 32},
};

}  // namespace isam::locks
