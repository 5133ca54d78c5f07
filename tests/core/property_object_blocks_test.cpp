// Property objects take their memory from blocks kept by size: every object gets a block of its own at
// the heap's alignment, a freed block serves the next object of its size, objects too large for the kept
// sizes come from the heap, and a block freed on another thread than the one it was made on is reused
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "core/property_object.h"

namespace qor {
namespace {

template <std::size_t Bytes>
class TSizedObject : public TPropertyObject {
 public:
  TSizedObject() { std::fill(std::begin(Payload), std::end(Payload), static_cast<unsigned char>(Bytes & 0xFF)); }
  unsigned char Payload[Bytes];
};

using TSmall = TSizedObject<40>;
using TFluidSized = TSizedObject<2000>;
using THuge = TSizedObject<20000>;

// Under the address sanitizer the objects come from the heap one by one, so that it sees each of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool BlocksKept = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool BlocksKept = false;
#else
constexpr bool BlocksKept = true;
#endif
#else
constexpr bool BlocksKept = true;
#endif

bool Aligned(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0;
}

// Each object's payload is written whole and read back after all are made: no two blocks overlap.
template <class T>
void ExpectSeparateBlocks(std::size_t count) {
  std::vector<std::unique_ptr<T>> objects;
  for (std::size_t i = 0; i < count; ++i) {
    objects.push_back(std::make_unique<T>());
    ASSERT_TRUE(Aligned(objects.back().get()));
    std::memset(objects.back()->Payload, static_cast<int>(i & 0xFF), sizeof(objects.back()->Payload));
    objects.back()->Token = static_cast<std::int32_t>(i);
  }
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(objects[i]->Token, static_cast<std::int32_t>(i));
    const auto expected = static_cast<unsigned char>(i & 0xFF);
    EXPECT_TRUE(std::all_of(std::begin(objects[i]->Payload), std::end(objects[i]->Payload),
                            [expected](unsigned char c) { return c == expected; }))
        << "object " << i;
  }
}

TEST(PropertyObjectBlocks, ObjectsOfEverySizeGetSeparateAlignedBlocks) {
  // Enough of the 2 KB objects to need several slabs.
  ExpectSeparateBlocks<TSmall>(3000);
  ExpectSeparateBlocks<TFluidSized>(300);
  ExpectSeparateBlocks<THuge>(20);
}

TEST(PropertyObjectBlocks, AFreedBlockServesTheNextObjectOfItsSize) {
  if (!BlocksKept) GTEST_SKIP() << "objects come from the heap under the address sanitizer";
  std::set<const void*> freed;
  {
    std::vector<std::unique_ptr<TPropertyObject>> objects;
    for (int i = 0; i < 8; ++i) objects.push_back(std::make_unique<TFluidSized>());
    for (const auto& object : objects) freed.insert(object.get());
  }
  std::vector<std::unique_ptr<TPropertyObject>> again;
  for (int i = 0; i < 8; ++i) {
    again.push_back(std::make_unique<TFluidSized>());
    EXPECT_EQ(freed.count(again.back().get()), 1U);
  }
  // An object of another size does not take them.
  auto other = std::make_unique<TSmall>();
  EXPECT_EQ(freed.count(other.get()), 0U);
}

TEST(PropertyObjectBlocks, NothrowNewAndDeleteThroughTheRoot) {
  TPropertyObject* small = new (std::nothrow) TSmall;
  TPropertyObject* huge = new (std::nothrow) THuge;
  ASSERT_NE(small, nullptr);
  ASSERT_NE(huge, nullptr);
  EXPECT_TRUE(Aligned(small));
  EXPECT_TRUE(Aligned(huge));
  EXPECT_EQ(static_cast<THuge*>(huge)->Payload[19999], static_cast<unsigned char>(20000 & 0xFF));
  delete small;  // through the root's virtual destructor: the block goes back by its own header
  delete huge;
  TPropertyObject* root = new TPropertyObject;
  EXPECT_EQ(root->Token, 0);
  delete root;
}

TEST(PropertyObjectBlocks, ObjectsMadeOnOneThreadAreFreedAndReusedOnAnother) {
  if (!BlocksKept) GTEST_SKIP() << "objects come from the heap under the address sanitizer";
  std::vector<TPropertyObject*> made;
  std::thread maker([&made] {
    for (int i = 0; i < 50; ++i) made.push_back(new TFluidSized);
  });
  maker.join();
  std::set<const void*> blocks(made.begin(), made.end());
  ASSERT_EQ(blocks.size(), made.size());
  std::thread user([&made, &blocks] {
    for (TPropertyObject* object : made) delete object;
    std::vector<std::unique_ptr<TPropertyObject>> again;
    for (int i = 0; i < 50; ++i) {
      again.push_back(std::make_unique<TFluidSized>());
      EXPECT_EQ(blocks.count(again.back().get()), 1U);
    }
  });
  user.join();
}

TEST(PropertyObjectBlocks, ThreadsMakingObjectsAtOnceGetSeparateBlocks) {
  constexpr int Threads = 4, Each = 200;
  std::vector<std::vector<std::unique_ptr<TPropertyObject>>> objects(Threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&objects, t] {
      for (int i = 0; i < Each; ++i) objects[static_cast<std::size_t>(t)].push_back(std::make_unique<TFluidSized>());
    });
  for (std::thread& thread : threads) thread.join();
  std::set<const void*> blocks;
  for (const auto& list : objects)
    for (const auto& object : list) blocks.insert(object.get());
  EXPECT_EQ(blocks.size(), static_cast<std::size_t>(Threads * Each));
}

}  // namespace
}  // namespace qor
