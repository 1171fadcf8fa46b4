/*
 * Exercises the functions that fill properties, convert Base64 and judge whether a value is
 * filled, mostly by calling them by name as a script would. Structures serve as simple sources and
 * receivers, while Guarded supplies properties that are excluded, one-way or failing. Errors are
 * checked at two levels: the text that the caller sees and, where one exception wraps another, the
 * inner exception with its own type and reason. The last tests call the C++ functions directly,
 * including a round trip of an exception through storage.
 */
#include <string>
#include <thread>

#include <vorn/base/io/persistence.h>
#include <vorn/calendar/date.h>
#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/functions/fill_checking.h>
#include <vorn/objects/binary_data.h>
#include <vorn/presentation/integer_value.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/script_class.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/primitives.h>

#include "global_context_fixture.h"
#include "support/list_storage.h"
#include "support/raised.h"

namespace vorn {
namespace {

using test::construct;
using test::error_of;
using test::get_property;
using ValueFunctionsTest = test::GlobalContextTest;

// The keys become the first constructor argument and the values follow in the same order. There
// may be fewer values than keys, as in the case of a structure with a key A and no value.
Value structure(const char16_t* keys, test::ArgumentList values) {
  std::vector<Value> args{Value(keys)};
  for (size_t i = 0; i < values.size(); ++i) args.push_back(values[i]);
  return construct(u"Structure", test::ArgumentList(std::move(args)));
}

// The size is passed along with the data, so zero bytes inside the string don't cut it short.
Value bytes(const std::string& data) { return Value(create_binary_data_val(data.data(), data.size())); }

/// A receiver that keeps Kept out of a fill without a list, and whose Refusing can be neither read nor written. Fixed
/// can only be read and Sink only written.
class Guarded final : public ScriptObject<Guarded, IPropertyFillExclusions> {
 public:
  static const TypeTable kType;

  // The name counts only for a fill without a list; a list that names Kept gets through to the
  // setter.
  void addExcludedProperties(NameSet& names) override { names.insert(u"Kept"); }

  Value kept() const { return kept_; }
  void keep(const GenericValue& value) { kept_ = value; }
  static Value refusing() { throw ContextException(u"refused"); }
  static void refuse(const GenericValue& /*value*/) { throw ContextException(u"refused"); }
  static Value fixed() { return Value(7); }
  void sink(const GenericValue& value) { kept_ = value; }

 private:
  // The initial 1 differs from the 5 that the tests try to write, so a skipped write can be told
  // from one that took place.
  Value kept_ = 1;
};

// Leaving out the setter makes Fixed read-only, and the null getter makes Sink write-only.
// Refusing has both accessors, so a fill does attempt it and fails inside the call. Its second
// name lets a test see which language an error message uses.
constinit const TypeTable Guarded::kType{
    .name = {u"Guarded"},
    .id = "3c1d9e52-6a47-4b0f-8e25-9d7a1f6c4b30"_guid,
    .inTypeCategory = false,
    .constructors = {kDefaultConstructor},
    .properties = {{{u"Kept"}, kAnyType, getter<&Guarded::kept>, setter<&Guarded::keep>},
                   {{u"Refusing", u"Отказ"}, kAnyType, getter<&Guarded::refusing>, setter<&Guarded::refuse>},
                   {{u"Fixed"}, kAnyType, getter<&Guarded::fixed>},
                   {{u"Sink"}, kAnyType, nullptr, setter<&Guarded::sink>}},
};

const ScriptClass<Guarded> kGuardedClass;

// An empty optional gives false, so a call that raised nothing fails the expectation instead of
// having a missing text read.
bool starts_with(const std::optional<WString>& text, std::u16string_view prefix) {
  return text && text->view().starts_with(prefix);
}

TEST_F(ValueFunctionsTest, FillPropertyValuesCopiesWhatBothHave) {
  const Value receiver = structure(u"A,B", {1, 2});
  // The source's "a" reaches the receiver's "A", as case is ignored. C has no counterpart in the
  // receiver and is passed over, and B has none in the source and stays 2.
  call(u"FillPropertyValues", {receiver, structure(u"a,C", {10, 3})});
  EXPECT_EQ(get_property(receiver, u"A"), Value(10));
  EXPECT_EQ(get_property(receiver, u"B"), Value(2));
}

TEST_F(ValueFunctionsTest, FillPropertyValuesTakesAListOfNames) {
  const Value receiver = structure(u"A,B,C", {1, 2, 3});
  const Value source = structure(u"A,B,C", {10, 20, 30});
  // Blanks around names are trimmed and the repeated "c" does no harm. A is both listed and
  // excluded, yet it becomes 10: the exclusions have no effect once a list is given.
  call(u"ЗаполнитьЗначенияСвойств", {receiver, source, u"a, C ,c", u"A"});
  EXPECT_EQ(get_property(receiver, u"A"), Value(10));
  EXPECT_EQ(get_property(receiver, u"B"), Value(2));
  EXPECT_EQ(get_property(receiver, u"C"), Value(30));

  // The blank between the commas counts as an empty name, hence the two spaces in a row in the
  // message.
  EXPECT_TRUE(starts_with(error_of<ContextException>([&] {
                            call(u"FillPropertyValues", {receiver, source, u"A, ,B"});
                          }),
                          u"Parameter 3 has an invalid value (Property  not found"));
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"FillPropertyValues", {receiver, source, 5});
            }),
            u"Parameter 3 has the wrong type");
  // Although a list makes the exclusions pointless, their type is still checked.
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"FillPropertyValues", {receiver, source, u"A", 5});
            }),
            u"Parameter 4 has the wrong type");
  EXPECT_TRUE(starts_with(error_of<ContextException>([&] {
                            call(u"FillPropertyValues", {receiver, source, u"D"});
                          }),
                          u"Parameter 3 has an invalid value (Property D not found"));
}

TEST_F(ValueFunctionsTest, FillPropertyValuesLeavesExcludedNamesAlone) {
  const Value receiver = structure(u"A,B", {1, 2});
  // The undefined third argument stands for no list, which is what makes the exclusion of "b" take
  // effect.
  call(u"FillPropertyValues", {receiver, structure(u"A,B", {10, 20}), Value(), u"b"});
  EXPECT_EQ(get_property(receiver, u"A"), Value(10));
  EXPECT_EQ(get_property(receiver, u"B"), Value(2));

  // An excluded name must be the source's, and one that the receiver lacks is an error too.
  EXPECT_TRUE(starts_with(error_of<ContextException>([&] {
                            call(u"FillPropertyValues", {receiver, structure(u"A", {1}), Value(), u"Z"});
                          }),
                          u"Parameter 4 has an invalid value (Property Z not found"));
  EXPECT_TRUE(starts_with(error_of<ContextException>([&] {
                            // Here the source does have Z and only the receiver lacks it. The
                            // message repeats the name as the caller wrote it, "z".
                            call(u"FillPropertyValues", {receiver, structure(u"Z", {1}), Value(), u"z"});
                          }),
                          u"Parameter 4 has an invalid value (Property z not found"));
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"FillPropertyValues", {receiver, receiver, Value(), 5});
            }),
            u"Parameter 4 has the wrong type");
  // An unsuitable receiver or source is reported as an invalid value, unlike the name lists, for
  // which the type is called wrong.
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"FillPropertyValues", {1, receiver});
            }),
            u"Parameter 1 has an invalid value");
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"FillPropertyValues", {receiver, u"x"});
            }),
            u"Parameter 2 has an invalid value");
}

TEST_F(ValueFunctionsTest, FillPropertyValuesAsksTheReceiverWhatToLeaveAlone) {
  const Value receiver = construct(u"Guarded");
  call(u"FillPropertyValues", {receiver, structure(u"Kept", {5})});
  EXPECT_EQ(get_property(receiver, u"Kept"), Value(1));
  // Naming Kept in the list overrides the receiver's own exclusion.
  call(u"FillPropertyValues", {receiver, structure(u"Kept", {5}), u"Kept"});
  EXPECT_EQ(get_property(receiver, u"Kept"), Value(5));
}

TEST_F(ValueFunctionsTest, FillPropertyValuesNeedsReadableAndWritableProperties) {
  const Value guarded = construct(u"Guarded");
  // Without a list, what can't be written or read is passed over.
  call(u"FillPropertyValues", {guarded, structure(u"Fixed", {5})});
  // The structure's 5 has to survive, since Sink offers no getter to take a new value from.
  const Value plain = structure(u"Sink", {5});
  call(u"FillPropertyValues", {plain, guarded});
  EXPECT_EQ(get_property(plain, u"Sink"), Value(5));

  // A list turns what was passed over into an error, reported with the name as spelled in the
  // list.
  const std::optional<WString> written = error_of<ContextException>([&] {
    call(u"FillPropertyValues", {guarded, structure(u"Fixed", {5}), u"fixed"});
  });
  EXPECT_TRUE(starts_with(written, u"Parameter 3 has an invalid value (Property fixed of an object of type "));
  // The type's name in the middle of the message is left unchecked, so its beginning and end are
  // compared separately.
  EXPECT_TRUE(written && written->view().ends_with(u" cannot be written)"));
  const std::optional<WString> read = error_of<ContextException>([&] {
    call(u"FillPropertyValues", {structure(u"Sink", {5}), guarded, u"Sink"});
  });
  EXPECT_TRUE(starts_with(read, u"Parameter 3 has an invalid value (Property Sink of an object of type "));
  EXPECT_TRUE(read && read->view().ends_with(u" cannot be read)"));
}

TEST_F(ValueFunctionsTest, FillPropertyValuesNamesThePropertyThatFailed) {
  const Value guarded = construct(u"Guarded");
  const Value plain = structure(u"Refusing", {5});
  // The setter's own exception is kept as the inner one, and the outer one adds which property was
  // being filled.
  const auto written = test::raised<ContextException>([&] { call(u"FillPropertyValues", {guarded, plain}); });
  ASSERT_TRUE(written && written->inner());
  EXPECT_EQ(written->descr(), u"Error filling property Refusing");
  EXPECT_EQ(written->inner()->exception()->descr(), u"refused");

  // Read from the source, the name is in the language of the scripts, or as it is listed.
  process().setScriptVariant(kRussian);
  // Now the getter of the source fails. Without a list the message uses the Russian name of the
  // property; with one it keeps the caller's "refusing".
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"FillPropertyValues", {plain, guarded});
            }),
            u"Error filling property Отказ");
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"FillPropertyValues", {plain, guarded, u"refusing"});
            }),
            u"Error filling property refusing");
}

TEST_F(ValueFunctionsTest, Base64RoundTrips) {
  EXPECT_EQ(call(u"Base64String", {call(u"Base64Value", {u"Zm9vYmFy"})}), Value(u"Zm9vYmFy"));
  EXPECT_EQ(call(u"Base64String", {bytes("")}), Value(u""));
  // The exclamation mark is outside the Base64 alphabet, and the answer is an undefined value
  // rather than an error.
  EXPECT_EQ(call(u"Base64Value", {u"Zm!v"}), Value());

  // Three bytes make four characters, so 48 zero bytes fill exactly one line of 64 and get no line
  // break. With 96 bytes there are two full lines, and then a break follows each of them, the last
  // included.
  const WString line(64, u'A');
  EXPECT_EQ(call(u"Base64String", {bytes(std::string(48, '\0'))}), Value(line));
  EXPECT_EQ(call(u"Base64String", {bytes(std::string(96, '\0'))}), Value(line + u"\r\n" + line + u"\r\n"));
}

// A number or a string gives an undefined result, but an object of another type raises an error.
TEST_F(ValueFunctionsTest, Base64StringTakesOnlyBinaryData) {
  EXPECT_EQ(call(u"Base64String", {5}), Value());
  EXPECT_EQ(call(u"Base64String", {u"text"}), Value());
  EXPECT_EQ(error_of<ContextException>([&] { call(u"Base64String", {construct(u"Array")}); }),
            u"Parameter 1 has the wrong type");
}

TEST_F(ValueFunctionsTest, ValueIsFilledAsksTheValueFirst) {
  // Booleans count as filled even when false, and strings of blanks count as empty. Collections go
  // by their number of elements, so a key without a value is enough to fill a structure. A date
  // one second past the empty one is filled. A colour made without arguments is filled, whereas
  // one made from three zeros is not.
  const struct {
    Value value;
    bool filled;
  } kCases[] = {
      {Value(), false},
      {Value(true), true},
      {Value(false), true},
      {Value(0), false},
      {Value(0.0001), true},
      {Value(u""), false},
      {Value(u" \t "), false},
      {Value(u" a "), true},
      {Value(Date()), false},
      {Value(Date(1, 1, 1, 0, 0, 1)), true},
      {construct(u"Array"), false},
      {construct(u"Array", {1}), true},
      {construct(u"Map"), false},
      {construct(u"Structure"), false},
      {structure(u"A", {}), true},
      {enum_value(kFillCheckingTypeId, FillChecking::DontCheck), true},
      {Value(create_null_value()), false},
      {construct(u"UUID", {u"00000000-0000-0000-0000-000000000000"}), false},
      {construct(u"UUID"), true},
      {construct(u"ValueTable"), false},
      {construct(u"Color"), true},
      {construct(u"Color", {0, 0, 0}), false},
      {construct(u"Color", {0, 0, 1}), true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(call(u"ValueIsFilled", {c.value}), Value(c.filled)) << testing::PrintToString(to_string(c.value));
  }
}

TEST_F(ValueFunctionsTest, ValueIsFilledCantJudgeMutableValues) {
  const Value number(create_value_object(kIntegerValueClsid));
  // The checks below would say nothing about mutable types if the object had not been made, so the
  // test stops here in that case.
  ASSERT_FALSE(is_undefined_value(number));
  const auto raised = test::raised<ValueIsFilledException>([&] { value_is_filled(number); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->reason(), ValueIsFilledError::MutableType);
  EXPECT_EQ(raised->descr(), u"Filling cannot be checked for a value of a mutable type");
  // For the same value that makes value_is_filled throw, this variant gives an answer.
  EXPECT_FALSE(value_is_filled_ext(number));
  // Without a process no fresh type object can be made, and the type's own new value serves.
  bool filled = true;
  // The new thread is what has no process. The flag starts as true, so false shows that the thread
  // stored its answer, and the join comes before it is read.
  std::thread([&] { filled = value_is_filled_ext(number); }).join();
  EXPECT_FALSE(filled);

  // Called as a script function, the same failure arrives wrapped in a ContextException, with the
  // original type still to be found inside.
  const auto wrapped = test::raised<ContextException>([&] { call(u"ValueIsFilled", {number}); });
  ASSERT_TRUE(wrapped && wrapped->inner());
  EXPECT_TRUE(wrapped->inner()->exception()->as<ValueIsFilledException>());
}

TEST_F(ValueFunctionsTest, ValueIsFilledExceptionCrossesABorderWithItsCode) {
  const ValueIsFilledException sent(ValueIsFilledError::MutableType, u"x");
  EXPECT_EQ(sent.descr(), u"Filling cannot be checked for a value of a mutable type: x");
  // The exception is written through its object's persistence interface, and the record has to end
  // with the field 1.
  const WString record = test::write_text(
      [&](IOutPersistenceStorage* storage) { query<IPersistentObject>(sent.object())->write(storage); });
  EXPECT_TRUE(record.view().ends_with(u",1}")) << testing::PrintToString(record);

  // The receiving side starts from the class identifier alone; reading the record then supplies
  // the reason and the text. Reading must come before rethrow, which raises the concrete C++ type
  // again although only the general interface is held here.
  const auto arrived = create_instance<IExceptionObject>(ValueIsFilledException::kClsid);
  ASSERT_TRUE(arrived);
  test::read_text(record, [&](IInPersistenceStorage* storage) { query<IPersistentObject>(arrived)->read(storage); });
  const auto raised = test::raised<ValueIsFilledException>([&] { arrived->rethrow(); });
  ASSERT_TRUE(raised);
  EXPECT_EQ(raised->reason(), ValueIsFilledError::MutableType);
  EXPECT_EQ(raised->descr(), sent.descr());
}

// A property matches if either of its two names is in the set, so "Code" is found through its
// alias "name".
TEST_F(ValueFunctionsTest, ProcessedNamesIgnoreCase) {
  NameSet names{u"Name"};
  EXPECT_TRUE(find_processed_name(names, u"NAME", u""));
  EXPECT_TRUE(find_processed_name(names, u"Code", u"name"));
  EXPECT_FALSE(find_processed_name(names, u"Code", u""));

  const InterfacePtr<IValueArray> array = create_value_array();
  for (const Value& item : {Value(u"a"), Value(u"A"), Value(u"b")}) array->insert(array->count(), item);
  convert_strings_value_array_to_set(array.get(), names);
  // "a" and "A" count as one, which with "b" and the "Name" already in the set makes three: the
  // conversion adds to the set and doesn't replace it.
  EXPECT_EQ(names.size(), 3U);
}

}  // namespace
}  // namespace vorn
