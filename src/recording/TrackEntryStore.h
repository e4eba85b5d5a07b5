#pragma once
// The entries of a track set, stored compactly.
//
// Each entry is a double time and TrackCount floats, 8 + 4 x TrackCount bytes.
// Entries live in blocks of up to BlockEntries entries (times and values in
// two arrays per block), so that growing never moves stored entries and a
// full set costs no allocation at all. The store is a ring: once full, the
// oldest entry is overwritten and Head moves on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TTrackEntryStore {
public:
  static constexpr int BlockShift = 10;
  static constexpr int BlockEntries = 1 << BlockShift;

  // Discards every entry and block.
  void Reset(int trackCount);
  void Free() { Reset(trackCount_); }

  int TrackCount() const { return trackCount_; }
  // Entries that exist (filled or zero-filled).
  int Allocated() const { return allocated_; }
  // Physical position of the oldest entry.
  int Head() const { return head_; }

  // Makes `count` entries exist, the new ones zero-filled; blocks are sized so
  // that no block reaches beyond `limit` entries. False when memory ran out
  // (what was allocated before stays). Straightens the ring first.
  bool Grow(int count, int limit);

  // Physical position of the logical entry i (0 = oldest).
  int Position(int i) const {
    const int p = head_ + i;
    return p >= allocated_ ? p - allocated_ : p;
  }
  // Overwrites the oldest entry: returns its position; it becomes the newest.
  int Recycle() {
    const int p = head_;
    if (++head_ == allocated_) head_ = 0;
    return p;
  }

  double& Time(int p) { return blocks_[p >> BlockShift].Times[p & (BlockEntries - 1)]; }
  double Time(int p) const { return blocks_[p >> BlockShift].Times[p & (BlockEntries - 1)]; }
  float* Values(int p) {
    return blocks_[p >> BlockShift].Values.get() + static_cast<size_t>(p & (BlockEntries - 1)) * trackCount_;
  }
  const float* Values(int p) const { return const_cast<TTrackEntryStore*>(this)->Values(p); }

  // Changes whenever stored entries are freed or moved, so that a caller
  // holding a position learns that it went stale.
  uint64_t Layout() const { return layout_; }

private:
  struct TBlock {
    std::unique_ptr<double[]> Times;
    std::unique_ptr<float[]> Values;
    int Capacity = 0;
  };
  static bool Allocate(TBlock& block, int capacity, int trackCount);
  void Straighten();
  void SwapEntries(int a, int b);
  void Reverse(int first, int last);

  int trackCount_ = 0;
  int allocated_ = 0;
  int head_ = 0;
  uint64_t layout_ = 0;
  std::vector<TBlock> blocks_;
};
