// Turns at the write lock among the stations of these programs, so that a station waiting for
// the write lock comes in within a few lock periods of the one holding it, and the holder still
// keeps it for a few periods in a row: a change of holder costs the new one the re-reading of
// every header and page that the other changed, so a holder handing on at every release would
// spend most of the time on that.
//
// The turn is a byte past the DIA file's end (dia_layout.h), which the board's programs never
// lock: they take the write lock as always, and nothing changes for them.
//   (1) Before the write lock a station not in a turn comes into one: after the stations waiting
//       for a turn (it waits until one of them has its turn), it takes the turn byte; refused,
//       it holds its own waiting byte and waits for the turn byte. All this within
//       kLongestWaitForTurnMilliseconds (at most one retry delay), whose time the gate's waits
//       then lack (StationArea::TakeWriteLock): the write lock is refused after no more tries
//       and time than without turns. A station that did not get its turn in that time takes the
//       write lock all the same, and takes no turns for kWithoutTurnsAfterATimeoutMilliseconds.
//   (2) After the write lock is released the station keeps its turn while others wait, it has
//       had fewer than kWriteLocksPerTurn write locks in it and it began less than
//       kLongestTurnMilliseconds ago; otherwise it hands it on. A station that stops writing in
//       the middle of a turn keeps it until its next write lock or its end: the others then lose
//       one wait for the turn each, and go on without turns (1).
// A station that ends leaves its bytes with its DIA file, as every lock.
#pragma once

#include <cstdint>

#include "host/file.h"
#include "isam/file/network_layer.h"

namespace isam::dia {

inline constexpr std::uint8_t kWriteLocksPerTurn = 16;
inline constexpr std::int64_t kLongestTurnMilliseconds = 2;
inline constexpr std::uint32_t kLongestWaitForTurnMilliseconds = 50;
inline constexpr std::int64_t kWithoutTurnsAfterATimeoutMilliseconds = 1000;

// One table's turn, kept in its network block.
struct WriteTurn {
  bool held = false;
  std::uint8_t writeLocks = 0;  // in the current turn
  std::int64_t since = 0;       // when it began, on the monotonic clock in milliseconds
  std::int64_t skipUntil = 0;   // no turns before then (1)
};

class WriteTurns {
 public:
  WriteTurns(const NetworkLayer& network, host::File& diaFile, WriteTurn& turn)
      : network_(network), dia_(diaFile), turn_(turn) {}

  // (1): how long the station waited for its turn, in milliseconds (at most the retry delay);
  // the gate's waits that follow are shorter by as much.
  std::uint32_t Begin();
  // (2), after the write lock was released; also after a write lock that was refused, which
  // hands the turn on at once.
  void AfterRelease(bool refused);

 private:
  bool OthersWait(std::uint64_t* waiter) const;
  void HandOn();

  const NetworkLayer& network_;
  host::File& dia_;
  WriteTurn& turn_;
};

}  // namespace isam::dia
