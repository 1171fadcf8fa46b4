#include "values/key_hash.h"

#include <array>
#include <cstring>
#include <optional>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/calendar/date.h>
#include <vorn/numeric/numeric.h>
#include <vorn/text/characters.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/guid_values.h>
#include <vorn/values/primitives.h>

#include "platform/clock.h"
#include "platform/random.h"
#include "values/primitive_types.h"

namespace vorn {
namespace {

/// The first word of each value's record: what kind of value follows. The rest of that word says how long it is.
enum class Record : uint8_t {
  undefined = 1,
  null,
  boolean,
  number,
  string,
  date,
  guid,
  hashCode,
  keptHash,
  bytes,
  fields,
  id
};

constexpr uint64_t head(Record kind, uint64_t rest = 0) noexcept { return static_cast<uint64_t>(kind) | rest << 8; }

SipKey fresh_key() noexcept {
  std::array<std::byte, sizeof(SipKey)> bytes{};
  if (!platform::fill_random(bytes)) {
    // Without a generator, what the loader chose at random (where the library and the stack lie), which is the same
    // each time where it places them alike, and the moment to the nanosecond, which is not.
    const uint64_t here = reinterpret_cast<uintptr_t>(&fresh_key);
    const uint64_t stack = reinterpret_cast<uintptr_t>(&bytes);
    SipHash13 mix(SipKey{here, stack});
    mix.addWord(platform::clock().monotonicNanoseconds());
    mix.addWord(static_cast<uint64_t>(platform::clock().unixMilliseconds()));
    const uint64_t first = SipHash13(mix).finish();
    mix.addWord(first);
    return {first, mix.finish()};
  }
  return SipKey::of(bytes);
}

/// The length, then four units to a word, the first one lowest; the last word is filled with zeros. The state is
/// worked on in a copy, which the compiler can keep in registers, as the units might otherwise overlap it.
void add_units(SipHash13& hash, std::u16string_view text) noexcept {
  constexpr size_t kUnitsPerWord = sizeof(uint64_t) / sizeof(char16_t);
  SipHash13 state = hash;
  state.addWord(head(Record::string, text.size()));
  size_t at = 0;
  for (; at + kUnitsPerWord <= text.size(); at += kUnitsPerWord) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    state.addWord(word);
  }
  if (at < text.size()) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, (text.size() - at) * sizeof(char16_t));
    state.addWord(word);
  }
  hash = state;
}

/// The same with each unit folded as compare_nocase() folds it.
void add_folded_units(SipHash13& hash, std::u16string_view text) noexcept {
  constexpr size_t kUnitsPerWord = sizeof(uint64_t) / sizeof(char16_t);
  SipHash13 state = hash;
  state.addWord(head(Record::string, text.size()));
  for (size_t at = 0; at < text.size(); at += kUnitsPerWord) {
    std::array<char16_t, kUnitsPerWord> units{};
    for (size_t i = 0; i < kUnitsPerWord && at + i < text.size(); ++i) units[i] = to_lower(to_upper(text[at + i]));
    uint64_t word = 0;
    std::memcpy(&word, units.data(), sizeof word);
    state.addWord(word);
  }
  hash = state;
}

/// The sign, the limbs and where the point stands: what makes a number, since each has one representation.
void add_number(SipHash13& hash, const Numeric& number) noexcept {
  const std::span<const Numeric::Limb> limbs = number.limbs();
  const auto limb = [&](size_t i) { return i < limbs.size() ? uint64_t{limbs[i]} : 0; };
  hash.addWord(head(Record::number, (number.sign() < 0 ? 1 : 0) | uint64_t{limbs.size()} << 24));
  hash.addWord(static_cast<uint32_t>(number.fractionLimbCount()) | limb(0) << 32);
  for (size_t i = 1; i < limbs.size(); i += 2) hash.addWord(limb(i) | limb(i + 1) << 32);
}

void add_guid(SipHash13& hash, const GUID& guid) noexcept {
  std::array<uint64_t, 2> words{};
  static_assert(sizeof words == sizeof guid);
  std::memcpy(words.data(), &guid, sizeof guid);
  hash.addWord(head(Record::guid));
  hash.addWord(words[0]);
  hash.addWord(words[1]);
}

/// The GUID that a UUID or a GUID value compares; null for any other value. It lives as long as the value.
const GUID* guid_of(IValue& value) {
  if (const InterfacePtr<IUUIDValue> uuid = query<IUUIDValue>(&value)) return &uuid->getGUID();
  if (const InterfacePtr<IGUID_Value> guid = query<IGUID_Value>(&value)) return &guid->getGUID();
  return nullptr;
}

/// A file by its size and all its bytes, read from its start; the file is left at its start. Throws what reading the
/// file throws.
void add_file(SipHash13& hash, IFileEx& file) {
  // Whole words until the last step, which SipHash takes as its last piece.
  constexpr size_t kStep = 4096;
  const uint64_t size = file.seek(0, SeekOrigin::End);
  hash.addWord(head(Record::bytes, size));
  file.seek(0, SeekOrigin::Begin);
  std::array<std::byte, kStep> step;
  for (;;) {
    size_t filled = 0;
    while (filled < step.size()) {
      const size_t read = file.read(step.data() + filled, step.size() - filled);
      if (read == 0) break;
      filled += read;
    }
    hash.addLast(std::span(step.data(), filled));
    if (filled < step.size()) break;
  }
  file.seek(0, SeekOrigin::Begin);
}

/// The bytes of binary data, all of them as its equality compares them, whether it holds them in memory or in a file.
void add_bytes(SipHash13& hash, IBinaryDataValue& data) {
  if (const char* bytes = data.memoryData()) {
    const uint64_t size = data.size();
    hash.addWord(head(Record::bytes, size));
    hash.addLast(std::as_bytes(std::span(bytes, static_cast<size_t>(size))));
  } else {
    add_file(hash, *data.openStreamForRead());
  }
}

/// String or Number when the value keeps its hash.
std::optional<TypeCode> keeps_hash(IType* type) noexcept {
  if (type == primitive_type(TypeCode::String)) return TypeCode::String;
  if (type == primitive_type(TypeCode::Number)) return TypeCode::Number;
  return std::nullopt;
}

/// The hash of a String or a Number by itself: the one that this module's values keep, and for a value of another
/// class that reports either type, and so is equal to them, the same by its units or digits. Nullopt for any other
/// value, and for one without its payload.
std::optional<uint32_t> alone_hash(IValue& value, TypeCode code) {
  if (const std::optional<uint32_t> kept = kept_key_hash(value, code)) return kept;
  const void* payload = value.getDataPtr();
  if (!payload) return std::nullopt;
  KeyHasher hash;
  if (code == TypeCode::String) {
    hash.addText(*static_cast<const WString*>(payload));
  } else {
    hash.addNumber(*static_cast<const Numeric*>(payload));
  }
  return static_cast<uint32_t>(hash.finish());
}

}  // namespace

const SipKey& table_hash_key() noexcept {
  static const SipKey key = fresh_key();
  return key;
}

uint32_t key_hash(IValue& value) {
  if (const std::optional<TypeCode> code = keeps_hash(value.getIType())) {
    if (const std::optional<uint32_t> alone = alone_hash(value, *code)) return *alone;
  }
  return static_cast<uint32_t>(KeyHasher().add(value).finish());
}

KeyHasher& KeyHasher::add(IValue& value) {
  if (addPayload(value)) return *this;
  if (const GUID* guid = guid_of(value)) {
    add_guid(hash_, *guid);
    return *this;
  }
  if (const InterfacePtr<IKeyFields> fields = query<IKeyFields>(&value)) {
    hash_.addWord(head(Record::fields));
    fields->addKeyFields(*this);
    return *this;
  }
  if (const InterfacePtr<IBinaryDataValue> data = query<IBinaryDataValue>(&value)) {
    add_bytes(hash_, *data);
  } else {
    hash_.addWord(head(Record::hashCode, static_cast<uint32_t>(value.hashCode())));
  }
  return *this;
}

bool KeyHasher::addPayload(IValue& value) {
  IType* type = value.getIType();
  const TypeCode code = type ? type->getTypeCode() : TypeCode::Object;
  if (code == TypeCode::Undefined || code == TypeCode::Null) {
    hash_.addWord(head(code == TypeCode::Null ? Record::null : Record::undefined));
    return true;
  }
  if (const std::optional<TypeCode> kept = keeps_hash(type)) {
    // The hash that the value keeps stands for its digits or units.
    const std::optional<uint32_t> alone = alone_hash(value, *kept);
    if (!alone) return false;
    hash_.addWord(head(Record::keptHash, static_cast<uint64_t>(*kept) | uint64_t{*alone} << 24));
    return true;
  }
  const void* payload = code == TypeCode::Object ? nullptr : value.getDataPtr();
  if (!payload) return false;
  switch (code) {
    case TypeCode::Boolean:
      hash_.addWord(head(Record::boolean, *static_cast<const bool*>(payload) ? 1 : 0));
      break;
    case TypeCode::Number:
      addNumber(*static_cast<const Numeric*>(payload));
      break;
    case TypeCode::String:
      addText(*static_cast<const WString*>(payload));
      break;
    case TypeCode::Date:
      hash_.addWord(head(Record::date));
      hash_.addWord(static_cast<const Date*>(payload)->getTicks());
      break;
    case TypeCode::Type:
      add_guid(hash_, *static_cast<const GUID*>(payload));
      break;
    default:
      return false;
  }
  return true;
}

KeyHasher& KeyHasher::addText(std::u16string_view text) noexcept {
  add_units(hash_, text);
  return *this;
}

KeyHasher& KeyHasher::addNumber(const Numeric& number) noexcept {
  add_number(hash_, number);
  return *this;
}

KeyHasher& KeyHasher::addGuid(const GUID& guid) noexcept {
  add_guid(hash_, guid);
  return *this;
}

KeyHasher& KeyHasher::addId(const CompositeID& id) noexcept {
  hash_.addWord(head(Record::id, id.emptyUUID() ? 0 : 1) | uint64_t{static_cast<uint32_t>(id.id())} << 32);
  add_guid(hash_, id.uuid());
  return *this;
}

KeyHasher& KeyHasher::addFile(IFileEx& file) {
  add_file(hash_, file);
  return *this;
}

KeyHasher& KeyHasher::addTextNocase(std::u16string_view text) noexcept {
  add_folded_units(hash_, text);
  return *this;
}

}  // namespace vorn
