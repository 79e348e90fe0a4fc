// The map of every byte-range lock: on each file, regions that do not nest by design never
// overlap, and a nested region lies inside the one it names.
#include <gtest/gtest.h>

#include "isam/file/lock_map.h"

namespace isam::locks {
namespace {

const LockRegion* Named(std::string_view name) {
  for (const LockRegion& region : kLockRegions) {
    if (region.name == name) return &region;
  }
  return nullptr;
}

bool Inside(const LockRegion& inner, const LockRegion& outer) {
  return inner.offset >= outer.offset && inner.offset + inner.length <= outer.offset + outer.length;
}

TEST(LockMapTest, RegionsOfOneFileOverlapOnlyWhereTheyNest) {
  for (const LockRegion& region : kLockRegions) {
    EXPECT_GT(region.length, 0u) << region.name;
    if (region.nestedIn.empty()) continue;
    const LockRegion* outer = Named(region.nestedIn);
    ASSERT_NE(outer, nullptr) << region.name << " names no region";
    EXPECT_EQ(outer->file, region.file) << region.name;
    EXPECT_TRUE(Inside(region, *outer)) << region.name;
  }
  for (std::size_t i = 0; i < kLockRegions.size(); ++i) {
    for (std::size_t j = i + 1; j < kLockRegions.size(); ++j) {
      const LockRegion& a = kLockRegions[i];
      const LockRegion& b = kLockRegions[j];
      if (a.file != b.file || a.nestedIn == b.name || b.nestedIn == a.name) continue;
      const bool apart = a.offset + a.length <= b.offset || b.offset + b.length <= a.offset;
      EXPECT_TRUE(apart) << a.name << " overlaps " << b.name;
    }
  }
}

// The regions that the code takes for one table, against the map.
TEST(LockMapTest, TheLocksTakenLieInTheirRegions) {
  const LockRegion& area = *Named("write lock (the station area)");
  for (int keys = 0; keys <= kMaxKeys; ++keys) {
    EXPECT_LE(dia::StationAreaLength(keys, 250), area.length) << keys;
    const LockRegion lastSlot{"slot", LockedFile::kDia, dia::SlotOffset(250, dia::SlotSize(keys)),
                              dia::SlotSize(keys)};
    EXPECT_TRUE(Inside(lastSlot, area)) << keys;
  }
  const LockRegion& records = *Named("records being read");
  const LockRegion firstRecord{"record 1", LockedFile::kData, kFirstRecordPlace, kRecordLockLength};
  EXPECT_TRUE(Inside(firstRecord, records));
  const LockRegion lastWaiter{"station 250 waiting", LockedFile::kDia, dia::TurnWaitPlace(250), 1};
  EXPECT_TRUE(Inside(lastWaiter, *Named("waiting for a write turn")));
}

}  // namespace
}  // namespace isam::locks
