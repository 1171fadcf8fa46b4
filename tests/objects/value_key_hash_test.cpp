/*
 * Checks that values used as keys hash in step with their equality. Each entry of kFamilies builds
 * a few values of one type, and a shared checker runs over the whole table, so a new key type is
 * covered by adding an entry. The values are built inside lambdas, which puts off creating script
 * objects until the builders are called. The last test looks at distribution: it takes keys whose
 * hash codes all collide and counts how many buckets their key hashes reach.
 */
#include <set>
#include <vector>

#include <vorn/objects/composite_id_value.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/objects/local_string.h>
#include <vorn/objects/object_version.h>
#include <vorn/objects/standard_period.h>
#include <vorn/objects/string_pair.h>
#include <vorn/script/enumeration.h>

#include "support/key_hash_checks.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

using ValueKeyHashTest = ProcessTest;

Value local_string(const halvo::Vector<LocalWStringItem>& items) { return create_local_str_val(LocalWString(items)); }
Value string_pair(std::u16string_view stored) { return loaded(kStringPairValueClsid, stored); }
// A data1 of 0 selects the form without a GUID, so a caller who wants a GUID has to pass a nonzero
// first word.
Value composite_id(int32_t code, uint32_t data1 = 0) {
  return create_composite_id_val(data1 == 0 ? CompositeID(code) : CompositeID(code, GUID{data1, 2, 3, {4}}));
}
// Starts from a default digest and sets one byte, so two results differ only at the positions
// passed in.
Value version(uint8_t at, uint8_t byte) {
  ObjectVersion digest;
  digest.bytes[at] = byte;
  return create_ObjectVersion_value(digest);
}
Value description(std::vector<Value> args) { return construct(u"TypeDescription", ArgumentList(std::move(args))); }
Value period(const Date& start, const Date& end) { return construct(u"StandardPeriod", {Value(start), Value(end)}); }
Value period(StandardPeriodVariant variant) {
  return construct(u"StandardPeriod", {enum_value(kStandardPeriodVariantTypeId, variant)});
}

// Each family opens with two separately built values that are meant to be equal; the values after
// them change something that has to count, such as a field, a letter's case or the number of
// items.
const KeyHashFamily kFamilies[] = {
    {"LocalString",
     [] {
       // The order of the items and the case of a language code don't matter, so the first two are
       // equal. The case of a text does: "B" is not "b".
       return std::vector<Value>{local_string({{u"ru", u"a"}, {u"en", u"b"}}),
                                 local_string({{u"EN", u"b"}, {u"ru", u"a"}}),
                                 local_string({{u"ru", u"a"}, {u"en", u"B"}}),
                                 local_string({{u"ru", u"a"}, {u"de", u"b"}}), local_string({{u"ru", u"a"}})};
     }},
    {"LocalStringOfRepeatedLanguages",
     [] {
       // Lookups find the first item of a language, so repeating it changes nothing but the count.
       return std::vector<Value>{local_string({{u"en", u"x"}, {u"en", u"x"}, {u"de", u"q"}}),
                                 local_string({{u"EN", u"x"}, {u"de", u"q"}, {u"De", u"q"}}),
                                 local_string({{u"en", u"x"}, {u"de", u"r"}, {u"de", u"r"}}),
                                 local_string({{u"en", u"x"}, {u"de", u"q"}})};
     }},
    {"LocalStringOfRepeatedLanguagesWithOtherTexts",
     [] {
       // Only the first text of a language and the number of items count. Thus x, y equals x, z,
       // but differs from y, x, whose first text is y, and from a single x, which has one item
       // instead of two.
       return std::vector<Value>{local_string({{u"en", u"x"}, {u"en", u"y"}}),
                                 local_string({{u"EN", u"x"}, {u"en", u"z"}}),
                                 local_string({{u"en", u"y"}, {u"en", u"x"}}), local_string({{u"en", u"x"}})};
     }},
    {"StringPair",
     [] {
       // "ab" with "c" and "a" with "bc" join to the same letters, so a hash over the joined text
       // alone would not tell them apart. The last two change the case of one letter in either
       // half.
       return std::vector<Value>{string_pair(uR"({0,"ab","c"})"), string_pair(uR"({0,"ab","c"})"),
                                 string_pair(uR"({0,"a","bc"})"), string_pair(uR"({0,"ab","C"})"),
                                 string_pair(uR"({0,"Ab","c"})")};
     }},
    {"CompositeID",
     [] {
       // Code and GUID change one at a time: 8 in place of 7, then 10 in place of 9. The third
       // value has no GUID, and the last passes a null one explicitly.
       return std::vector<Value>{composite_id(7, 9),  composite_id(7, 9),
                                 composite_id(7),     composite_id(8, 9),
                                 composite_id(7, 10), create_composite_id_val(CompositeID(7, kNullGuid))};
     }},
    {"ObjectVersion",
     [] {
       // The third value changes byte 19 and the fourth sets byte 0 instead, so looking at only
       // one end of the digest would not be enough.
       return std::vector<Value>{version(19, 1), version(19, 1), version(19, 2), version(0, 1)};
     }},
    {"TypeDescription",
     [] {
       // Spaces and the order of the names are lost in parsing, so the first two are equal. The
       // others drop a type, swap one, change the digits after the point, or add string
       // qualifiers.
       return std::vector<Value>{description({u"Number,String", construct(u"NumberQualifiers", {10, 2})}),
                                 description({u" String , Number", construct(u"NumberQualifiers", {10, 2})}),
                                 description({u"Number", construct(u"NumberQualifiers", {10, 2})}),
                                 description({u"Number,Date", construct(u"NumberQualifiers", {10, 2})}),
                                 description({u"Number,String", construct(u"NumberQualifiers", {10, 3})}),
                                 description({u"Number,String", construct(u"NumberQualifiers", {10, 2}), Value(),
                                              construct(u"StringQualifiers", {5})})};
     }},
    {"NumberQualifiers",
     [] {
       // The sign counts as a field of its own: the last value has the same 10 and 2 as the first.
       return std::vector<Value>{
           construct(u"NumberQualifiers", {10, 2}), construct(u"NumberQualifiers", {10, 2}),
           construct(u"NumberQualifiers", {11, 2}), construct(u"NumberQualifiers", {10, 3}),
           construct(u"NumberQualifiers", {10, 2, enum_value(kAllowedSignTypeId, AllowedSign::Nonnegative)})};
     }},
    {"StringQualifiers",
     [] {
       return std::vector<Value>{
           construct(u"StringQualifiers", {5}), construct(u"StringQualifiers", {5}),
           construct(u"StringQualifiers", {6}),
           construct(u"StringQualifiers", {5, enum_value(kAllowedLengthTypeId, AllowedLength::Fixed)})};
     }},
    {"DateQualifiers",
     [] {
       // Qualifiers built without arguments must not be taken for those that name kDate
       // explicitly.
       return std::vector<Value>{
           construct(u"DateQualifiers"), construct(u"DateQualifiers"),
           construct(u"DateQualifiers", {enum_value(kDateFractionsTypeId, DateQualifiers::kDate)})};
     }},
    {"StandardPeriod",
     [] {
       // A custom period runs from the start of its first day to the end of its last.
       return std::vector<Value>{period(Date(2024, 3, 5, 15), Date(2024, 3, 10, 15)),
                                 period(Date(2024, 3, 5), Date(2024, 3, 10)),
                                 period(Date(2024, 3, 4), Date(2024, 3, 10)),
                                 period(Date(2024, 3, 5), Date(2024, 3, 11)), period(StandardPeriodVariant::LastMonth)};
     }},
};

TEST_F(ValueKeyHashTest, EqualValuesHashAlikeAndEachFieldCounts) { expect_key_hashes_follow_equality(kFamilies); }

// A code and the first word of a GUID that make up for each other share the hash code; not the key hash.
TEST_F(ValueKeyHashTest, IdentifiersOfOneHashCodeSpreadOverATable) {
  constexpr int32_t kCount = 4096;
  std::set<int32_t> codes;
  std::set<uint32_t> hashes;
  for (int32_t i = 1; i <= kCount; ++i) {
    // Each step takes 5 from the code and adds 1 to the first GUID word: (-5, 1), (-10, 2), up to
    // (-20480, 4096). The two changes cancel in the hash code. Counting starts at 1 because
    // composite_id would leave out the GUID for 0.
    const Value id = composite_id(-5 * i, static_cast<uint32_t>(i));
    codes.insert(id.hashCode());
    // The remainder plays the bucket of a table with as many places as keys. A random spread would
    // reach about 4096 × (1 − 1/e), or 2589, of them, so the bound of 2048 below leaves room for
    // chance but not for clustering.
    hashes.insert(key_hash(id) % kCount);
  }
  EXPECT_EQ(codes.size(), 1U);
  // Random buckets leave about 1/e of them empty.
  EXPECT_GT(hashes.size(), kCount / 2);
}

}  // namespace
}  // namespace vorn::test
