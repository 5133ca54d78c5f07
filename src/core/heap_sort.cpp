/*
 * Sorts in place with a binary max-heap kept inside the value array itself, where the children of
 * node k are nodes 2k and 2k + 1. One loop serves two phases: while l is above 1 it builds the
 * heap from the last parent up to the root, and afterwards it moves the largest remaining value to
 * the end of a shrinking range. Both phases end in the same sift-down step. Each move of a value
 * is paired with the same move in the index array, so the two stay matched throughout.
 */
#include "core/heap_sort.h"

namespace qor {

// With values 3, 1, 2 the build phase leaves the order as it is, since 3 already tops its
// children. The first removal puts 3 in slot 3 and sifts 2 from the root, giving 2, 1, 3. The
// second puts 2 in slot 2, and the last held value, 1, goes to slot 1.
void HeapSortWithIndex(std::int32_t n, Extended* values, std::int32_t* indexes) {
  // The loop below ends only when r drops to exactly 1, so it needs n of at least 2. With n = 1
  // the first decrement would take r to 0 and miss that exit.
  if (n < 2 || values == nullptr || indexes == nullptr) return;
  // Starts l one above the last node that has a child, because the loop lowers it before use. For
  // n = 5, l starts at 3, so nodes 2 and 1 are sifted; nodes 3 to 5 have no children (2 x 3 is
  // above 5) and are heaps already.
  std::int32_t l = n / 2 + 1, r = n;
  for (;;) {
    Extended held = 0;
    std::int32_t heldIndex = 0;
    if (l > 1) {
      // Build phase: the parents are taken from the highest down, so both subtrees below node l
      // are heaps by the time l is sifted.
      --l;
      held = values[l];
      heldIndex = indexes[l];
    } else {
      // Removal phase: l stays at 1 from here on. The last value of the heap must be held before
      // the root is written over its slot, or it would be lost.
      held = values[r];
      heldIndex = indexes[r];
      values[r] = values[1];
      indexes[r] = indexes[1];
      // The slot just filled now lies outside the heap and is final. When one slot remains, the
      // held value is the smallest and goes there without a sift.
      if (--r == 1) {
        values[1] = held;
        indexes[1] = heldIndex;
        return;
      }
    }
    // i is the empty slot that the held value may fall into and j is its left child. In the
    // removal phase l is 1, so the sift starts at the root.
    std::int32_t i = l, j = 2 * l;
    while (j <= r) {
      // Picks the larger child, so that the one moved up is not below its sibling. The test j < r
      // comes first because a node whose only child is r has no j + 1 inside the heap, and that
      // slot may already hold a sorted value.
      if (j < r && values[j] < values[j + 1]) ++j;
      // The held value is kept out of the array while larger children move up, which takes one
      // write per level instead of a swap. On a tie the descent stops.
      if (held < values[j]) {
        values[i] = values[j];
        indexes[i] = indexes[j];
        i = j;
        j *= 2;
      } else {
        break;
      }
    }
    // Reached both when neither child is larger and when slot i has no child in the heap. In
    // either case i is the slot left empty, so this write restores the heap order.
    values[i] = held;
    indexes[i] = heldIndex;
  }
}

}  // namespace qor
