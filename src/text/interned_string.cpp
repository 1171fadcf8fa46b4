#include <algorithm>
#include <memory>

#include <halvo/vector.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/text/compare.h>
#include <vorn/text/interned_string.h>

namespace vorn {
namespace {

/// Ranks are compared by their wrapping difference, so this one comes just before 0.
constexpr uint32_t kEmptyRank = 0xFFFFFFFF;

template <class Ch>
class InternTable {
 public:
  using String = tsu::BasicString<Ch>;
  using View = typename String::View;

  InternTable() {
    exact_.reserve(kInitialCapacity);
    classes_.reserve(kInitialCapacity);
  }

  const cstring_data<Ch>* empty() const { return &empty_; }

  /// The record of `text`, or null.
  const cstring_data<Ch>* find(View text) {
    if (text.empty()) return &empty_;
    const SharedLock lock(mutex_);
    return recordAt(exactPlace(text), text);
  }

  /// The record of a non-empty `text`, which another thread may have added since `find`.
  const cstring_data<Ch>* add(const String& text) {
    const ExclusiveLock lock(mutex_);
    const size_t place = exactPlace(text);
    if (const auto* const known = recordAt(place, text)) return known;

    // Whatever can fail comes before the first rank changes.
    auto record = std::make_unique<Record>(text, place);
    makeRoom(exact_);
    makeRoom(classes_);

    joinClass(*record);
    for (size_t i = exact_.size(); i > place; --i) ++exact_[i - 1]->rank;
    return exact_.insert(exact_.begin() + static_cast<ptrdiff_t>(place), std::move(record))->get();
  }

 private:
  static constexpr size_t kInitialCapacity = 8192;

  /// The first record of each case-insensitive class lends `ownClass` to the others.
  struct Record : cstring_data<Ch>, halvo::Allocated {
    Record(const String& value, size_t place)
        : cstring_data<Ch>{static_cast<uint32_t>(place), vorn::hash(value), &ownClass, value},
          ownClass{kEmptyRank, hash_nocase(value)} {}

    cstring_data_nocase<Ch> ownClass;
  };

  static void makeRoom(auto& records) {
    if (records.size() == records.capacity()) records.reserve(2 * records.size());
  }

  size_t exactPlace(View text) const {
    const auto isBefore = [text](const auto& record) { return compare(record->text, text) < 0; };
    return static_cast<size_t>(std::ranges::partition_point(exact_, isBefore) - exact_.begin());
  }

  const Record* recordAt(size_t place, View text) const {
    return place < exact_.size() && exact_[place]->text == text ? exact_[place].get() : nullptr;
  }

  void joinClass(Record& record) {
    const auto place = std::ranges::lower_bound(classes_, record.text, OrderNocase(), &Record::text);
    if (place != classes_.end() && equal_nocase((*place)->text, record.text)) {
      record.nocase = (*place)->nocase;
      return;
    }
    record.ownClass.rank = static_cast<uint32_t>(place - classes_.begin());
    for (auto later = classes_.end(); later != place; --later) ++later[-1]->ownClass.rank;
    classes_.insert(place, &record);
  }

  // Both vectors are sorted, and a rank is an index into one. Renumbering goes from the last record down, which keeps
  // all ranks distinct and in order at every instant, for the comparisons that read them without the lock.
  IRWMutexSimpleImpl mutex_;
  halvo::Vector<std::unique_ptr<Record>> exact_;
  halvo::Vector<Record*> classes_;
  const Record empty_{String(), kEmptyRank};
};

// First in, last out: any other static may hold an interned string.
[[gnu::init_priority(101)]] InternTable<char> narrowTable;
[[gnu::init_priority(101)]] InternTable<char16_t> wideTable;

template <class Ch>
InternTable<Ch>& table() {
  if constexpr (std::is_same_v<Ch, char>) {
    return narrowTable;
  } else {
    return wideTable;
  }
}

template <class Ranked>
int compare_ranks(const Ranked* a, const Ranked* b) {
  if (a == b) return 0;
  // Ranks only grow, so two equal readings show a pair that really existed at one moment.
  for (;;) {
    const uint32_t aRank = a->rank;
    const uint32_t bRank = b->rank;
    if (aRank == a->rank && bRank == b->rank) return static_cast<int32_t>(aRank - bRank) < 0 ? -1 : 1;
  }
}

}  // namespace

template <class Ch>
const cstring_data<Ch>* basic_cstring<Ch>::empty_data() noexcept {
  return table<Ch>().empty();
}

template <class Ch>
const cstring_data<Ch>* basic_cstring<Ch>::intern(const Ch* text) {
  const auto* const known = table<Ch>().find(String::viewOf(text));
  return known ? known : table<Ch>().add(text);
}

template <class Ch>
const cstring_data<Ch>* basic_cstring<Ch>::intern(const String& text) {
  const auto* const known = table<Ch>().find(text);
  return known ? known : table<Ch>().add(text);
}

template <class Ch>
int basic_cstring<Ch>::compare(const cstring_data<Ch>* a, const cstring_data<Ch>* b) noexcept {
  return compare_ranks(a, b);
}

template <class Ch>
int basic_cstring<Ch>::compare(const cstring_data_nocase<Ch>* a, const cstring_data_nocase<Ch>* b) noexcept {
  return compare_ranks(a, b);
}

template class basic_cstring<char>;
template class basic_cstring<char16_t>;

}  // namespace vorn
