// The sweeps of the tests that stop a run at every one of its points (a kill or a signal after
// its K-th write, K = 1, 2, ...). `make test` takes every point. VD_SWEEP_STRIDE=N takes a fixed
// sample instead, points 1, 1 + N, 1 + 2N and so on: the sanitizer and second-compiler builds of
// CI run the same sweeps at a fraction of their cost.
#pragma once

namespace testing_support {

// The step from one point of a sweep to the next: 1 unless VD_SWEEP_STRIDE gives another.
int SweepStride();

// Whether the sweep takes every point, so that what it must meet on the way (every kind of
// resumption, every stop point) can be asserted.
inline bool SweepTakesEveryPoint() { return SweepStride() == 1; }

}  // namespace testing_support
