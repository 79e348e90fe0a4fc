// The per-table state of the sharing protocol: the network block of a table opened with Net.
#pragma once

#include <array>
#include <cstdint>

#include "isam/log/shared_table.h"
#include "isam/net/write_turns.h"

namespace isam {

struct NetworkBlock {
  bool writeLocked = false;
  // A read lock was taken by the entry guard of the current operation.
  bool temporaryReadLock = false;
  bool noLocking = false;
  // A refresh failed half-way: the next refresh re-reads every header.
  bool rereadAllPending = false;
  // The next UnlockTable sets all bits for every other station.
  bool broadcastAllPending = false;
  // This station's turn at the write lock among the stations of these programs.
  dia::WriteTurn writeTurn;

  // How often each header was re-read and each index's cached pages dropped because another
  // station changed them; lets tests and tools see what a refresh did.
  std::array<std::uint32_t, kMostHeaders> headerRereads{};
  std::array<std::uint32_t, kMostHeaders> pageDrops{};
};

}  // namespace isam
