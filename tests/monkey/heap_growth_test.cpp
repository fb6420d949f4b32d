// The live heap across many whole missions on one console: a long run keeps nothing of what
// each mission allocates. A binary of its own, for the global operator new it replaces.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <new>

#include "monkey/mission_soak.h"

namespace {

// The game is one thread; so is this test.
long long liveBytes = 0;
unsigned long long allocations = 0;

void* allocate(std::size_t size, std::size_t alignment = 0) {
  void* p = alignment == 0 ? std::malloc(size == 0 ? 1 : size)
                           : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  if (p == nullptr) throw std::bad_alloc();
  liveBytes += static_cast<long long>(malloc_usable_size(p));
  ++allocations;
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  liveBytes -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace nova::monkey {
namespace {

TEST(MissionSoakHeap, LiveHeapDoesNotGrowFromMissionToMission) {
  // Room for a container that settles a block larger; a leak of the smallest allocation a
  // mission makes, over 400 missions, is more.
  constexpr long long slack = 4096;
  MissionSoak soak(1994);
  soak.play(50);
  const long long warm = liveBytes;
  const unsigned long long allocationsBefore = allocations;
  soak.play(400);
  const long long middle = liveBytes;
  soak.play(400);
  const long long late = liveBytes;

  EXPECT_GT(allocations, allocationsBefore + 400) << "the missions allocate, so the count sees them";
  EXPECT_LE(middle - warm, slack) << "live bytes after 50 missions " << warm << ", after 450 " << middle;
  EXPECT_LE(late - middle, slack) << "live bytes after 450 missions " << middle << ", after 850 " << late;
  for (ScreenId outcome : {ScreenId::Destruction, ScreenId::Drift, ScreenId::Crater, ScreenId::ShootingStar,
                           ScreenId::Landed}) {
    EXPECT_GT(soak.visits(outcome), 0u) << screenName(outcome) << " never came in " << soak.missions() << " missions";
  }
}

}  // namespace
}  // namespace nova::monkey
