/*
 * Adapts two containers to the index-based interface that create_diff() works on. The engine calls
 * back for sizes and for equality of single elements, so the containers need only size(), at() and
 * elements comparable with ==.
 */
#pragma once

#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/patterns/diff.h>

namespace vorn::test {

/// Two containers as the difference engine sees them.
template <class Sequence>
struct SequencePair final : ImplementsOwned<SequencePair<Sequence>, IComparableData> {
  SequencePair(Sequence first, Sequence second) : a(std::move(first)), b(std::move(second)) {}

  size_t sizeA() override { return a.size(); }
  size_t sizeB() override { return b.size(); }
  bool equal(size_t i, size_t j) override { return a.at(i) == b.at(j); }

  halvo::List<DiffItem> diff() {
    halvo::List<DiffItem> regions;
    // Both ranges start at 0 and run to the full size, so the containers are compared whole.
    create_diff(this, regions, 0, a.size(), 0, b.size());
    return regions;
  }

  Sequence a;
  Sequence b;
};

}  // namespace vorn::test
