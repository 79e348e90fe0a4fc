// The network layer under the table locks: which kind of network the engine runs on, this
// station's number and the byte-region locks that coordinate stations sharing a table.
// NetWare (type 1) and DOS file sharing (type 2) both map onto the host's exclusive region locks.
#pragma once

#include <cstdint>

#include "host/file.h"

namespace isam {

constexpr std::uint8_t kNetTypeNone = 0;
constexpr std::uint8_t kNetTypeNetWare = 1;
constexpr std::uint8_t kNetTypeDosSharing = 2;

constexpr std::uint16_t kHighestStationNumber = 250;
constexpr std::uint16_t kLockRetryCount = 40;
constexpr std::uint16_t kLockRetryDelayMilliseconds = 50;

struct NetworkLayer {
  std::uint8_t netType = kNetTypeNone;
  // Set by the caller before Start for type 2; the NetWare connection number for type 1.
  std::uint16_t stationNumber = 0;
  // Highest station number a DIA file has a slot for.
  std::uint16_t maxStations = 0;
  std::uint16_t lockRetries = kLockRetryCount;
  std::uint16_t lockRetryDelayMilliseconds = kLockRetryDelayMilliseconds;
  // False when the type is unknown or the station number is outside 1..250. The host fails a
  // file call on a sharing or lock conflict under every network type, and the engine reports it
  // as 10140 like any other failure (CodeFromDos): no critical-error hook is installed.
  bool Start(std::uint8_t type);

  bool Active() const { return netType != kNetTypeNone; }

  // Exclusive, non-blocking: false at once when another station holds part of the region.
  // Without a network every lock and unlock succeeds.
  bool LockRegion(host::File& file, std::uint64_t offset, std::uint64_t length) const;
  bool UnlockRegion(host::File& file, std::uint64_t offset, std::uint64_t length) const;

  // The pause between two attempts at a refused lock and the attempt after it, in one: the
  // region is waited for up to the retry delay and taken the moment its holder releases it,
  // so a waiting station comes in at the next release instead of after a fixed sleep. A stop
  // request ends the wait at once (the attempts left then come without waiting, so the lock is
  // refused at once and the program, which sees the request, stops at its safe point).
  bool LockRegionAfterWait(host::File& file, std::uint64_t offset, std::uint64_t length) const;
  // The same with a wait of up to the given time.
  bool LockRegionWithin(host::File& file, std::uint64_t offset, std::uint64_t length,
                        std::uint32_t milliseconds) const;
  // Whether another station holds part of the region, and where its lock starts. False
  // without a network.
  bool FindRegionHolder(host::File& file, std::uint64_t offset, std::uint64_t length,
                        std::uint64_t* heldAt) const;
};

}  // namespace isam
