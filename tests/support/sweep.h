// The step of the sweeps that fault a run at each of its writes in turn: every write in a normal
// build, every fifth in a sanitizer build, whose runs take several times as long.
#pragma once

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kSweepStride = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int kSweepStride = 5;
#else
inline constexpr int kSweepStride = 1;
#endif
#else
inline constexpr int kSweepStride = 1;
#endif

}  // namespace testing_support
