#include "isam/net/write_turns.h"

#include <algorithm>

#include "host/clock.h"
#include "isam/file/dia_layout.h"

namespace isam::dia {

using host::MonotonicMilliseconds;

bool WriteTurns::OthersWait(std::uint64_t* waiter) const {
  return network_.FindRegionHolder(dia_, TurnWaitPlace(1), network_.maxStations, waiter);
}

std::uint32_t WriteTurns::Begin() {
  if (!network_.Active()) return 0;
  if (turn_.held) {
    if (turn_.writeLocks < 255) ++turn_.writeLocks;
    return 0;
  }
  const std::int64_t start = MonotonicMilliseconds();
  if (start < turn_.skipUntil) return 0;
  const std::uint32_t budget =
      std::min<std::uint32_t>(network_.lockRetryDelayMilliseconds, kLongestWaitForTurnMilliseconds);
  const std::int64_t deadline = start + budget;
  auto waited = [start, budget] {
    const std::int64_t spent = MonotonicMilliseconds() - start;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(spent, 0, budget));
  };
  auto left = [deadline] {
    const std::int64_t now = MonotonicMilliseconds();
    return static_cast<std::uint32_t>(now < deadline ? deadline - now : 0);
  };
  std::uint64_t waiter = 0;
  if (OthersWait(&waiter)) {
    // Its waiting byte goes once it has its turn (or has given up on it).
    if (network_.LockRegionWithin(dia_, waiter, 1, left())) network_.UnlockRegion(dia_, waiter, 1);
  }
  turn_.writeLocks = 1;
  turn_.since = MonotonicMilliseconds();
  turn_.held = network_.LockRegion(dia_, kTurnOffset, 1);
  if (turn_.held) return waited();
  const std::uint64_t own = TurnWaitPlace(network_.stationNumber);
  // Two opens of one table by one station share the byte; the second waits without it.
  const bool waiting = network_.LockRegion(dia_, own, 1);
  turn_.held = network_.LockRegionWithin(dia_, kTurnOffset, 1, left());
  if (waiting) network_.UnlockRegion(dia_, own, 1);
  turn_.since = MonotonicMilliseconds();
  // A turn that did not come in time is kept by a station that stopped writing in it: going on
  // without turns for a while spares every write lock until then the wait.
  if (!turn_.held) turn_.skipUntil = turn_.since + kWithoutTurnsAfterATimeoutMilliseconds;
  return waited();
}

void WriteTurns::AfterRelease(bool refused) {
  if (!turn_.held) return;
  std::uint64_t waiter = 0;
  const bool young = turn_.writeLocks < kWriteLocksPerTurn &&
                     MonotonicMilliseconds() - turn_.since < kLongestTurnMilliseconds;
  if (!refused && young && OthersWait(&waiter)) return;
  HandOn();
}

void WriteTurns::HandOn() {
  network_.UnlockRegion(dia_, kTurnOffset, 1);
  turn_.held = false;
  turn_.writeLocks = 0;
}

}  // namespace isam::dia
