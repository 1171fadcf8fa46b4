/*
 * Implements the script types Array and FixedArray. Both keep their elements in the container of a
 * shared base, which also handles searching, storage and the conversion of nested arrays. Script
 * calls arrive through the type tables with index arguments turned into a WholePart, and a bad
 * index throws; the 64-bit interface methods meant for C++ callers ignore it or grow the array
 * instead. Elements are called without a null test, so whatever adds one has to supply a real
 * value, undefined if need be.
 */
#include <algorithm>
#include <limits>
#include <span>
#include <utility>

#include <halvo/devector.h>
#include <halvo/unordered_set.h>
#include <halvo/vector.h>
#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>

#include "collections/collection_object.h"
#include "collections/enumerators.h"

namespace vorn {
namespace {

constexpr Term kArrayTerm{u"Array", u"Массив"};
constexpr Term kUBoundTerm{u"UBound", u"ВГраница"};
constexpr Term kFindTerm{u"Find", u"Найти"};
constexpr Term kDimensionsTerm{u"TheNumberOfElements1>,...,<TheNumberOfElementsN",
                               u"КоличествоЭлементов1>,...,<КоличествоЭлементовN"};

constexpr Parameter kIndex = required({u"Index", u"Индекс"}, kNumberTypeId);
constexpr Parameter kSoughtValue = required(kValueTerm).shownOptional();

/// The most elements that a stored count makes room for before they have arrived.
constexpr uint64_t kMostReservedOnRead = 64;

/// How many elements ahead of a walk are fetched into the cache.
constexpr size_t kPrefetchDistance = 16;

/// The integer part of `number`; -1 if that is negative or too large for 32 signed bits.
int32_t whole_part(const Numeric& number) {
  // Indexes are mostly whole numbers, which need no comparison of numbers.
  if (int64_t whole = 0; number.toInteger(whole))
    return std::in_range<int32_t>(whole) && whole >= 0 ? static_cast<int32_t>(whole) : -1;
  // One past the largest result, in 64 bits because it doesn't fit in 32. Fractions are cut
  // towards zero: 2.9 gives 2, -0.5 gives 0 since it is above -1, and 2147483647.5 still gives
  // 2147483647.
  constexpr int64_t kEnd = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  return number > -1 && number < kEnd ? static_cast<int32_t>(number) : -1;
}

/// An index or a length as whole_part() gives it. Unlike get_index(), takes any value that converts to a number.
struct WholePart {
  // -1 marks an unusable number, which existingIndex, insertAt and fromDimensions all reject.
  int32_t value = -1;
};

}  // namespace

template <>
struct ArgumentReader<WholePart> {
  static WholePart read(const Arguments& args, size_t index) {
    return {whole_part(read_argument<Converted<Numeric>>(args, index))};
  }
  static WholePart readCtor(const Arguments& args, size_t index) {
    return {whole_part(read_ctor_argument<Converted<Numeric>>(args, index))};
  }
};

namespace {

/// What Array and FixedArray share: the elements, and everything that only reads them.
template <class Derived, class... Entries>
class BasicArray : public CollectionObject<Derived, Entries..., IEnumValueSource> {
 public:
  uint64_t count() final { return elements_.size(); }

  // Past the end this gives an empty Value, where elementAt throws.
  Value get(uint64_t index) final {
    if (index >= elements_.size()) return {};
    prefetch(index + kPrefetchDistance);
    return elements_[index];
  }

  void createEnumerator(IEnumValue** out) final { *out = enumerate(*this).detach(); }

  void write(IOutPersistenceStorage* storage) final {
    write_items(storage, elements_, [storage](const Element& element) { write_element(storage, element); });
  }

  void read(IInPersistenceStorage* storage) final {
    const auto makeRoom = [this](uint64_t claimed) {
      // The old elements go first, so the loaded ones replace them. The count is merely a claim:
      // one of a billion reserves 64 places, and the container grows further as elements really
      // arrive.
      truncate(0);
      elements_.reserve(std::min(claimed, kMostReservedOnRead));
    };
    read_items(storage, makeRoom, [&] { elements_.push_back(read_element(storage)); });
  }

 protected:
  // Releases the elements from front to back with prefetching, so the container's own destructor
  // finds just null pointers.
  ~BasicArray() {
    for (size_t index = 0; index < elements_.size(); ++index) {
      prefetch(index + kPrefetchDistance);
      elements_[index] = nullptr;
    }
  }

  // For an empty array the subtraction wraps to the largest size_t, which the cast turns into -1.
  int32_t upperBound() const { return static_cast<int32_t>(elements_.size() - 1); }
  Value elementAt(WholePart index) const { return elements_[existingIndex(index)]; }

  Value indexOf(const GenericValue& value) const {
    const Element sought = value.getIValue();
    for (size_t index = 0; index < elements_.size(); ++index) {
      if (elements_[index]->isEqual(sought.get())) return index;
    }
    return {};
  }

  size_t existingIndex(WholePart index) const {
    if (index.value < 0 || std::cmp_greater_equal(index.value, elements_.size())) throw_bad_index();
    return static_cast<size_t>(index.value);
  }

  void truncate(size_t count) {
    while (elements_.size() > count) {
      // Below 16 elements the subtraction wraps to a huge index, which prefetch ignores.
      prefetch(elements_.size() - kPrefetchDistance);
      // Moved out before pop_back, so the element is released when the array is already shorter,
      // and whatever the release sets off meets a consistent array.
      const Element last = std::move(elements_.back());
      elements_.pop_back();
    }
  }

  /// An empty array of the same type.
  InterfacePtr<Derived> newSibling() {
    InterfacePtr<Derived> sibling = make<Derived>();
    sibling->setIType(this->getIType());
    sibling->setIContextDef(this->getIContextDef());
    return sibling;
  }

  /// Fills this empty array from `source`, at any depth: an element of type `nestedType` becomes a new array like this
  /// one, and any other what `take` makes of it. False if an array turns out to hold itself.
  [[nodiscard]] bool fillFrom(IValueCollection& source, const GUID& nestedType, auto take) {
    // One array on the way down: its source and the container that it fills. `to` points into this
    // array or into a new one, which its parent's elements keep alive.
    struct Level {
      InterfacePtr<IValueCollection> from;
      halvo::Devector<Element>* to;
    };
    // An explicit path instead of recursion, so deep nesting doesn't use up the stack.
    halvo::Vector<Level> path{{&source, &elements_}};
    // Holds the arrays from the root to the current one. An array that occurs twice side by side
    // is thus converted twice, while one inside itself is caught.
    halvo::UnorderedSet<const IValueCollection*> onPath{&source};

    while (!path.empty()) {
      const auto& [from, to] = path.back();
      // The size of the target doubles as the position in the source, which is why the target must
      // start empty. With a source of 3, sizes 0 to 2 fetch an element and 3 ends the level.
      if (to->size() >= from->count()) {
        onPath.erase(from.get());
        path.pop_back();
        continue;
      }
      to->reserve(from->count());
      Value element = from->get(to->size());
      if (element.type().getCLSID() != nestedType) {
        to->push_back(take(element.detachIValue()));
        continue;
      }
      auto nestedSource = query<IValueCollection>(element._getIValue());
      if (!onPath.insert(nestedSource.get()).second) return false;
      const InterfacePtr<Derived> nested = newSibling();
      // Added before the descent, which moves the parent's position on, so the walk later resumes
      // with the next element.
      to->emplace_back(nested);
      // This may move the entries of `path`, so `from` and `to` can't be used after it.
      path.push_back({std::move(nestedSource), &nested->elements_});
    }
    return true;
  }

  /// Takes the elements of an array of the other kind, whose type is `sourceType`.
  void convertFrom(IValueCollection& source, const GUID& sourceType) {
    // Elements of other types are shared, not copied, and so are nested arrays that already have
    // the kind being built.
    if (!fillFrom(source, sourceType, [](Element element) { return element; })) ctor_parameter_value_mismatch(0);
  }

  halvo::Devector<Element> elements_;

 private:
  /// Arrays are mostly walked in order, and counting a reference to an element that is not in the cache stalls.
  void prefetch(size_t index) const noexcept {
    if (index < elements_.size()) __builtin_prefetch(elements_[index].get());
  }
};

class Array final : public BasicArray<Array, IValueArray> {
 public:
  static const TypeTable kType;

  void set(uint64_t index, const GenericValue& value) override {
    if (index < elements_.size()) elements_[index] = value.getIValue();
  }

  void resize(uint64_t count) override {
    truncate(count);
    // After truncate this can just grow the array. New places get the undefined value, as indexOf
    // would fail on null.
    elements_.resize(count, create_undefined_value());
  }

  void insert(uint64_t index, const GenericValue& value) override {
    if (index == elements_.size()) {
      elements_.push_back(value.getIValue());
    } else if (index < elements_.size()) {
      elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(index), value.getIValue());
    } else {
      // Inserting at 5 into an array of 2 grows it to 6, with undefined at 2 to 4. The minimum
      // keeps the + 1 from wrapping: the largest 64-bit index would otherwise give 0 and empty the
      // array.
      resize(std::min(index, elements_.max_size()) + 1);
      set(index, value);
    }
  }

  void erase(uint64_t index) override {
    if (index >= elements_.size()) return;
    const Element erased = std::move(elements_[index]);
    elements_.erase(elements_.begin() + static_cast<ptrdiff_t>(index));
  }

 private:
  // Chooses the constructor: a lone FixedArray is converted, other arguments are read as
  // dimensions.
  static bool isFixedArray(const Arguments& args) {
    return args.size() == 1 && args[0]->type().getCLSID() == kFixedArrayTypeId;
  }

  void fromFixedArray(const Object<IValueCollection>& source) { convertFrom(*source, kFixedArrayTypeId); }

  void fromDimensions(Arguments& args) {
    halvo::Vector<uint32_t> dimensions;
    for (size_t i = 0; i < args.size(); ++i) {
      const int32_t length = read_ctor_argument<WholePart>(args, i).value;
      if (length < 1) ctor_parameter_value_mismatch(i);
      dimensions.push_back(static_cast<uint32_t>(length));
    }
    // shape reads the first dimension without a test, so it mustn't get an empty list. Without
    // arguments the array stays empty.
    if (!dimensions.empty()) shape(dimensions);
  }

  /// Level by level, since a script may give any number of dimensions.
  void shape(std::span<const uint32_t> dimensions) {
    // For dimensions 2 and 3 this makes two elements, and the loop replaces both with new arrays
    // of 3 undefined values.
    resize(dimensions.front());
    halvo::Vector<Array*> level{this};
    for (const uint32_t length : dimensions.subspan(1)) {
      for (Array* parent : std::exchange(level, {})) {
        for (Element& element : parent->elements_) {
          const InterfacePtr<Array> nested = newSibling();
          nested->resize(length);
          // The parent's reference keeps the new array alive after `nested` is gone; `level` holds
          // bare pointers.
          element = nested;
          level.push_back(nested.get());
        }
      }
    }
  }

  void insertAt(WholePart index, const GenericValue& value) {
    // Unlike deleteAt and setAt, this accepts an index past the end, which extends the array.
    if (index.value < 0) parameter_value_mismatch(0);
    insert(static_cast<uint64_t>(index.value), value);
  }

  void add(const GenericValue& value) { elements_.push_back(value.getIValue()); }
  void deleteAt(WholePart index) { erase(existingIndex(index)); }
  void clear() { truncate(0); }
  void setAt(WholePart index, const GenericValue& value) { set(existingIndex(index), value); }
};

constinit const TypeTable Array::kType{
    .name = kArrayTerm,
    .id = kArrayTypeId,
    .instanceId = kArrayClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUEARRAY",
    .constructors =
        {
            {.body = constructor<&Array::fromFixedArray>,
             .params = {required(kArrayTerm, kFixedArrayTypeId).shownOptional()},
             .when = isFixedArray},
            {constructor<&Array::fromDimensions>, {optional(kDimensionsTerm, kNumberTypeId)}, kAnyArgumentCount},
        },
    .methods =
        {
            {kCountTerm, function<&Array::count>, {}, kNumberTypeId},
            {kUBoundTerm, function<&Array::upperBound>, {}, kNumberTypeId},
            {kInsertTerm, procedure<&Array::insertAt>, {kIndex, optional(kValueTerm)}},
            {{u"Add", u"Добавить"}, procedure<&Array::add>, {optional(kValueTerm)}},
            {kDeleteTerm, procedure<&Array::deleteAt>, {kIndex}},
            {kClearTerm, procedure<&Array::clear>},
            {kGetTerm, function<&Array::elementAt>, {kIndex}},
            {{u"Set", u"Установить"}, procedure<&Array::setAt>, {kIndex, required(kValueTerm)}},
            {kFindTerm, function<&Array::indexOf>, {kSoughtValue}, kNumberTypeId},
        },
    .strictVariants = true,
};

const ScriptClass<Array> kArrayClass;

// The table gives scripts no method that changes the array; append, reserve and clear serve C++
// callers through the interface.
class FixedArray final : public BasicArray<FixedArray, IFixedArrayValue, ICopyableValue> {
 public:
  static const TypeTable kType;

  void reserve(uint64_t count) override { elements_.reserve(count); }
  uint64_t capacity() override { return elements_.capacity(); }
  void append(const GenericValue& value) override { elements_.push_back(value.getIValue()); }
  void clear() override { truncate(0); }

  // Copies nested fixed arrays at any depth. Other elements are copied if they offer
  // ICopyableValue and shared otherwise.
  InterfacePtr<IUnknown> copy() override {
    const auto copyOf = [](Element element) {
      const auto copyable = query<ICopyableValue>(element);
      return copyable ? Value(copyable->copy()).detachIValue() : std::move(element);
    };
    const InterfacePtr<FixedArray> twin = newSibling();
    // An array that holds itself has no finite copy, so it is reported as a stack overflow
    // although the walk doesn't recurse.
    if (!twin->fillFrom(*this, kFixedArrayTypeId, copyOf)) {
      throw StackOverflowException(load_vorn_wstring("IDS_ERR_STACK_OVERFLOW"));
    }
    return twin->asUnknown();
  }

 private:
  void fromArray(const Object<IValueArray>& source) { convertFrom(*source, kArrayTypeId); }
};

constinit const TypeTable FixedArray::kType{
    .name = {u"FixedArray", u"ФиксированныйМассив"},
    .id = kFixedArrayTypeId,
    .instanceId = kFixedArrayClsid,
    .presentation = "IDS_TYPE_PRESENTATION_FIXEDVALUEARRAY",
    .constructors = {{constructor<&FixedArray::fromArray>, {required(kArrayTerm, kArrayTypeId)}}},
    .methods =
        {
            {kCountTerm, function<&FixedArray::count>, {}, kNumberTypeId},
            {kUBoundTerm, function<&FixedArray::upperBound>, {}, kNumberTypeId},
            {kGetTerm, function<&FixedArray::elementAt>, {kIndex}},
            {kFindTerm, function<&FixedArray::indexOf>, {kSoughtValue}, kNumberTypeId},
        },
    .strictVariants = true,
};

const ScriptClass<FixedArray> kFixedArrayClass;

}  // namespace

// Goes through the class id, since Array itself is hidden in the unnamed namespace.
InterfacePtr<IValueArray> create_value_array() { return create_instance<IValueArray>(kArrayClsid); }

}  // namespace vorn
