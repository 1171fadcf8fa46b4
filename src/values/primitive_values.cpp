#include <atomic>
#include <memory>
#include <optional>
#include <typeinfo>

#include <tsu/immortal.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/com/uncounted_store.h>
#include <vorn/base/io/persistence.h>
#include <vorn/calendar/date_list_adapter.h>
#include <vorn/locale/current_formats.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>
#include <vorn/values/type_exception.h>
#include <vorn/values/value.h>

#include "values/conversion_results.h"
#include "values/key_hash.h"
#include "values/primitive_types.h"

namespace vorn {
namespace {

constexpr int32_t kUndefinedHash = 0x7FFFFFFF;
constexpr int32_t kNullHash = 0x7FFFFFFE;
constexpr int32_t kTrueHash = 0x7FFFFFFD;
constexpr int32_t kFalseHash = 0x7FFFFFFC;

/// Up to this version, showing the Type value of an unknown type is an error.
constexpr int32_t kLastStrictTypeTextVersion = 80310;

struct NoPayload {};

template <class Payload>
class PayloadStore {
 public:
  PayloadStore() = default;
  constexpr explicit PayloadStore(Payload payload) : payload_(std::move(payload)) {}

 protected:
  const Payload payload_{};
};

/// A value with no views but an empty text. Each type overrides what it has.
///
/// `Main` is the last base so that its vtable pointer lies beside the reference count: a holder that takes or drops a
/// value then touches one cache line, not two.
template <TypeCode Code, class Payload = NoPayload, class Main = IValue>
class PrimitiveValue : public ISerializableValue,
                       public IEmptyCheck,
                       public ICopyableValue,
                       public PayloadStore<Payload>,
                       public Main {
 public:
  using PayloadStore<Payload>::PayloadStore;
  using Interfaces = InterfaceList<Main, ISerializableValue, IEmptyCheck, ICopyableValue>;

  IType* getIType() final { return primitive_type(Code); }
  const void* getDataPtr() override { return nullptr; }
  bool getBoolean(bool& out) override { return refuse(out); }
  bool getNumeric(Numeric& out) override { return refuse(out); }
  bool getString(WString& out) override { return give(out, WString()); }
  bool getDate(Date& out) override { return refuse(out); }
  bool isEqual(IValue* other) override { return other == this; }

  void serialize(IOutPersistenceStorage* /*storage*/) override {}
  bool isDefaultValue() override { return true; }
  InterfacePtr<IUnknown> copy() final { return static_cast<Main*>(this); }
};

/// A value that is its payload: it is equal to any value of its type with an equal one.
template <TypeCode Code, class Payload, class Main = IValue>
class PayloadValue : public PrimitiveValue<Code, Payload, Main> {
 public:
  using PrimitiveValue<Code, Payload, Main>::PrimitiveValue;

  const void* getDataPtr() final { return &payload_; }

  /// A value of this type from elsewhere that shows no payload is equal to none.
  bool isEqual(IValue* other) final {
    if (other == this) return true;
    if (!other || other->getIType() != primitive_type(Code)) return false;
    const auto* theirs = static_cast<const Payload*>(other->getDataPtr());
    return theirs && payload_ == *theirs;
  }

  bool isDefaultValue() override { return payload_ == Payload(); }

 protected:
  using PayloadStore<Payload>::payload_;
};

struct UndefinedValue : PrimitiveValue<TypeCode::Undefined> {
  int32_t hashCode() final { return kUndefinedHash; }
};

struct NullValue : PrimitiveValue<TypeCode::Null> {
  int32_t hashCode() final { return kNullHash; }
};

struct BooleanValue : PayloadValue<TypeCode::Boolean, bool> {
  using PayloadValue::PayloadValue;

  bool getBoolean(bool& out) final { return give(out, payload_); }
  bool getNumeric(Numeric& out) final { return give(out, payload_ ? 1 : 0); }
  bool getString(WString& out) final { return give(out, current_bool_format().format(payload_)); }
  int32_t hashCode() final { return payload_ ? kTrueHash : kFalseHash; }
  void serialize(IOutPersistenceStorage* storage) final { storage->listStream()->put(payload_); }
  bool isDefaultValue() final { return false; }
};

/// The hash under which tables file a value by itself, kept once it is known: they ask for it at every look-up.
class KeptKeyHash {
 public:
  /// `add` gives the value to a KeyHasher.
  uint32_t get(auto add) noexcept {
    uint32_t known = known_.load(std::memory_order_relaxed);
    if (known == 0) {
      KeyHasher hash;
      add(hash);
      known = static_cast<uint32_t>(hash.finish());
      known_.store(known, std::memory_order_relaxed);
    }
    return known;
  }

 private:
  std::atomic<uint32_t> known_ = 0;  ///< Zero until it is first asked for.
};

struct NumberValue : PayloadValue<TypeCode::Number, Numeric> {
  using PayloadValue::PayloadValue;

  bool getBoolean(bool& out) final { return give(out, !payload_.isZero()); }
  bool getNumeric(Numeric& out) final { return give(out, payload_); }
  bool getString(WString& out) final { return give(out, current_numeric_format().format(payload_)); }
  int32_t hashCode() final { return static_cast<int32_t>(payload_); }
  void serialize(IOutPersistenceStorage* storage) final { storage->listStream()->put(payload_); }

  uint32_t keyHash() noexcept {
    return keyHash_.get([&](KeyHasher& hash) { hash.addNumber(payload_); });
  }

 private:
  KeptKeyHash keyHash_;  ///< In what would be padding.
};

/// Text converts by the thread's formats first, and by the locale-free forms second.
class StringValue : public PayloadValue<TypeCode::String, WString> {
 public:
  using PayloadValue::PayloadValue;

  bool getBoolean(bool& out) final {
    if (current_bool_format().parse(payload_, out)) return true;
    const std::u16string_view word = trim_view(payload_);
    out = compare_term(word, kTrueTerm);
    return out || compare_term(word, kFalseTerm);
  }

  bool getNumeric(Numeric& out) final { return current_numeric_format().parse(payload_, out) || readCanonical(out); }
  bool getString(WString& out) final { return give(out, payload_); }

  bool getDate(Date& out) final {
    return current_date_format().parse(payload_, DateFormat::Pattern::ShortDateTime, out) || readCanonical(out);
  }

  int32_t hashCode() final { return hash(payload_); }

  /// Tables ask for this hash at every look-up, and seldom for the hash code, which is no longer kept.
  uint32_t keyHash() noexcept {
    return keyHash_.get([&](KeyHasher& hash) { hash.addText(payload_); });
  }

  void serialize(IOutPersistenceStorage* storage) final { storage->listStream()->put(payload_); }
  bool isDefaultValue() final { return is_blank_string(payload_); }

 private:
  template <class T>
  bool readCanonical(T& out) const {
    const char16_t* end = nullptr;
    out.fromString(payload_.c_str(), &end);
    return (end != payload_.begin() && is_blank_string({end, payload_.end()})) || refuse(out);
  }

  KeptKeyHash keyHash_;
};

struct DateValue : PayloadValue<TypeCode::Date, Date> {
  using PayloadValue::PayloadValue;

  bool getString(WString& out) final {
    return give(out, current_date_format().format(payload_, DateFormat::Pattern::ShortDateTime));
  }
  bool getDate(Date& out) final { return give(out, payload_); }
  int32_t hashCode() final { return payload_.hash(); }

  void serialize(IOutPersistenceStorage* storage) final {
    Date date = payload_;
    DateListAdapter adapter(date);
    storage->listStream()->putObject(&adapter);
  }
};

struct TypeValue : PayloadValue<TypeCode::Type, GUID, ITypeValue> {
  using PayloadValue::PayloadValue;

  bool getString(WString& out) final {
    if (const InterfacePtr<IType> type = create_instance<IType>(payload_)) {
      type->getString(out);
      if (out.empty()) out = type->getTypeString(current_script_language());
      return true;
    }
    if (compatibility_version() <= kLastStrictTypeTextVersion) throw TypeException(payload_);
    return give(out, undefined_type_text(to_string(payload_)));
  }

  int32_t hashCode() final { return static_cast<int32_t>(payload_.Data1); }
  void serialize(IOutPersistenceStorage* storage) final { storage->listStream()->put(Type(payload_).getCLSID()); }
};

template <class V>
struct Static final : ImplementsOwned<Static<V>, V> {
  static constexpr uint32_t kReportedCount = 0;

  Static() = default;
  constexpr Static(auto payload) : ImplementsOwned<Static, V>(payload) {}
};

template <class V>
struct Counted final : Implements<Counted<V>, V> {
  explicit Counted(auto payload) : Implements<Counted, V>(std::move(payload)) {}
};

constinit Static<UndefinedValue> undefinedValue;
constinit Static<UndefinedValue> unspecifiedValue;
constinit Static<NullValue> nullValue;
constinit Static<BooleanValue> booleanValues[] = {false, true};
constinit Static<DateValue> emptyDate = Date();
constinit Static<TypeValue> typeValues[] = {kUndefinedTypeId, kNullTypeId, kBooleanTypeId, kNumberTypeId,
                                            kStringTypeId,    kDateTypeId, kTypeTypeId};

/// The Numbers of the whole numbers that scripts use most, made once: counts, indexes, bytes.
class SmallIntegers {
 public:
  // Out of line, so that the look-up that makes the table on first use stays short.
  [[gnu::noinline]] SmallIntegers() {
    for (int32_t n = kFirstSmallInteger; n <= kLastSmallInteger; ++n) std::construct_at(&slots_[slot(n)].value, n);
  }

  IValue* operator[](int32_t n) noexcept { return &slots_[slot(n)].value; }

 private:
  static constexpr size_t kCount = kLastSmallInteger - kFirstSmallInteger + 1;

  static size_t slot(int32_t n) noexcept { return static_cast<size_t>(n - kFirstSmallInteger); }

  // Built in place, and never destroyed: the values outlive every holder.
  union Slot {
    Slot() {}
    ~Slot() {}
    Static<NumberValue> value;
  };
  Slot slots_[kCount];
};

}  // namespace

constinit IValue* const detail::kUndefinedValue = &undefinedValue;

IValue* create_null_value() noexcept { return &nullValue; }

IValue* create_boolean_value(bool value) noexcept { return &booleanValues[value]; }

IValue* detail::small_integer_value(int32_t value) noexcept {
  static SmallIntegers& integers = make_uncounted<SmallIntegers>();
  return integers[value];
}

IValue* create_numeric_value(const Numeric& value) {
  if (value.isZero()) return detail::small_integer_value(0);
  const auto limbs = value.limbs();
  if (limbs.size() == 1 && value.fractionLimbCount() == 0) {
    const int64_t whole = value.sign() * static_cast<int64_t>(limbs[0]);
    if (whole >= kFirstSmallInteger && whole <= kLastSmallInteger) {
      return detail::small_integer_value(static_cast<int32_t>(whole));
    }
  }
  return new Counted<NumberValue>(value);
}

IValue* create_numeric_value(double value) {
  return value == 0 ? detail::small_integer_value(0) : new Counted<NumberValue>(value);
}

IValue* create_string_value(WString text) {
  if (!text.empty()) return new Counted<StringValue>(std::move(text));
  static tsu::Immortal<Static<StringValue>> emptyString{WString()};
  return &*emptyString;
}

namespace {

/// `value` as a value of this module's class `V`, or null: a value of another class may report V's type too. The
/// classes are this file's own, so each has one type_info object, which its address tells apart.
template <class V>
V* own_value(IValue& value) noexcept {
  const std::type_info* type = &typeid(value);
  return type == &typeid(Counted<V>) || type == &typeid(Static<V>) ? static_cast<V*>(&value) : nullptr;
}

}  // namespace

std::optional<uint32_t> kept_key_hash(IValue& value, TypeCode code) noexcept {
  if (code == TypeCode::String) {
    if (StringValue* text = own_value<StringValue>(value)) return text->keyHash();
  } else if (NumberValue* number = own_value<NumberValue>(value)) {
    return number->keyHash();
  }
  return std::nullopt;
}

IValue* create_date_value(const Date& date) {
  if (date.isEmpty()) return &emptyDate;
  return new Counted<DateValue>(date);
}

ITypeValue* find_static_type_value(const GUID& clsid) noexcept {
  for (Static<TypeValue>& value : typeValues) {
    if (*static_cast<const GUID*>(value.getDataPtr()) == clsid) return &value;
  }
  return nullptr;
}

InterfacePtr<ITypeValue> create_type_value(const GUID& clsid) { return make<Counted<TypeValue>>(clsid); }

const Value& proceed_call_unspecified_value() noexcept {
  static const tsu::Immortal<Value> value{static_cast<IValue*>(&unspecifiedValue)};
  return *value;
}

}  // namespace vorn
