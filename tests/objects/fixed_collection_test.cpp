/*
 * Covers two objects that scripts read but cannot write: the set of special characters and a
 * collection with a fixed list of elements. The collection is filled through its builder interface
 * and read through script calls, and since both are interfaces of one object, an added element is
 * visible at once. An element can be reached by name, index, value or composite identifier, and
 * the tests pin down how each way answers when nothing fits.
 */
#include <vorn/errors/exceptions.h>
#include <vorn/objects/fixed_collection.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context_info.h>
#include <vorn/script/value_changes.h>

#include "support/raised.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

constexpr GUID kAppId = "7d6c5b4a-3f2e-4d1c-8b0a-9f8e7d6c5b4a"_guid;

using CharsTest = ProcessTest;

TEST_F(CharsTest, GivesTheSpecialCharactersByEitherName) {
  const Value chars = Type(u"Символы").createIValue();
  // Both names lead to one shared object, so the pointers themselves are equal and not just the
  // values.
  EXPECT_EQ(chars._getIValue(), Type(u"Chars").createIValue().get());
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"CR", u"\r"},  {u"cr", u"\r"},   {u"ПС", u"\n"},   {u"FF", u"\f"},
      {u"Tab", u"\t"}, {u"Vtab", u"\v"}, {u"втаб", u"\v"}, {u"НПП", u"\u00a0"},
  };
  for (const auto& [name, text] : cases)
    EXPECT_TRUE(get_property(chars, name).equals(text)) << testing::PrintToString(WString(name));
  EXPECT_ANY_THROW(set_property(chars, u"CR", Value(u"x")));
  // A script cannot construct the type, although createIValue above hands out its object.
  EXPECT_FALSE(Type(kCharsTypeId).hasCtor(0));
  ContextValueInfo info;
  query<IContextDefExt>(chars.getIValue())->getPropInfo(5, info);
  EXPECT_EQ(info.russianName, u"НПП");
  EXPECT_TRUE(info.types == kStringTypeId);
}

class FixedCollectionTest : public ProcessTest {
 protected:
  // The order of these two fields matters: the builder is queried from the collection, which
  // therefore has to be created first.
  Value collection_ = create_instance<IValue>(kFixedCollectionClsid);
  InterfacePtr<IFixedCollectionBuilder> builder_ = query<IFixedCollectionBuilder>(collection_.getIValue());
};

TEST_F(FixedCollectionTest, AnEmptyCollectionHasNothingToGive) {
  EXPECT_TRUE(call_method(collection_, u"Count").equals(0));
  // Each lookup reports a miss in its own way: IndexOf gives -1, Find gives undefined, and Get
  // raises the bad index error.
  EXPECT_TRUE(call_method(collection_, u"IndexOf", {5}).equals(-1));
  EXPECT_TRUE(is_undefined_value(call_method(collection_, u"Find", {u"x"})));
  EXPECT_EQ(error_of<ContextException>([&] { call_method(collection_, u"Get", {0}); }), collect_error_bad_index());
  EXPECT_TRUE(items_of(collection_).empty());
}

TEST_F(FixedCollectionTest, ElementsAreReadByNameIndexAndIdentifier) {
  builder_->add(u"First", u"Первый", Value(10)._getIValue(), nullptr);
  EXPECT_TRUE(get_property(collection_, u"first").equals(10));  // The names are looked up once here.
  const CompositeID id(3, kAppId);
  // This element has an identifier but no value and no Russian name; the null value is later read
  // as undefined.
  builder_->add(u"Second", u"", nullptr, &id);
  // Added after a lookup by name has taken place, so names added later must be found as well.
  builder_->add(u"Third", u"Третий", Value(u"c")._getIValue(), nullptr);

  EXPECT_TRUE(call_method(collection_, u"Count").equals(3));
  EXPECT_TRUE(call_method(collection_, u"Find", {u"ТРЕТИЙ"}).equals(u"c"));
  // Undefined is the element's own value here, but in the next line it means that no such name
  // exists. Find alone cannot tell the two apart.
  EXPECT_TRUE(is_undefined_value(get_property(collection_, u"Second")));
  EXPECT_TRUE(is_undefined_value(call_method(collection_, u"Find", {u"Второй"})));
  // A fractional index loses its fraction: 1.9 becomes 1, the element without a value.
  EXPECT_TRUE(call_method(collection_, u"Get", {1.9}).equals(Value()));
  EXPECT_TRUE(call_method(collection_, u"Получить", {2}).equals(u"c"));
  // -0.5 is refused although cutting its fraction would give 0, and 3 is refused because it equals
  // the count.
  for (const Value& bad : {Value(-0.5), Value(3)}) {
    EXPECT_TRUE(raised<ContextException>([&] { call_method(collection_, u"Get", {bad}); }));
  }
  // The search goes by value, so undefined finds the element that was added with a null value.
  EXPECT_TRUE(call_method(collection_, u"IndexOf", {Value()}).equals(1));
  EXPECT_TRUE(call_method(collection_, u"IndexOf", {u"c"}).equals(2));
  EXPECT_EQ(items_of(collection_).size(), 3u);
  EXPECT_ANY_THROW(set_property(collection_, u"First", Value(1)));

  const auto fields = query<IValueFieldAccess>(collection_.getIValue());
  // Starting from 5 shows that the undefined result was written by the call and not merely left
  // over.
  Value found = 5;
  fields->getFieldValue(CompositeID(3, kAppId), found);
  EXPECT_TRUE(is_undefined_value(found));
  // The first element was added without an identifier and answers to 0.
  fields->getFieldValue(CompositeID(0), found);
  EXPECT_TRUE(found.equals(10));
  // The variable held 10 before this call, so a field that gives no value resets it to undefined.
  fields->getFieldValue(CompositeID(3), found);
  EXPECT_TRUE(is_undefined_value(found));
  // No element was given the identifier 9, yet the answer is true. This call cannot be used to
  // test whether an element exists.
  EXPECT_TRUE(fields->hasField(CompositeID(9)));
  EXPECT_TRUE(fields->isFieldReadOnly(CompositeID(9)));

  const auto described = query<IContextDefExt>(collection_.getIValue());
  ContextValueInfo info;
  described->getPropInfo(0, info);
  EXPECT_EQ(info.russianName, u"Первый");
  ContextVariantInfo variant;
  EXPECT_EQ(described->getMethodParamInfos(2, 0, &variant), 0);
  // Ends the test before params[0] is read from an empty list.
  ASSERT_EQ(variant.params.size(), 1u);
  EXPECT_EQ(variant.params[0].englishName, u"ElementDescription");
}

}  // namespace
}  // namespace vorn::test
