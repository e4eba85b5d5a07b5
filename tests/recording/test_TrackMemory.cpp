// Track sets when memory runs out. This program replaces the global
// allocation functions so that large allocations can be made to fail.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "recording/TrackList.h"

namespace {

// While armed, allocations of at least BigBytes fail once BigAllowed of them
// have succeeded.
bool armed = false;
int bigAllowed = 0;
constexpr size_t BigBytes = 4096;

void* Allocate(size_t n) {
  if (armed && n >= BigBytes) {
    if (bigAllowed <= 0) throw std::bad_alloc();
    --bigAllowed;
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

class TMemoryLimit {
public:
  explicit TMemoryLimit(int allowed) {
    bigAllowed = allowed;
    armed = true;
  }
  ~TMemoryLimit() { armed = false; }
};

void Add(TTracks& t, float v, double time) { t.AddEntry(std::span<const float>(&v, 1), time); }

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

TEST(TracksOutOfMemory, PreallocationStopsAndRecordingGoesOn) {
  TTrackList list;
  std::vector<std::string> log;
  list.OnWrLogFile = [&](const std::string& line) { log.push_back(line); };
  list.SetListCount(1);
  TTracks& t = *list.Sets(0);
  t.SetTrackCount(1);
  TTrackList::SetPhysicalMemoryQuery([] { return uint64_t(16) << 20; });
  {
    TMemoryLimit limit(2);  // one block of entries: its times and its values
    list.CheckMemory();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "TrackList: EOutOfMemory");
    const int got = t.AllocatedCount();
    EXPECT_EQ(got, TTrackEntryStore::BlockEntries);
    EXPECT_EQ(t.MaxEntryCount(), 50000);
    EXPECT_EQ(t.EntryCount(), 0);

    // The preallocated entries are filled first; then the set, unable to
    // grow, goes round in them.
    for (int i = 0; i < got; ++i) {
      Add(t, float(i + 1), i);
      ASSERT_EQ(t.EntryCount(), i + 1);
    }
    Add(t, float(got + 1), got);
    EXPECT_EQ(t.MaxEntryCount(), got);
    EXPECT_EQ(t.EntryCount(), got);
    EXPECT_EQ(t.Entry(0).Values[0], 2.0f);
    EXPECT_EQ(t.Entry(got - 1).Values[0], float(got + 1));
  }
  TTrackList::SetPhysicalMemoryQuery({});
}

TEST(TracksOutOfMemory, FirstEntryLostButTheSetRecordsLater) {
  TTracks t;
  t.SetTrackCount(1);
  {
    TMemoryLimit limit(0);
    Add(t, 1.0f, 1.0);
    EXPECT_EQ(t.EntryCount(), 0);
    EXPECT_EQ(t.MaxEntryCount(), 50000);
  }
  Add(t, 2.0f, 2.0);
  ASSERT_EQ(t.EntryCount(), 1);
  EXPECT_EQ(t.Entry(0).Values[0], 2.0f);
}
