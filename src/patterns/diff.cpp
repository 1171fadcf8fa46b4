// E. W. Myers, "An O(ND) Difference Algorithm and Its Variations" (1986), in its linear-space form.

#include <algorithm>
#include <limits>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/errors/exception_class.h>
#include <vorn/patterns/diff.h>

namespace vorn {
namespace {

constexpr const char* kKeys[] = {"IDS_SMS_ERROR"};

const ExceptionClass<ComparatorException> kComparatorExceptionClass;

/// A place in the edit graph: `x` elements of A and `y` of B lie before it.
struct Point {
  ptrdiff_t x;
  ptrdiff_t y;

  ptrdiff_t diagonal() const { return x - y; }
  bool operator==(const Point&) const = default;
};

/// The part of the edit graph between two corners.
struct Box {
  Point first;
  Point last;

  ptrdiff_t width() const { return last.x - first.x; }
  ptrdiff_t height() const { return last.y - first.y; }
  bool isFlat() const { return width() == 0 || height() == 0; }

  /// Whether `point` divides the box into two smaller ones.
  bool isSplitBy(Point point) const {
    return first.x <= point.x && point.x <= last.x && first.y <= point.y && point.y <= last.y && point != first &&
           point != last;
  }
};

/// The furthest x that the paths from one corner of a box have reached, on every other diagonal from low() to high().
class Front {
 public:
  /// Starts with one path, at `corner`. `unreached` is an x that no path would choose to continue from.
  Front(halvo::Vector<ptrdiff_t>& cells, const Box& box, Point corner, ptrdiff_t unreached)
      : lowest_(box.first.x - box.last.y),
        highest_(box.last.x - box.first.y),
        low_(corner.diagonal()),
        high_(low_),
        unreached_(unreached) {
    cells.resize(std::max(cells.size(), static_cast<size_t>(highest_ - lowest_) + 1 + 2 * kMargin));
    cells_ = cells.data() + kMargin;
    (*this)[low_] = corner.x;
  }

  ptrdiff_t low() const { return low_; }
  ptrdiff_t high() const { return high_; }
  bool covers(ptrdiff_t diagonal) const { return low_ <= diagonal && diagonal <= high_; }
  ptrdiff_t& operator[](ptrdiff_t diagonal) { return cells_[diagonal - lowest_]; }

  /// Moves on to the diagonals that one more edit reaches inside the box. Both neighbours of each can then be read.
  void spread() {
    if (low_ == lowest_) {
      ++low_;
    } else {
      (*this)[--low_ - 1] = unreached_;
    }
    if (high_ == highest_) {
      --high_;
    } else {
      (*this)[++high_ + 1] = unreached_;
    }
  }

 private:
  /// The cells beyond the outermost diagonal, on each side.
  static constexpr size_t kMargin = 1;

  ptrdiff_t* cells_;
  ptrdiff_t lowest_;
  ptrdiff_t highest_;
  ptrdiff_t low_;
  ptrdiff_t high_;
  ptrdiff_t unreached_;
};

class Comparator {
 public:
  explicit Comparator(IComparableData& data) : data_(data) {}

  halvo::List<DiffItem> regionsOf(const Box& box) && {
    compare(box);
    return std::move(regions_);
  }

 private:
  /// Each split halves the number of edits, so the recursion is only logarithmically deep.
  void compare(Box box) {
    for (;;) {
      box.first = slideForward(box.first, box.last);
      box.last = slideBackward(box.last, box.first);
      if (box.isFlat()) return record(box);

      const Point middle = middleSnake(box);
      if (!box.isSplitBy(middle)) throw ComparatorException(ComparatorError::NoMiddleSnake);
      compare({box.first, middle});
      box.first = middle;
    }
  }

  Point slideForward(Point from, Point limit) {
    while (from.x < limit.x && from.y < limit.y && data_.equal(from.x, from.y)) from = {from.x + 1, from.y + 1};
    return from;
  }

  Point slideBackward(Point from, Point limit) {
    while (from.x > limit.x && from.y > limit.y && data_.equal(from.x - 1, from.y - 1)) from = {from.x - 1, from.y - 1};
    return from;
  }

  /// A point halfway along a shortest path through `box`, whose sequences differ at both ends.
  Point middleSnake(const Box box) {
    Front forward(forwardCells_, box, box.first, -1);
    Front backward(backwardCells_, box, box.last, std::numeric_limits<ptrdiff_t>::max());
    const bool oddEdits = (box.width() - box.height()) % 2 != 0;

    const ptrdiff_t mostEdits = (box.width() + box.height()) / 2 + 1;
    for (ptrdiff_t edits = 1; edits <= mostEdits; ++edits) {
      forward.spread();
      for (ptrdiff_t k = forward.low(); k <= forward.high(); k += 2) {
        const ptrdiff_t x = std::max(forward[k - 1] + 1, forward[k + 1]);
        forward[k] = slideForward({x, x - k}, box.last).x;
        if (oddEdits && backward.covers(k) && backward[k] <= forward[k]) return {forward[k], forward[k] - k};
      }
      backward.spread();
      for (ptrdiff_t k = backward.low(); k <= backward.high(); k += 2) {
        const ptrdiff_t x = std::min(backward[k - 1], backward[k + 1] - 1);
        backward[k] = slideBackward({x, x - k}, box.first).x;
        if (!oddEdits && forward.covers(k) && backward[k] <= forward[k]) return {forward[k], forward[k] - k};
      }
    }
    throw ComparatorException(ComparatorError::NoMiddleSnake);
  }

  /// Changes arrive in order. Those with no common element between them make one region.
  void record(const Box& change) {
    if (change.first == change.last) return;
    if (regions_.empty() || change.first != lastChangeEnd_) {
      regions_.push_back({static_cast<size_t>(change.first.x), static_cast<size_t>(change.first.y), 0, 0});
    }
    regions_.back().countA += change.width();
    regions_.back().countB += change.height();
    lastChangeEnd_ = change.last;
  }

  IComparableData& data_;
  halvo::Vector<ptrdiff_t> forwardCells_;
  halvo::Vector<ptrdiff_t> backwardCells_;
  halvo::List<DiffItem> regions_;
  Point lastChangeEnd_{};
};

Point point_at(size_t a, size_t b) { return {static_cast<ptrdiff_t>(a), static_cast<ptrdiff_t>(b)}; }

}  // namespace

ComparatorException::ComparatorException(Error error) : CodedException(error, describe(error, kKeys)) {}

void create_diff(IComparableData* data, halvo::List<DiffItem>& out, size_t aFirst, size_t aLast, size_t bFirst,
                 size_t bLast) {
  if (aFirst > aLast || aLast > data->sizeA() || bFirst > bLast || bLast > data->sizeB()) throw_illegal_argument();
  out.splice(out.end(), Comparator(*data).regionsOf({point_at(aFirst, bFirst), point_at(aLast, bLast)}));
}

void precise_diff(IComparableData* data, const halvo::List<DiffItem>& coarse, halvo::List<DiffItem>& out) {
  for (const DiffItem& item : coarse) {
    if (item.countA == 0 || item.countB == 0) {
      out.push_back(item);
    } else {
      create_diff(data, out, item.positionA, item.positionA + item.countA, item.positionB,
                  item.positionB + item.countB);
    }
  }
}

}  // namespace vorn
