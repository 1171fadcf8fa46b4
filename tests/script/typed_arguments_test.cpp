/*
 * Defines small script types whose C++ methods take typed parameters, then calls them with loose
 * script values. The type tables bind script names to those methods through constructor, function
 * and procedure, which turn each argument into the C++ parameter type or refuse it by its
 * position. Most of the methods return something that reveals what they received, so the tests can
 * check the conversion from outside. A refused method argument surfaces as ContextException and a
 * refused constructor argument as CtorException.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/script_class.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/script.h"

namespace vorn::test {
namespace {

/// Pages of text, whose methods take typed parameters.
class Ledger final : public ScriptObject<Ledger> {
 public:
  static const TypeTable kType;

 private:
  // An omitted flag counts as false. With Ann and true the owner becomes "Ann!".
  void open(const WString& owner, std::optional<bool> locked) {
    owner_ = owner + (locked.value_or(false) ? u"!" : u"");
  }
  // Pages count from 0 and the list only grows. Putting page 2 into an empty ledger makes three
  // pages, the first two empty. The resize has to come before the assignment, which would
  // otherwise index past the end.
  void put(size_t page, const GenericValue& text) {
    pages_.resize(std::max(pages_.size(), page + 1)), pages_[page] = to_string(text);
  }
  // The non-const reference makes page an output: it receives the index of the first match, and is
  // left untouched when there is none.
  bool find(const WString& text, GenericValue& page) const {
    const auto found = std::ranges::find(pages_, text);
    if (found != pages_.end()) page.assign(static_cast<size_t>(found - pages_.begin()));
    return found != pages_.end();
  }
  // Falls back to the owner, so a caller can tell from the result whether a scale arrived.
  WString scaled(std::optional<Numeric> scale) const { return scale ? scale->toString() : owner_; }
  // A static method gets the object as its first parameter. That one is not a script parameter, so
  // the table lists only Twice.
  static size_t pages(const Ledger& ledger, bool twice) { return ledger.pages_.size() * (twice ? 2 : 1); }

  WString owner_;
  std::vector<WString> pages_;
};

constexpr Term kOwner{u"Owner"};
constexpr Term kPage{u"Page"};
constexpr Term kText{u"Text"};

// The initializer of a static member has the access rights of its class, which is why the table
// can name the private methods.
constinit const TypeTable Ledger::kType{
    .name = {u"Ledger"},
    .id = "5c7a000a-0000-4000-8000-000000000001"_guid,
    .constructors = {{constructor<&Ledger::open>, {required(kOwner), optional({u"Locked"})}}},
    .methods = {{{u"Put"}, procedure<&Ledger::put>, {required(kPage), required(kText)}},
                {{u"Find"}, function<&Ledger::find>, {required(kText), required(kPage)}},
                {{u"Scaled"}, function<&Ledger::scaled>, {optional({u"Scale"})}},
                {{u"Pages"}, function<pages>, {optional({u"Twice"}, {}, false)}}},
};
const ScriptClass<Ledger> kLedgerClass;

enum class Shade { Light = 1, Dark = 2 };

constexpr EnumerationTable kShade{
    .name = {u"Shade"},
    .id = "5c7a000a-0000-4000-8000-000000000002"_guid,
    .factoryTypeId = "5c7a000a-0000-4000-8000-000000000003"_guid,
    .factoryId = "5c7a000a-0000-4000-8000-000000000004"_guid,
    .items = {{Shade::Light, {u"Light"}}, {Shade::Dark, {u"Dark"}}},
};
const EnumerationClass kShadeClass{kShade};

/// A gauge, whose methods take converted values, objects and enumeration items.
class Gauge final : public ScriptObject<Gauge> {
 public:
  static const TypeTable kType;

 private:
  // The level may come as any value that converts to a number, while the shade must be an item of
  // the enumeration with this ID. Without a shade the gauge is Light.
  void start(Converted<Numeric> level, std::optional<Enumerated<kShade.id, Shade>> shade) {
    level_ = level;
    shade_ = shade.value_or(Enumerated<kShade.id, Shade>{Shade::Light});
  }
  // The flag is not optional in C++, because the table supplies false when the script leaves it
  // out.
  WString label(Converted<WString> text, Converted<bool> loud) const {
    return text.value + u":" + level_.toString() + (loud ? u"!" : u"");
  }
  // Puts the stored shade in the tens and the given one in the units, so one number shows both.
  // Dark stored and Light given make 2 * 10 + 1 = 21.
  int32_t shade(Enumerated<kShade.id, Shade> shade) const {
    return static_cast<int32_t>(shade_) * 10 + static_cast<int32_t>(shade.value);
  }
  static Date day(const Converted<Date>& date) { return date; }
  // Calls Scaled without arguments, which returns the owner, and so proves that the object
  // received is the ledger passed in.
  static WString owner(Object<IContext_> ledger) {
    return to_string(call_method(Value(query<IValue>(ledger)), u"Scaled"));
  }

  Numeric level_;
  Shade shade_ = Shade::Light;
};

constinit const TypeTable Gauge::kType{
    .name = {u"Gauge"},
    .id = "5c7a000a-0000-4000-8000-000000000005"_guid,
    .constructors = {{constructor<&Gauge::start>, {required({u"Level"}), optional({u"Shade"})}}},
    .methods = {{{u"Label"}, function<&Gauge::label>, {required(kText), optional({u"Loud"}, {}, false)}},
                {{u"Shade"}, function<&Gauge::shade>, {required({u"Shade"})}},
                {{u"Day"}, function<&Gauge::day>, {required({u"Date"})}},
                {{u"Owner"}, function<&Gauge::owner>, {required({u"Ledger"})}}},
};
const ScriptClass<Gauge> kGaugeClass;

/// A type whose constructor makes a text of the name that it is given.
struct Badge {
  static const TypeTable kType;

  // No Badge object can exist: the constructor entry is bound to issue, whose returned value
  // becomes the result of the construction.
  Badge() = delete;

  static Value issue(const Given<WString>& name) { return name ? *name + u"'s" : WString(u"nobody's"); }
};

constinit const TypeTable Badge::kType{
    .name = {u"Badge"},
    .id = "5c7a000a-0000-4000-8000-000000000006"_guid,
    .constructors = {{constructor<&Badge::issue>, {optional({u"Name"})}}},
};
const ScriptClass<Badge> kBadgeClass;

using TypedArgumentsTest = ProcessTest;

TEST_F(TypedArgumentsTest, EachParameterReadsTheArgumentInItsPlace) {
  const Value ledger = construct(u"Ledger", {u"Ann", true});
  call_method(ledger, u"Put", {2, u"rent"});
  // Only page 2 was put, but pages 0 and 1 were created with it, hence 3, and 6 when doubled.
  EXPECT_TRUE(call_method(ledger, u"Pages").equals(3));
  EXPECT_TRUE(call_method(ledger, u"Pages", {true}).equals(6));

  // The list is a named variable so that the value written into its second argument can be read
  // after the call.
  ArgumentList found{u"rent", Value()};
  const auto context = query_context(ledger.getIValue());
  Value result;
  ASSERT_TRUE(context->call(context->findMethod(u"Find"), &result, found));
  EXPECT_TRUE(result.equals(true));
  EXPECT_TRUE(found[1].equals(2));
  EXPECT_TRUE(call_method(ledger, u"Find", {u"tax", Value()}).equals(false));
}

TEST_F(TypedArgumentsTest, AnOptionalParameterIsEmptyWhenTheArgumentIsOmittedOrUndefined) {
  const Value ledger = construct(u"Ledger", {u"Ann"});
  EXPECT_EQ(to_string(call_method(ledger, u"Scaled")), u"Ann");
  // An explicitly passed undefined value has the same effect as no argument.
  EXPECT_EQ(to_string(call_method(ledger, u"Scaled", {Value()})), u"Ann");
  EXPECT_EQ(to_string(call_method(ledger, u"Scaled", {Numeric::parse("1.5")})), u"1.5");
}

TEST_F(TypedArgumentsTest, TheFirstWrongArgumentIsRefused) {
  const Value ledger = construct(u"Ledger", {u"Ann"});
  EXPECT_EQ(error_of<ContextException>([&] {
              call_method(ledger, u"Put", {u"two", u"rent"});
            }),
            u"Parameter 1 has the wrong type");
  EXPECT_EQ(error_of<ContextException>([&] {
              // Both sevens are given, but the report is about the first: a plain WString
              // parameter does not turn a number into text, unlike a Converted one.
              call_method(ledger, u"Find", {7, 7});
            }),
            u"Parameter 1 has the wrong type");
  EXPECT_EQ(error_of<ContextException>([&] { call_method(ledger, u"Pages", {u"yes"}); }),
            u"Parameter 1 has the wrong type");
  EXPECT_EQ(error_of<CtorException>([] { construct(u"Ledger", {u"Ann", 1}); }), u"Parameter 2 has the wrong type");
}

TEST_F(TypedArgumentsTest, AConvertedParameterTakesAnyValueThatConverts) {
  const Value gauge = construct(u"Gauge", {u"12"});
  EXPECT_EQ(to_string(call_method(gauge, u"Label", {7})), u"7:12");
  // The number 1 converts to true, which adds the exclamation mark.
  EXPECT_EQ(to_string(call_method(gauge, u"Label", {u"on", 1})), u"on:12!");
  EXPECT_EQ(error_of<CtorException>([] { construct(u"Gauge", {u"twelve"}); }), u"Parameter 1 has the wrong type");
  EXPECT_TRUE(call_method(gauge, u"Day", {Date(2024, 2, 29)}).equals(Date(2024, 2, 29)));
  EXPECT_EQ(error_of<ContextException>([&] { call_method(gauge, u"Day", {true}); }), u"Parameter 1 has the wrong type");
}

TEST_F(TypedArgumentsTest, AnEnumerationParameterTakesOnlyItsItems) {
  const Value shades = create_value_object(kShade.factoryId);
  const Value gauge = construct(u"Gauge", {1, get_property(shades, u"Dark")});
  EXPECT_TRUE(call_method(gauge, u"Shade", {get_property(shades, u"Light")}).equals(21));
  // The bare number 1 is refused although it is the number of Light; only the item itself is
  // accepted.
  EXPECT_EQ(error_of<ContextException>([&] { call_method(gauge, u"Shade", {1}); }), u"Parameter 1 has the wrong type");
  EXPECT_EQ(error_of<CtorException>([] { construct(u"Gauge", {1, 2}); }), u"Parameter 2 has the wrong type");
}

TEST_F(TypedArgumentsTest, AnObjectParameterTakesOnlyAnObjectWithItsInterface) {
  const Value gauge = construct(u"Gauge", {1});
  EXPECT_EQ(to_string(call_method(gauge, u"Owner", {construct(u"Ledger", {u"Ann"})})), u"Ann");
  // A number, a text and an undefined value all lack the interface, and an undefined value is not
  // passed on as an empty object.
  for (const Value& other : {Value(1), Value(u"Ann"), Value()}) {
    EXPECT_EQ(error_of<ContextException>([&] { call_method(gauge, u"Owner", {other}); }),
              u"Parameter 1 has the wrong type");
  }
}

TEST_F(TypedArgumentsTest, AGivenParameterIsEmptyOnlyWhenAConstructorsArgumentIsLeftOut) {
  EXPECT_EQ(to_string(construct(u"Badge")), u"nobody's");
  EXPECT_EQ(to_string(construct(u"Badge", {u"Ann"})), u"Ann's");
  // Unlike std::optional, Given does not treat a passed undefined value as omitted; it is checked
  // as a text and refused.
  EXPECT_EQ(error_of<CtorException>([] { construct(u"Badge", {Value()}); }), u"Parameter 1 has the wrong type");
}

}  // namespace
}  // namespace vorn::test
