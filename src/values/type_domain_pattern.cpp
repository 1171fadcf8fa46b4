/*
 * Implements the description of a set of allowed types as it is written down, before it is
 * resolved against a process. It compares patterns, tests whether one lies within another, hashes
 * them, and converts them to and from nested list records. An empty pattern sets no limit on
 * types. Reading and writing share one table of letters, and the fields of each qualifier must
 * keep the same order on both sides.
 */
#include <algorithm>

#include <vorn/base/io/list_stream.h>
#include <vorn/base/scope_exit.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type_domain_pattern.h>

namespace vorn {
namespace {

constexpr GUID kQualifiedTypes[] = {kNumberTypeId, kStringTypeId, kDateTypeId, kBinaryDataTypeId};

bool is_addable(const GUID& type) { return type != kUndefinedTypeId && type != kNullGuid; }

// Integer and fraction digits are compared separately: 8 and 2 cover 5 and 2, but not 9 and 0,
// although that is fewer digits in all. A shape limited to positive numbers covers only shapes
// with the same limit.
bool covers(const NumericQualifiers& wide, const NumericQualifiers& narrow) {
  return (!wide.positive() || narrow.positive()) && wide.precision() >= narrow.precision() &&
         wide.integerLength() >= narrow.integerLength();
}

template <class Unit>
bool covers(const LengthQualifiers<Unit>& wide, const LengthQualifiers<Unit>& narrow) {
  // A fixed length covers only fixed ones, while a variable length covers both kinds.
  return (!wide.isFixed() || narrow.isFixed()) && wide.length() >= narrow.length();
}

bool covers(const DateQualifiers& wide, const DateQualifiers& narrow) {
  // Every fraction bit of `narrow` must be set in `wide`, so date with time covers date alone, but
  // not the reverse.
  return (wide.fractions() & narrow.fractions()) == narrow.fractions();
}

/// `relation` of the qualifiers that both have for `type`; true for a type without qualifiers.
bool relate_qualifiers(const QualifiedTypes& a, const QualifiedTypes& b, const GUID& type, auto relation) {
  if (type == kNumberTypeId) return relation(a.getNumericQualifiers(), b.getNumericQualifiers());
  if (type == kStringTypeId) return relation(a.getStringQualifiers(), b.getStringQualifiers());
  if (type == kDateTypeId) return relation(a.getDateQualifiers(), b.getDateQualifiers());
  if (type == kBinaryDataTypeId) return relation(a.getBinaryQualifiers(), b.getBinaryQualifiers());
  return true;
}

// Ties a type to the one letter that stands for it in the serialized form.
struct TypeTag {
  GUID type;
  char16_t letter;
};

constexpr TypeTag kTypeTags[] = {
    {kNullTypeId, u'L'}, {kBooleanTypeId, u'B'},    {kNumberTypeId, u'N'}, {kStringTypeId, u'S'},
    {kDateTypeId, u'D'}, {kBinaryDataTypeId, u'R'}, {kTypeTypeId, u'T'},
};
constexpr char16_t kOtherTypeTag = u'#';
constexpr char16_t kHeader[] = u"Pattern";
constexpr char16_t kDateFraction[] = u"D";
constexpr char16_t kTimeFraction[] = u"T";

void put_qualifiers(ListOutStream& out, const NumericQualifiers& qualifiers) {
  // Default qualifiers are left out, and the reader then finds no comma after the letter.
  if (qualifiers == NumericQualifiers()) return;
  out.put(qualifiers.length());
  out.put(qualifiers.precision());
  out.put(qualifiers.positive());
}

template <class Unit>
void put_qualifiers(ListOutStream& out, const LengthQualifiers<Unit>& qualifiers) {
  if (qualifiers.length() == 0) return;
  out.put(qualifiers.length());
  out.put(qualifiers.allowedLength());
}

void put_qualifiers(ListOutStream& out, const DateQualifiers& qualifiers) {
  if (qualifiers == DateQualifiers()) return;
  out.put(qualifiers.fractions() == DateQualifiers::kDate ? kDateFraction : kTimeFraction);
}

void put_entry(ListOutStream& out, const GUID& type, const QualifiedTypes& source) {
  const auto* tag = std::ranges::find(kTypeTags, type, &TypeTag::type);
  if (tag == std::end(kTypeTags)) {
    // The length is given because a lone character has no terminator. A type without a letter of
    // its own is written as this mark and its GUID, without qualifiers.
    out.put(&kOtherTypeTag, size_t{1});
    out.put(type);
    return;
  }
  out.put(&tag->letter, size_t{1});
  if (type == kNumberTypeId) put_qualifiers(out, source.getNumericQualifiers());
  if (type == kStringTypeId) put_qualifiers(out, source.getStringQualifiers());
  if (type == kDateTypeId) put_qualifiers(out, source.getDateQualifiers());
  if (type == kBinaryDataTypeId) put_qualifiers(out, source.getBinaryQualifiers());
}

NumericQualifiers get_numeric_qualifiers(ListInStream& in) {
  // The braces matter: they fix evaluation from left to right, so the fields are read in the order
  // in which they were written. Function arguments in parentheses would have no such order.
  return {in.next<uint32_t>(), in.next<uint32_t>(), in.next<bool>()};
}

template <class Qualifiers>
Qualifiers get_length_qualifiers(ListInStream& in) {
  return Qualifiers{in.next<uint32_t>(), in.next<bool>()};
}

DateQualifiers get_date_qualifiers(ListInStream& in) {
  const WString text = in.next<WString>();
  // "D" gives the date bit, "T" the time bit, a text with both letters gives both, and one with
  // neither gives 0.
  const auto bit = [&](const char16_t* letter, int32_t value) {
    return text.view().find(letter) != std::u16string_view::npos ? value : 0;
  };
  return DateQualifiers(bit(kDateFraction, DateQualifiers::kDate) | bit(kTimeFraction, DateQualifiers::kTime));
}

void get_qualifiers(ListInStream& in, const GUID& type, QualifiedTypes& target) {
  // The type is tested first, so getComma() is called only for types that can have qualifiers.
  // Without a comma the target's qualifiers stay as they are.
  if (std::ranges::find(kQualifiedTypes, type) == std::end(kQualifiedTypes) || !in.getComma()) return;
  if (type == kNumberTypeId) target.setNumericQualifiers(get_numeric_qualifiers(in));
  if (type == kStringTypeId) target.setStringQualifiers(get_length_qualifiers<StringQualifiers>(in));
  if (type == kDateTypeId) target.setDateQualifiers(get_date_qualifiers(in));
  if (type == kBinaryDataTypeId) target.setBinaryQualifiers(get_length_qualifiers<BinaryQualifiers>(in));
}

}  // namespace

void TypeDomainPattern::addType(const GUID& type) {
  if (is_addable(type)) insert(type);
}

void TypeDomainPattern::addTypes(std::span<const GUID> types) {
  for (const GUID& type : types) addType(type);
}

bool TypeDomainPattern::hasEqualQualifier(const TypeDomainPattern& other, const GUID& type) const noexcept {
  return relate_qualifiers(*this, other, type, [](const auto& a, const auto& b) { return a == b; });
}

bool TypeDomainPattern::isSubset(const TypeDomainPattern& other) const noexcept {
  // Anything lies within an empty pattern, while an empty pattern lies only within another empty
  // one. The inclusion test needs both sets sorted.
  if (!other.empty() && (empty() || !std::ranges::includes(other, *this))) return false;
  return std::ranges::all_of(kQualifiedTypes, [&](const GUID& type) {
    // `other` goes first because it is the side that must cover. Qualifiers of a type that this
    // pattern lacks don't count.
    return !holds(type) || relate_qualifiers(other, *this, type, [](auto& a, auto& b) { return covers(a, b); });
  });
}

bool TypeDomainPattern::operator==(const TypeDomainPattern& other) const noexcept {
  // Objects that share a record are equal without a look at its contents.
  if (record_ == other.record_) return true;
  return std::ranges::equal(*this, other) && std::ranges::all_of(kQualifiedTypes, [&](const GUID& type) {
           return !holds(type) || hasEqualQualifier(other, type);
         });
}

uint32_t TypeDomainPattern::hash() const noexcept {
  uint32_t code = 0;
  // The result depends on the order of the types, which is sorted, so equal sets give equal codes.
  // With Data1 of 2 and then 3 the code is 2 * 5 + 3 = 13; larger sums wrap around. Qualifiers
  // don't enter, so patterns that differ only in them collide.
  for (const GUID& type : *this) code = code * 5 + type.Data1;
  return code;
}

void TypeDomainPattern::serialize(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(kHeader);
    for (const GUID& type : *this) out.putRecord([&] { put_entry(out, type, *this); });
  });
}

void TypeDomainPattern::deserialize(ListInStream& in) {
  // Lets go of the old record instead of clearing it, since other objects may share it.
  record_.reset();
  // The types are ordered once, at the end: inserting each in its place would take quadratic time on a hostile list.
  auto& types = edit().types;
  // Runs when the function is left, by an exception too, so even a list that breaks off leaves the
  // types sorted and without duplicates, as holds() requires.
  const ScopeExit order([&types] {
    std::ranges::sort(types);
    types.erase(std::unique(types.begin(), types.end()), types.end());
  });

  in.getRecord([&] {
    // The header is read past and its text isn't checked.
    in.next<WString>();
    while (in.getComma()) {
      in.getRecord([&] {
        const char16_t letter = *in.next<WString>().c_str();
        if (letter == kOtherTypeTag) {
          if (const auto type = in.next<GUID>(); is_addable(type)) types.push_back(type);
        } else if (const auto* tag = std::ranges::find(kTypeTags, letter, &TypeTag::letter);
                   tag != std::end(kTypeTags)) {
          // Appended out of order and perhaps twice, which the scope exit puts right. A letter
          // that is not in the table adds no type.
          types.push_back(tag->type);
          get_qualifiers(in, tag->type, *this);
        }
      });
    }
  });
}

}  // namespace vorn
