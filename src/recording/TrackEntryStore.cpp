#include "recording/TrackEntryStore.h"

#include <algorithm>
#include <new>
#include <utility>

void TTrackEntryStore::Reset(int trackCount) {
  trackCount_ = std::max(trackCount, 0);
  ++layout_;
  allocated_ = 0;
  head_ = 0;
  blocks_.clear();
  blocks_.shrink_to_fit();
}

bool TTrackEntryStore::Allocate(TBlock& block, int capacity, int trackCount) {
  // Value-initialised: new entries read as zeros.
  std::unique_ptr<double[]> times(new (std::nothrow) double[capacity]());
  std::unique_ptr<float[]> values(new (std::nothrow) float[static_cast<size_t>(capacity) * trackCount]());
  if (!times || !values) return false;
  const int keep = std::min(block.Capacity, capacity);
  if (keep > 0) {
    std::copy_n(block.Times.get(), keep, times.get());
    std::copy_n(block.Values.get(), static_cast<size_t>(keep) * trackCount, values.get());
  }
  block.Times = std::move(times);
  block.Values = std::move(values);
  block.Capacity = capacity;
  return true;
}

bool TTrackEntryStore::Grow(int count, int limit) {
  if (count <= allocated_) return true;
  Straighten();
  try {
    while (allocated_ < count) {
      const size_t b = static_cast<size_t>(allocated_ >> BlockShift);
      const int start = static_cast<int>(b) << BlockShift;
      const int needed = std::min(count - start, BlockEntries);
      // Size the block for the set's limit, so that steady growth allocates
      // once per block and a short last block is not grown entry by entry.
      const int capacity = std::clamp(limit - start, needed, BlockEntries);
      if (b == blocks_.size()) {
        blocks_.emplace_back();
        if (!Allocate(blocks_.back(), capacity, trackCount_)) {
          blocks_.pop_back();
          return false;
        }
      } else if (blocks_[b].Capacity < needed) {
        // Only the last block can be short (the limit was raised since).
        if (!Allocate(blocks_[b], capacity, trackCount_)) return false;
        ++layout_;
      }
      allocated_ = std::min(count, start + blocks_[b].Capacity);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void TTrackEntryStore::SwapEntries(int a, int b) {
  std::swap(Time(a), Time(b));
  std::swap_ranges(Values(a), Values(a) + trackCount_, Values(b));
}

void TTrackEntryStore::Reverse(int first, int last) {
  for (--last; first < last; ++first, --last) SwapEntries(first, last);
}

void TTrackEntryStore::Straighten() {
  if (head_ == 0) return;
  ++layout_;
  // Rotation by three reversals: no second copy of the entries.
  Reverse(0, head_);
  Reverse(head_, allocated_);
  Reverse(0, allocated_);
  head_ = 0;
}
