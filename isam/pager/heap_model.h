// The DOS heap that the page stack and the variable-record buffer come from, modelled as a byte
// budget so that the page-stack size rule gives the same buffer counts as on DOS. Blocks are
// rounded up to 8 bytes, as the DOS heap manager did; the model has no fragmentation.
#pragma once

#include <cstdint>

namespace isam {

class HeapModel {
 public:
  static std::int64_t Rounded(std::int64_t bytes) { return (bytes + 7) / 8 * 8; }

  void SetSize(std::int64_t bytes) { size_ = bytes; }
  std::int64_t Size() const { return size_; }
  std::int64_t Free() const { return size_ - used_; }
  std::int64_t LargestBlock() const { return Free(); }

  bool Take(std::int64_t bytes) {
    const std::int64_t rounded = Rounded(bytes);
    if (rounded > LargestBlock()) return false;
    used_ += rounded;
    return true;
  }
  void Give(std::int64_t bytes) { used_ -= Rounded(bytes); }

 private:
  std::int64_t size_ = 0;
  std::int64_t used_ = 0;
};

}  // namespace isam
