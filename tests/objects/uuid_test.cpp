/*
 * Creates UUID values from text, at random and by version, then checks their text, equality,
 * default and stored form. Values are made through the script constructor, whose failures are
 * compared by text. The last test sets the UUID value beside the GUID value, a different type that
 * can carry the same identifier but is neither equal to it nor stored in the same way.
 */
#include <vorn/base/com/guid_forms.h>
#include <vorn/errors/exceptions.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/objects/uuid_value.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumeration.h>

#include "support/raised.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

constexpr char16_t kUpper[] = u"6BA7B810-9DAD-11D1-80B4-00C04FD430C8";
constexpr char16_t kLower[] = u"6ba7b810-9dad-11d1-80b4-00c04fd430c8";

// Wraps each argument in a Value, so one helper covers the empty call, text, another UUID, and a
// version with its namespace and name.
Value uuid(auto... values) { return construct(u"UUID", {Value(values)...}); }
Value version(UUIDVersion number) { return enum_value(kUUIDVersionTypeId, number); }

bool is_default(const Value& value) { return query<IEmptyCheck>(value.getIValue())->isDefaultValue(); }

std::optional<WString> ctor_error(auto... values) {
  return error_of<CtorException>([&] { uuid(values...); });
}

using UUIDTest = ProcessTest;

TEST_F(UUIDTest, TextIsReadInEitherCaseAndShownInLowerCase) {
  const Value value = uuid(kUpper);
  EXPECT_EQ(to_string(value), kLower);
  expect_equal_twins(value, uuid(kLower));
  // Reading stops after the 36 characters of the identifier, so the tail is ignored. A brace in
  // front is refused below, because it shifts the identifier from the start.
  expect_equal_twins(value, uuid(WString(kUpper) + u"}tail"));
  expect_equal_twins(value, uuid(value));
  // The hash code is the first 32-bit word of the identifier.
  EXPECT_EQ(value.hashCode(), static_cast<int32_t>(0x6ba7b810));
  EXPECT_FALSE(is_default(value));

  const WString braced = u"{" + WString(kUpper) + u"}";
  // Three ways to fail: a brace in front, 35 characters instead of 36, and a Z in place of a
  // hexadecimal digit.
  for (const WString& bad : {braced, WString(kUpper).substr(0, 35), WString(u"6BA7B810-9DAD-11D1-80B4-00C04FD430CZ")}) {
    EXPECT_EQ(ctor_error(bad), u"Parameter 1 has an invalid value") << testing::PrintToString(bad);
  }
}

TEST_F(UUIDTest, NewValuesAreRandomOrMadeByVersion) {
  EXPECT_FALSE(uuid().equals(uuid()));
  EXPECT_FALSE(uuid(version(UUIDVersion::Random)).equals(uuid(version(UUIDVersion::Random))));
  EXPECT_FALSE(uuid(version(UUIDVersion::TimeBased)).equals(uuid(version(UUIDVersion::TimeBased))));

  const Value space = uuid(kLower);
  for (const UUIDVersion named : {UUIDVersion::NameBasedMD5, UUIDVersion::NameBasedSHA1}) {
    // Name-based versions are computed from version, namespace and name. The same three give the
    // same UUID again, and changing one of them gives another.
    const Value first = uuid(version(named), space, u"name");
    expect_equal_twins(first, uuid(version(named), space, u"name"));
    EXPECT_FALSE(first.equals(uuid(version(named), space, u"other")));
    // The namespace here is a new random UUID, so the same name leads to a different result.
    EXPECT_FALSE(first.equals(uuid(version(named), uuid(), u"name")));
  }
  EXPECT_FALSE(uuid(version(UUIDVersion::NameBasedMD5), space, u"name")
                   .equals(uuid(version(UUIDVersion::NameBasedSHA1), space, u"name")));

  EXPECT_EQ(ctor_error(version(UUIDVersion::NameBasedSHA1), space, 5), u"Parameter 3 has the wrong type");
  // The namespace has to be a UUID value; text is refused even though the constructor could read
  // it as a UUID on its own.
  EXPECT_EQ(ctor_error(version(UUIDVersion::NameBasedSHA1), kLower), u"Parameter 2 has the wrong type");
}

TEST_F(UUIDTest, TheDefaultIsNullAndNotFilled) {
  const Value empty = Type(u"УникальныйИдентификатор").createIValue();
  EXPECT_EQ(to_string(empty), u"00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(is_default(empty));
  EXPECT_FALSE(Type(kUUIDTypeId).isValueMutable());
  EXPECT_EQ(presentation_of(Type(kUUIDTypeId)), u"Universally unique identifier");
  EXPECT_EQ(query<IContextDefExt>(Type(kUUIDTypeId).getIType())->getCtrParamInfos(0, nullptr), 3);
}

TEST_F(UUIDTest, IsStoredAsItsGuidAfterTheType) {
  const Value value = uuid(kLower);
  EXPECT_EQ(serialized(value), uR"({"#",fc01b5df-97fe-449b-83d4-218a090e681e,6ba7b810-9dad-11d1-80b4-00c04fd430c8})");
  expect_survives_both_encodings(value);
}

TEST_F(UUIDTest, TheGuidValueIsAnotherTypeAndStoresAVersionedRecord) {
  GUID guid;
  ASSERT_TRUE(from_string(kLower, guid));
  const Value uuidValue = create_uuid_value(guid);
  const Value guidValue = create_guid_value(guid);
  // Equality is asked from both sides, so neither type may accept the other.
  EXPECT_FALSE(uuidValue.equals(guidValue));
  EXPECT_FALSE(guidValue.equals(uuidValue));
  EXPECT_EQ(to_string(guidValue), u"UnknownObject");
  // The record of a GUID value starts with a 1 before the identifier, while the UUID value above
  // is stored as the bare identifier after its type.
  EXPECT_EQ(stored_text(guidValue), u"{1,6ba7b810-9dad-11d1-80b4-00c04fd430c8}");
  expect_survives_both_encodings(guidValue);
  EXPECT_TRUE(is_default(create_guid_value(kNullGuid)));

  for (const Value& holder : {uuidValue, guidValue}) {
    GUID out;
    EXPECT_TRUE(get_from_val(holder, out));
    EXPECT_EQ(out, guid);
  }
  GUID untouched = guid;
  // Only the two holder values are unpacked: text is not converted, even where it spells an
  // identifier.
  EXPECT_FALSE(get_from_val(Value(kLower), untouched));
  EXPECT_EQ(untouched, guid);
}

}  // namespace
}  // namespace vorn::test
