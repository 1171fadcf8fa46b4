#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/base/io/file.h>
#include <vorn/values/composite_id.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/value.h>

#include "values/sip_hash.h"

namespace vorn {

/// The key of this process's table hash: chosen once, on first use, from the system's cryptographic generator.
VORN_API const SipKey& table_hash_key() noexcept;

/// The hash under which a table keyed by values files `value` by itself. Nobody outside the process can choose keys
/// that share it, so that a table of keys from outside keeps its constant time; it is no hash code that a script or a
/// stored form sees, and it changes from one process to the next.
///
/// Values that are equal hash alike. A Number, a String, a Date, a Boolean, a Type, a value holding a GUID (UUID or
/// GUID value) and binary data hash by every digit, unit, tick or byte that their equality compares; a value with
/// IKeyFields by the fields that it adds; any other value, whose equality is its own, by its hash code. A String and a
/// Number keep their hash once it is known.
VORN_API uint32_t key_hash(IValue& value);
inline uint32_t key_hash(const GenericValue& value) { return key_hash(*value._getIValue()); }

/// The same for a key of several values in order: each value adds a record that says how long it is, so that keys
/// hash apart whenever one of their values differs, or stands in another place.
class VORN_API KeyHasher {
 public:
  KeyHasher() noexcept : hash_(table_hash_key()) {}

  /// Throws what the value's hash code throws.
  KeyHasher& add(IValue& value);
  KeyHasher& add(const GenericValue& value) { return add(*value._getIValue()); }
  /// A text as it is, or each unit folded as compare_nocase() folds it.
  KeyHasher& addText(std::u16string_view text) noexcept;
  KeyHasher& addTextNocase(std::u16string_view text) noexcept;
  /// A number by its sign, its digits and the place of its point.
  KeyHasher& addNumber(const Numeric& number) noexcept;
  /// A field of fixed size: a whole number, a flag or a code.
  KeyHasher& addInteger(uint64_t value) noexcept {
    hash_.addWord(value);
    return *this;
  }
  KeyHasher& addGuid(const GUID& guid) noexcept;
  /// By its code, its GUID and whether it has one, all that its equality compares.
  KeyHasher& addId(const CompositeID& id) noexcept;
  /// A file by its size and all its bytes; the file is left at its start. Throws what reading the file throws.
  KeyHasher& addFile(IFileEx& file);

  /// The object is spent.
  uint64_t finish() noexcept { return hash_.finish(); }

 private:
  /// False, having added nothing, for an object or a value without its payload.
  bool addPayload(IValue& value);

  SipHash13 hash_;
};

/// A value whose equality is its own, and which gives a table's hash the fields that its equality compares. Values
/// that are equal add alike, whatever their classes.
struct VORN_API IKeyFields : IUnknown {
  static constexpr GUID kIid = "a10c7456-1a36-4d54-a3a0-d31fe5b99d53"_guid;

  /// Adds every field that isEqual() compares, folded as it folds them, in an order of the value's own; a field that
  /// may vary in length goes with its length, as addText() adds it. Throws what reading the fields throws.
  virtual void addKeyFields(KeyHasher& hash) = 0;
};

/// Texts equal under compare_nocase() hash alike.
inline uint64_t key_hash_nocase(std::u16string_view text) noexcept { return KeyHasher().addTextNocase(text).finish(); }

/// With CompareNocase, makes a hash table ignore the case of its keys, which may come from outside. Such a table can
/// be searched by a view.
struct KeyHashNocase {
  using is_transparent = void;
  /// Each bit of the hash depends on every unit, so the table need not mix it again.
  using is_avalanching = void;

  size_t operator()(std::u16string_view text) const noexcept { return key_hash_nocase(text); }
};

}  // namespace vorn
