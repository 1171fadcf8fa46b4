/*
 * Exercises value lists from two sides at once: script calls by method and property name, and the
 * native IValueList and IValueListItem interfaces of the same objects, so that what one side does
 * is checked on the other. Most checks compare the list's string form, which shows texts and order
 * together, or the item IDs, which show identity. Storage is tested by writing a list and reading
 * it back, and by reading records spelled out by hand. Refused calls are compared by message text.
 * The dialog test depends on its order, because it first needs no dialog to be registered and then
 * registers its own.
 */
#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/lists/value_list.h>
#include <vorn/objects/type_description.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/enumeration.h>

#include "support/change_sink.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/script.h"
#include "support/stored_values.h"

namespace vorn::test {
namespace {

// GoogleTest builds a new fixture for each test, so the list starts empty and its first item gets
// the ID 0.
class ValueListTest : public ProcessTest {
 protected:
  // For an item this is the one shown text; for a list it is the items' texts joined with "; ".
  static WString text_of(const Value& value) {
    WString text;
    value.getString(text);
    return text;
  }

  // The pointer refers to the same object as the script value, so a change made through either
  // shows in both.
  static InterfacePtr<IValueList> list_of(const Value& value) { return query_value_list(value._getIValue()); }

  // The ID comes back as a script value, to be compared with equals; an item that has been taken
  // out of its list answers -1.
  static Value item_id(const Value& item) { return call_method(item, u"GetID"); }

  // Constructed after the ProcessTest base and destroyed before it, so the list lives wholly
  // within the base's lifetime.
  Value list_ = construct(u"ValueList");
};

// The values 3 and 1 get the IDs 0 and 1. Sorting swaps their places but not their IDs, so the ID
// 0 still finds the value 3.
TEST_F(ValueListTest, SortingKeepsIDsAndAStoredListGoesOnCountingFromItsLastID) {
  call_method(list_, u"Add", {3, u"c"});
  call_method(list_, u"Add", {1, u"a"});
  call_method(list_, u"SortByValue");
  EXPECT_EQ(text_of(list_), u"a; c");
  EXPECT_TRUE(get_property(call_method(list_, u"FindByID", {0}), u"Value").equals(3));

  // After the sort, position 0 holds the value 1 with the ID 1, the last one given. The stored
  // copy keeps just the ID 0, yet its next item must get 2: the last ID is stored too, not worked
  // out from the items that remain.
  call_method(list_, u"Delete", {0});
  const Value copy = stored_and_read(list_);
  ASSERT_TRUE(call_method(copy, u"Count").equals(1));
  EXPECT_TRUE(item_id(call_method(copy, u"Get", {0})).equals(0));
  EXPECT_TRUE(item_id(call_method(copy, u"Add", {7})).equals(2));
}

// Turns a raised ContextException into its message, and a call that raises none into a fixed text,
// so that a missing refusal fails as a plain text difference.
WString refusal(auto action) { return error_of<ContextException>(action).value_or(u"(nothing raised)"); }
// Raises the real mismatch and takes its message, so the expectation follows the wording in the
// resources. The index counts parameters from 0.
WString wrong_type(size_t index) {
  return refusal([=] { parameter_type_mismatch(index); });
}
// The same for an argument whose type is accepted but whose value is not, such as an item of
// another list.
WString wrong_value(size_t index) {
  return refusal([=] { parameter_value_mismatch(index); });
}

TEST_F(ValueListTest, AnItemShowsItsOwnTextThenTheAvailableValuesThenItsValue) {
  // An item added without arguments holds Undefined. Its shown text is the resource text for an
  // empty value, while its Presentation property stays an empty string.
  const Value item = call_method(list_, u"Add");
  EXPECT_EQ(text_of(item), load_own_wstring("IDS_EMPTY_VALUE_PRESENT"));
  EXPECT_TRUE(get_property(item, u"Presentation").equals(u""));
  EXPECT_TRUE(get_property(item, u"Check").equals(false));
  EXPECT_TRUE(item_id(item).equals(0));
  // An empty string is a value of its own and shows as nothing, unlike Undefined above.
  EXPECT_EQ(text_of(call_method(list_, u"Add", {u""})), u"");
  EXPECT_EQ(text_of(call_method(list_, u"Add", {12, u"twelve"})), u"twelve");

  const Value available = construct(u"ValueList");
  call_method(available, u"Add", {5, u"five"});
  // From here new values are matched against the available ones: 5 takes over the text "five",
  // while 6 is not among them and leaves the item with Undefined.
  set_property(list_, u"AvailableValues", available);
  EXPECT_EQ(text_of(call_method(list_, u"Add", {5})), u"five");
  EXPECT_TRUE(get_property(call_method(list_, u"Add", {6}), u"Value").equals(Value()));
}

TEST_F(ValueListTest, CheckStatesOtherThanOneReadAsUnchecked) {
  const Value item = call_method(list_, u"Add", {1, u"", true});
  EXPECT_TRUE(get_property(item, u"Check").equals(true));
  const InterfacePtr<IValueListItem> native = query_value_list_item(item._getIValue());
  // The native side stores the state 2 as it is, and the script property reads it as false, since
  // just the state 1 counts as checked.
  native->setCheckState(static_cast<CheckState>(2));
  EXPECT_TRUE(get_property(item, u"Check").equals(false));
  EXPECT_EQ(native->getCheckState(), 2);
  // As a script argument the number 2 is refused by value, at the zero-based index 2. The 0.7
  // below is accepted and gives unchecked, so the fraction is dropped and not rounded up to 1.
  EXPECT_EQ(refusal([&] { call_method(list_, u"Add", {1, u"", 2}); }), wrong_value(2));
  EXPECT_TRUE(get_property(call_method(list_, u"Add", {1, u"", 0.7}), u"Check").equals(false));
}

TEST_F(ValueListTest, TheStringFormCutsLongTextsJustWhereTheyDiffer) {
  const WString base(30, u'x');
  WString other = base;
  // The two texts share their first 26 characters and differ at index 26, so a cut has to keep 27
  // characters to tell them apart.
  other[26] = u'y';
  struct Case {
    std::vector<WString> texts;
    WString shown;
  };
  // Texts that differ at index 26 keep 27 characters before the dots; equal ones have no
  // difference to show and keep 25. Ten items are listed in full, and an eleventh is replaced by
  // ";..." without a space.
  const Case cases[] = {
      {{}, u""},
      {{base, other}, WString(27, u'x') + u"...; " + WString(26, u'x') + u"y..."},
      {{base, base}, WString(25, u'x') + u"...; " + WString(25, u'x') + u"..."},
      {{u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"}, u"a; b; c; d; e; f; g; h; i; j"},
      {{u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k"}, u"a; b; c; d; e; f; g; h; i; j;..."},
  };
  for (const Case& test : cases) {
    const Value list = construct(u"ValueList");
    // The value is 1 throughout, so the list's string form can differ by the presentations alone.
    for (const WString& text : test.texts) call_method(list, u"Add", {1, text});
    EXPECT_EQ(text_of(list), test.shown);
  }
}

TEST_F(ValueListTest, AnItemChangeRebuildsTheText) {
  const Value item = call_method(list_, u"Add", {1, u"one"});
  // Reading the text before the change matters: a list that went on using the text it had already
  // built would show "one" again below.
  EXPECT_EQ(text_of(list_), u"one");
  set_property(item, u"Presentation", u"uno");
  EXPECT_EQ(text_of(list_), u"uno");
}

TEST_F(ValueListTest, ListsThatReachThemselvesShowTheCyclingTextAndCanBeCopied) {
  const WString cycling = load_own_wstring("IDS_VL_CYCLING");
  // The list becomes the value of its own item. Its text then falls back to the cycling text, and
  // storing it raises an exception instead of descending without end.
  call_method(list_, u"Add", {list_});
  EXPECT_EQ(text_of(list_), cycling);
  EXPECT_TRUE(raised<ListStreamException>([&] { stored_and_read(list_); }));

  const Value own = construct(u"ValueList");
  const Value item = call_method(own, u"Add");
  // The second kind of cycle: the item has no text of its own, so its text is looked up in the
  // available values, which are the very list it belongs to.
  set_property(own, u"AvailableValues", own);
  EXPECT_EQ(text_of(item), cycling);
  // The copied range carries the available values one level deep: the copy has them, but they have
  // none themselves, and so the copying ends.
  const InterfacePtr<IValueList> copy = list_of(own)->copyRange(0, 1);
  ASSERT_TRUE(copy->availableValues());
  EXPECT_EQ(copy->availableValues()->availableValues(), nullptr);
  EXPECT_TRUE(raised<ListStreamException>([&] { stored_and_read(own); }));

  const Value itself = call_method(construct(u"ValueList"), u"Add");
  // The third kind of cycle needs no list in between: the item is its own value.
  set_property(itself, u"Value", itself);
  EXPECT_EQ(text_of(itself), cycling);

  // The cycles would keep the three alive.
  call_method(list_, u"Clear");
  set_property(own, u"AvailableValues", Value());
  set_property(itself, u"Value", Value());
}

TEST_F(ValueListTest, UniqueListsDropTheOlderEqualItemAndLimitedOnesTheOtherEnd) {
  const InterfacePtr<IValueList> list = list_of(list_);
  // Equality goes by value and not by text: the second 1 has the text "again", still it drops the
  // first 1 and takes its place at the end.
  list->setUnique(true);
  call_method(list_, u"Add", {1});
  call_method(list_, u"Add", {2});
  call_method(list_, u"Add", {1, u"again"});
  EXPECT_EQ(text_of(list_), u"2; again");

  const Value limited = construct(u"ValueList");
  // At the limit, adding drops the first item and inserting at the front drops the last, so the
  // new item stays in both cases. Adding 4 pushes out 1; inserting 0 then pushes out 4.
  list_of(limited)->setMaxCount(3);
  for (const int value : {1, 2, 3, 4}) call_method(limited, u"Add", {value, WString(1, u'0' + value)});
  EXPECT_EQ(text_of(limited), u"2; 3; 4");
  call_method(limited, u"Insert", {0, 0, u"0"});
  EXPECT_EQ(text_of(limited), u"0; 2; 3");
}

TEST_F(ValueListTest, IDsAreNeverReused) {
  const InterfacePtr<IValueList> list = list_of(list_);
  for (int i = 0; i < 3; ++i) call_method(list_, u"Add", {i});
  // Clearing removes the IDs 0 to 2 with their items but does not restart the count, so the next
  // item gets 3.
  call_method(list_, u"Clear");
  EXPECT_TRUE(item_id(call_method(list_, u"Add")).equals(3));

  // An item that arrives with an ID of its own keeps it and moves the count forward: after 10 the
  // list gives out 11.
  const InterfacePtr<IValueListItem> kept = value_list_item(Value(9), u"", kNotChecked, {}, 10, false, u"");
  list->add(kept.get());
  EXPECT_TRUE(item_id(call_method(list_, u"Add")).equals(11));

  // The ID -1 stands for none given yet. Such an item inherits the ID of the one it replaces, here
  // the 3 at position 0, instead of drawing a new one.
  const InterfacePtr<IValueListItem> heir = value_list_item(Value(), u"", kNotChecked, {}, -1, false, u"");
  list->replace(0, heir.get());
  EXPECT_EQ(heir->getID(), 3);
}

TEST_F(ValueListTest, ScriptArgumentsAreCheckedAtTheirExactSize) {
  for (int i = 0; i < 3; ++i) call_method(list_, u"Add", {i, WString(1, u'a' + i)});
  const Value other = call_method(construct(u"ValueList"), u"Add");
  // This is 2 to the power of 32, which would become 0 if cut to 32 bits, and the ID 0 exists.
  // Undefined shows that the full number was compared.
  EXPECT_TRUE(call_method(list_, u"FindByID", {4294967296.0}).equals(Value()));
  // Cut to 32 bits this offset would be 1, a possible move. The next two lines do the same at 64
  // bits, where the index would become 0.
  EXPECT_EQ(refusal([&] { call_method(list_, u"Move", {0, 4294967297.0}); }), wrong_value(1));
  EXPECT_EQ(refusal([&] { call_method(list_, u"Insert", {18446744073709551616.0}); }), collect_error_bad_index());
  EXPECT_EQ(refusal([&] { call_method(list_, u"Delete", {18446744073709551616.0}); }), collect_error_bad_index());
  EXPECT_EQ(refusal([&] { call_method(list_, u"Insert", {4}); }), collect_error_bad_index());
  EXPECT_EQ(refusal([&] { call_method(list_, u"Insert", {-1}); }), collect_error_bad_index());
  // Dropping the fraction first would turn -0.5 into a valid 0, so the sign has to be checked
  // before. A positive fraction is simply dropped: 1.9 finds the item at 1 further down.
  EXPECT_EQ(refusal([&] { call_method(list_, u"Get", {-0.5}); }), collect_error_bad_index());
  EXPECT_EQ(refusal([&] { call_method(list_, u"Delete", {other}); }), wrong_value(0));
  // The string is not converted to a number, so this is a wrong type, whereas the foreign item
  // above is a wrong value.
  EXPECT_EQ(refusal([&] { call_method(list_, u"Delete", {u"0"}); }), wrong_type(0));
  EXPECT_EQ(refusal([&] { call_method(list_, u"Move", {other, 1}); }), wrong_value(0));
  // The position is refused before the arguments after it are read.
  EXPECT_EQ(refusal([&] { call_method(list_, u"Move", {other, u"one"}); }), wrong_value(0));
  // The bad index wins over the unusable check argument behind it, which shows that the index is
  // checked first.
  EXPECT_EQ(refusal([&] { call_method(list_, u"Insert", {4, 1, u"four", u"checked"}); }), collect_error_bad_index());
  // The second argument is an offset and not a target: position 2 moved by 1 would lie past the
  // last of three items.
  EXPECT_EQ(refusal([&] { call_method(list_, u"Move", {2, 1}); }), wrong_value(1));
  EXPECT_EQ(refusal([&] { call_method(list_, u"LoadValues", {construct(u"FixedArray", {construct(u"Array")})}); }),
            wrong_type(0));
  EXPECT_EQ(refusal([&] { set_property(list_, u"ValueType", 1); }), refusal([] { property_type_mismatch(); }));
  // None of the refused calls above may have changed the list, not even in part.
  EXPECT_EQ(text_of(list_), u"a; b; c");
  EXPECT_EQ(text_of(call_method(list_, u"Get", {1.9})), u"b");
  // Asking for the index of a foreign item is no error, unlike deleting or moving it.
  EXPECT_TRUE(call_method(list_, u"IndexOf", {other}).equals(-1));
  call_method(list_, u"Move", {0, 2});
  EXPECT_EQ(text_of(list_), u"b; c; a");
}

TEST_F(ValueListTest, LoadAndUnloadValuesReplaceTheItems) {
  call_method(list_, u"Add", {1, u"one"});
  const Value array = construct(u"Array");
  for (const int value : {4, 5, 6}) call_method(array, u"Add", {value});
  // Loading replaces the item "one" but goes on counting after its ID 0, so the loaded items get
  // 1, 2 and 3.
  call_method(list_, u"LoadValues", {array});
  EXPECT_EQ(text_of(list_), u"4; 5; 6");
  EXPECT_TRUE(item_id(call_method(list_, u"Get", {0})).equals(1));
  // Unloading gives back the bare values in list order, so index 2 holds 6.
  const Value unloaded = call_method(list_, u"UnloadValues");
  ASSERT_TRUE(call_method(unloaded, u"Count").equals(3));
  EXPECT_TRUE(call_method(unloaded, u"Get", {2}).equals(6));
}

TEST_F(ValueListTest, LoadingValuesMakesNewItemsAndLeavesTheHeldOnesAsTheyWere) {
  call_method(list_, u"Add", {1, u"one", true});
  call_method(list_, u"Add", {2, u"two", true});
  // Taken before the load, so that the item outlives its place in the list and can be examined
  // afterwards.
  const Value held = call_method(list_, u"Get", {1});
  const Value array = construct(u"Array");
  for (const int value : {4, 5, 6}) call_method(array, u"Add", {value});
  call_method(list_, u"LoadValues", {array});
  EXPECT_EQ(text_of(list_), u"4; 5; 6");
  // The IDs 0 and 1 are used up, so the new items get 2, 3 and 4. They are unchecked although the
  // replaced ones were checked, which rules out reuse of the old items.
  for (const int index : {0, 1, 2}) {
    const Value item = call_method(list_, u"Get", {index});
    EXPECT_TRUE(get_property(item, u"Check").equals(false)) << index;
    EXPECT_TRUE(item_id(item).equals(index + 2)) << index;
  }
  EXPECT_EQ(text_of(held), u"two");
  EXPECT_TRUE(get_property(held, u"Check").equals(true));
  // The removed item keeps its text and check but loses its ID, because that belonged to its place
  // in the list.
  EXPECT_TRUE(item_id(held).equals(-1));

  const Value one = construct(u"Array");
  call_method(one, u"Add", {7});
  call_method(list_, u"LoadValues", {one});
  EXPECT_EQ(text_of(list_), u"7");
  // The previous load ended at the ID 4, so this one goes on with 5 even though the list has
  // become shorter.
  EXPECT_TRUE(item_id(call_method(list_, u"Get", {0})).equals(5));
}

TEST_F(ValueListTest, SortsOrderValuesByTypeThenContentAndPresentationsByCase) {
  // The mix fixes the order across types: Undefined, Boolean, numbers, strings, and within a type
  // by content. Descending order reverses the whole sequence, types included.
  for (const Value& value : {Value(3), Value(u"b"), Value(), Value(1), Value(true), Value(u"A")}) {
    call_method(list_, u"Add", {value});
  }
  call_method(list_, u"SortByValue");
  const WString empty = load_own_wstring("IDS_EMPTY_VALUE_PRESENT");
  EXPECT_EQ(text_of(list_), empty + u"; Yes; 1; 3; A; b");
  call_method(list_, u"SortByValue", {enum_value(kSortDirectionTypeId, SortDirection::Desc)});
  EXPECT_EQ(text_of(list_), u"b; A; 3; 1; Yes; " + empty);
  EXPECT_EQ(refusal([&] { call_method(list_, u"SortByValue", {5}); }), wrong_type(0));

  const Value single = construct(u"ValueList");
  call_method(single, u"Add");
  // With a single item the same bad direction passes without a refusal, while the list of six
  // above refuses it.
  call_method(single, u"SortByValue", {5});

  const Value named = construct(u"ValueList");
  // The item without a presentation takes part with the text of its value, "7". Lower case goes
  // before upper case, so "ABC", added first with the ID 0, ends up last.
  for (const char16_t* text : {u"ABC", u"abc", u""}) call_method(named, u"Add", {7, text});
  call_method(named, u"SortByPresentation");
  EXPECT_EQ(text_of(named), u"7; abc; ABC");
  EXPECT_TRUE(item_id(call_method(named, u"Get", {2})).equals(0));
}

constexpr GUID kDialogsDoubleId = "6f1c2a10-0000-4000-8000-0000000000d1"_guid;

/// Chooses the list's second item, checks every item, and counts its calls.
class DialogsDouble final : public Implements<DialogsDouble, IValueListDialogs> {
 public:
  // Static, because the list creates the double itself and the test has no instance to ask.
  static inline int made = 0;
  static inline WString lastTitle;

  DialogsDouble() { ++made; }

  void setList(IValueList* list) override { list_ = list; }
  void finish() override { ++finished_; }
  bool chooseItem(IValueListItem** item, const WString& title, int32_t, GenericValue*) override {
    lastTitle = title;
    // A list with fewer than two items has nothing at index 1. The false then means no choice, and
    // the script call returns Undefined.
    const InterfacePtr<IValueListItem> chosen = list_->get(1);
    if (!chosen) return false;
    *item = chosen.get();
    return true;
  }
  bool checkItems(const WString& title, int32_t, int32_t, GenericValue*) override {
    lastTitle = title;
    for (uint64_t i = 0; i < list_->count(); ++i) list_->get(i)->setCheckState(kChecked);
    return true;
  }
  // Strings pass as callbacks and other types do not, which is why the number 1 is refused as a
  // wrong type in the test below.
  bool isCallbackValid(GenericValue* callback) override { return callback->type().getTypeCode() == TypeCode::String; }
  void beginModal() override {}

 private:
  // A plain pointer that does not keep the list alive, so setList has to come before choosing or
  // checking, and the list has to outlive those calls.
  IValueList* list_ = nullptr;
  int finished_ = 0;
};

// Ties the class to its ID. The lists find it as their dialog just after the test has also
// registered that ID under the dialog category.
const ClassEntry<DialogsDouble> kDialogsDoubleClass{kDialogsDoubleId};

TEST_F(ValueListTest, DialogMethodsNeedARegisteredDialog) {
  const WString missing = load_own_wstring("IDS_DISP_E_VLUI_CANT_INIT");
  EXPECT_EQ(refusal([&] { call_method(list_, u"ChooseItem"); }), missing);
  EXPECT_EQ(refusal([&] { call_method(list_, u"CheckItems"); }), missing);
  // The title's type is refused even though no dialog exists yet, so arguments are checked before
  // the dialog is looked for. CheckItems, in contrast, accepts Undefined below and passes on an
  // empty title.
  EXPECT_EQ(refusal([&] { call_method(list_, u"ChooseItem", {Value()}); }), wrong_type(0));

  registrar().registerCategory(kDialogsDoubleId, IValueListDialogs::kIid);
  // The counter is static and would otherwise carry over when the test is repeated in one process.
  DialogsDouble::made = 0;
  // The list is still empty, so the double finds no second item to choose.
  EXPECT_TRUE(call_method(list_, u"ChooseItem").equals(Value()));
  call_method(list_, u"Add", {1, u"one"});
  call_method(list_, u"Add", {2, u"two"});
  EXPECT_EQ(text_of(call_method(list_, u"ChooseItem", {u"Pick"})), u"two");
  EXPECT_EQ(DialogsDouble::lastTitle, u"Pick");
  EXPECT_TRUE(call_method(list_, u"CheckItems", {Value()}).equals(true));
  EXPECT_EQ(DialogsDouble::lastTitle, u"");
  EXPECT_TRUE(get_property(call_method(list_, u"Get", {0}), u"Check").equals(true));
  EXPECT_EQ(refusal([&] { call_method(list_, u"ShowCheckItems", {1}); }), wrong_type(0));
  call_method(list_, u"ShowChooseItem", {u"callback", u"Later"});
  EXPECT_EQ(DialogsDouble::lastTitle, u"Later");
  // The asynchronous forms report a missing dialog even now that one is registered.
  EXPECT_EQ(refusal([&] { call_method(list_, u"ChooseItemAsync"); }), missing);
  EXPECT_EQ(refusal([&] { call_method(list_, u"CheckItemsAsync"); }), missing);
  // The calls since the registration shared one instance, so the list keeps its dialog object
  // between calls.
  EXPECT_EQ(DialogsDouble::made, 1);
}

TEST_F(ValueListTest, OlderStoredListsNumberTheirItemsInOrder) {
  // The same item text stands in the record three times, so nothing there tells the items apart,
  // and the IDs 0, 1 and 2 can come from their order alone.
  const WString item = u"{1e512aab-1b41-4ef6-9375-f0137be9dd91,{\"a\",0,{\"N\",1},{4,0,{0},\"\",-1,-1,0,0,\"\"},9}}";
  const Value list = value_from_record(
      u"{\"#\",4772b3b4-f4a3-49c0-a1a5-8cb5961511a3,{4,1e512aab-1b41-4ef6-9375-"
      u"f0137be9dd91,0,0,{3," +
      item + u"," + item + u"," + item + u"},{\"Pattern\"},0}}");
  const InterfacePtr<IValueList> read = list_of(list);
  ASSERT_EQ(read->count(), 3u);
  EXPECT_EQ(read->get(2)->getID(), 2);
  EXPECT_EQ(read->lastID(), 2);

  const Value stored = construct(u"ValueList");
  const InterfacePtr<IValueList> native = list_of(stored);
  // A list stored today keeps the gaps: 3 and 7 come back as they are and are not renumbered to 0
  // and 1.
  native->add(value_list_item(Value(1), u"", kNotChecked, {}, 3, false, u"").get());
  native->add(value_list_item(Value(2), u"", kNotChecked, {}, 7, false, u"").get());
  const InterfacePtr<IValueList> back = list_of(stored_and_read(stored));
  EXPECT_EQ(back->get(0)->getID(), 3);
  EXPECT_EQ(back->lastID(), 7);
}

TEST_F(ValueListTest, AListReadAgainKeepsTheStoredValuesWhateverItsFormerTypeAndAvailableValues) {
  const WString header = u"{6,1e512aab-1b41-4ef6-9375-f0137be9dd91,0,0,";
  // Both records are read into the same list object, so the second read meets the type and the
  // available values that the first one left behind.
  const InterfacePtr<IPersistentObject> stored = query<IPersistentObject>(list_._getIValue());
  const auto read = [&](const WString& record) {
    read_text(record, [&](IInPersistenceStorage* in) { stored->read(in); });
  };
  read(header + u"{0},{\"Pattern\",{\"S\"}},1," + header + u"{0},{\"Pattern\"},0,-1},-1}");
  ASSERT_TRUE(list_of(list_)->availableValues());

  // The item's value has to survive although it fits neither the former type nor the former
  // available values, which are an empty list. Matching it against them too early would lose the
  // 1.
  read(header + u"{1,{1e512aab-1b41-4ef6-9375-f0137be9dd91,{\"\",0,{\"N\",1},{4,0,{0},\"\",-1,-1,0,0,\"\"},0}}}," +
       u"{\"Pattern\",{\"N\"}},0,0}");
  ASSERT_TRUE(call_method(list_, u"Count").equals(1));
  EXPECT_TRUE(get_property(call_method(list_, u"Get", {0}), u"Value").equals(1));
  EXPECT_EQ(list_of(list_)->availableValues(), nullptr);
}

TEST_F(ValueListTest, ACraftedRecordNestsOnlyToTheBound) {
  WString record;
  // Each piece opens a further list where the available values of the one before belong, 600 deep
  // and none closed. Reading has to end in an exception and not exhaust the stack.
  for (int i = 0; i < 600; ++i) record += u"{6,1e512aab-1b41-4ef6-9375-f0137be9dd91,0,0,{0},{\"Pattern\"},1,";
  const Value list = construct(u"ValueList");
  const InterfacePtr<IPersistentObject> stored = query<IPersistentObject>(list._getIValue());
  EXPECT_TRUE(
      raised<ListStreamException>([&] { read_text(record, [&](IInPersistenceStorage* in) { stored->read(in); }); }));
}

TEST_F(ValueListTest, PicturesAndFormattedPresentationsReadBackFromAStoredList) {
  const Value item = call_method(list_, u"Add", {1});
  const Value formatted = construct(u"FormattedString", {u"bold"});
  set_property(item, u"Presentation", formatted);
  const InterfacePtr<IValueListItem> native = query_value_list_item(item._getIValue());
  native->setPicture(OxPicture(CompositeID(7)));
  // Taken before storing, to be compared with the markup read back. The shown text is the bare
  // "bold".
  WString markup = native->getFormattedText();
  EXPECT_EQ(text_of(item), u"bold");

  const InterfacePtr<IValueListItem> back = list_of(stored_and_read(list_))->get(0);
  OxPicture picture;
  back->getPicture(picture);
  EXPECT_TRUE(picture == OxPicture(CompositeID(7)));
  EXPECT_TRUE(back->isFormatted());
  EXPECT_EQ(back->getFormattedText(), markup);
  // The property has to return a formatted string object again, not merely the same text.
  EXPECT_EQ(get_property(Value(back), u"Presentation").type().getCLSID(), kFormattedStringTypeId);

  // Assigning a plain string also removes the old markup, so the item does not go on counting as
  // formatted.
  set_property(item, u"Presentation", u"plain");
  EXPECT_FALSE(native->isFormatted());
  EXPECT_EQ(native->getFormattedText(), u"");
}

TEST_F(ValueListTest, AnUnknownItemClassGivesPlainItemsAndAReplacedItemsBookmarkLetsGo) {
  // The record names an item class that is not known. The list can still be read and makes its
  // items of the plain kind.
  const InterfacePtr<IValueList> list = list_of(value_from_record(
      u"{\"#\",4772b3b4-f4a3-49c0-a1a5-8cb5961511a3,{6,00000000-0000-0000-0000-000000000001,0,0,{0},{\"Pattern\"},0,"
      u"-1}}"));
  list->setCount(2);
  ASSERT_EQ(list->count(), 2u);
  EXPECT_EQ(list->get(1)->getID(), 1);

  // Has to be fetched before the replacement, since it must be bound to the item that is about to
  // go.
  const InterfacePtr<IValueListBookmark> old = query<IValueListBookmarks>(list)->bookmarkAt(0);
  list->replace(0, value_list_item(Value(), u"", kNotChecked, {}, -1, false, u"").get());
  EXPECT_EQ(list->get(0)->getID(), 0);
  // The new item took over the ID 0, but the bookmark does not move on to it: it loses its list
  // and reports -1.
  EXPECT_EQ(old->source(), nullptr);
  EXPECT_EQ(old->index(), -1);
}

TEST_F(ValueListTest, StructureItemsCarryTheirValueAndMarks) {
  const InterfacePtr<IValueListItem> item =
      value_list_item_structure(kEnglish, Value(5), u"", true, u"", {}, false, u"");
  Value value;
  ASSERT_TRUE(get_list_item_value(item.get(), value));
  EXPECT_TRUE(value.equals(5));
  bool marked = false;
  // The call's result says whether the mark is present and the variable holds the mark itself, so
  // both must be true. For the warning below, false means there is none.
  EXPECT_TRUE(get_list_item_deletionMark(item.get(), marked) && marked);
  WString warning;
  EXPECT_FALSE(get_list_item_warning(item.get(), warning));
  WString shown;
  // Without a text of its own, the item shows its value.
  EXPECT_EQ(item->presentationText(shown, true, nullptr), u"5");
  // An unsupported first argument gives null and raises nothing.
  EXPECT_EQ(value_list_item_structure(2, Value(5), u"", false, u"", {}, false, u""), nullptr);
}

TEST_F(ValueListTest, ValuesTakeTheListsTypeAndTheLoopYieldsTheItems) {
  TypeDomainPattern money(kNumberTypeId);
  // Two fraction digits round 1.005 up to 1.01. The number is parsed from text because the nearest
  // double lies slightly below 1.005 and would round to 1.00.
  money.setNumericQualifiers({10, 2});
  list_of(list_)->setValueType(money);
  const Value item = call_method(list_, u"Add", {Numeric::parse(u"1.005")});
  EXPECT_TRUE(get_property(item, u"Value").equals(Numeric::parse(u"1.01")));
  EXPECT_EQ(text_of(item), u"1.01");

  const std::vector<Value> items = items_of(list_);
  ASSERT_EQ(items.size(), 1u);
  // The loop yields the item object itself and not the value it holds.
  EXPECT_TRUE(items[0].equals(item));
}

TEST_F(ValueListTest, CopiesCountTheirOwnIDsAndTheValueTypeReachesTheAvailableValues) {
  for (int i = 0; i < 3; ++i) call_method(list_, u"Add", {i, WString(1, u'a' + i), i == 2});
  call_method(list_, u"Delete", {0});
  const Value available = construct(u"ValueList");
  set_property(list_, u"AvailableValues", available);
  const Value copy = call_method(list_, u"Copy");
  // Copy leaves the available values behind, whereas copyRange in the cycle test takes them along.
  EXPECT_TRUE(get_property(copy, u"AvailableValues").equals(Value()));
  EXPECT_EQ(text_of(copy), u"b; c");
  const Value last = call_method(copy, u"Get", {1});
  // The remaining items have the IDs 1 and 2 here, but the copy counts from 0, so its last item
  // has 1. Value, text and check come along unchanged.
  EXPECT_TRUE(item_id(last).equals(1));
  EXPECT_TRUE(get_property(last, u"Check").equals(true));
  EXPECT_TRUE(get_property(last, u"Value").equals(2));

  const TypeDomainPattern number(kNumberTypeId);
  const auto changes = make<ChangeSink>();
  std::vector<bool> typedAvailable;
  // Notes at each notification whether the available values already have the new type. The last
  // entry must be true, so a listener finds both lists in agreement by the final notification.
  changes->reaction = [&] { typedAvailable.push_back(list_of(available)->valueType() == number); };
  ASSERT_NE(advise(list_of(list_).get(), IValueChangeSink::kIid, changes.get()), 0u);
  set_property(list_, u"ValueType", Value(create_type_domain_val(number)));
  EXPECT_TRUE(list_of(list_)->valueType() == number);
  ASSERT_FALSE(typedAvailable.empty());
  EXPECT_TRUE(typedAvailable.back());

  set_property(list_, u"AvailableValues", Value());
  EXPECT_TRUE(get_property(list_, u"AvailableValues").equals(Value()));
  EXPECT_EQ(refusal([&] { set_property(list_, u"AvailableValues", 5); }), refusal([] { property_type_mismatch(); }));
}

TEST_F(ValueListTest, AnItemSharesTheAssignedPictureAndItsCopyGetsItsOwn) {
  const Value item = call_method(list_, u"Add", {1});
  const auto picture_of = [](const Value& holder) {
    return query_picture_value(get_property(holder, u"Picture")._getIValue());
  };
  const InterfacePtr<IPictureValue> none = picture_of(item);
  ASSERT_TRUE(none);
  // Without an assigned picture each read makes a new, empty picture value, so changing one of
  // them cannot reach the item.
  EXPECT_NE(none, picture_of(item));

  const InterfacePtr<IPictureValue> picture = create_picture_value();
  picture->setPicture(OxPicture(CompositeID(3)));
  set_property(item, u"Picture", Value(picture));
  // Once assigned, the very same object comes back, so the item and the caller share it.
  EXPECT_EQ(picture_of(item), picture);
  EXPECT_EQ(refusal([&] { set_property(item, u"Picture", 5); }), refusal([] { property_type_mismatch(); }));

  const Value copied = call_method(call_method(list_, u"Copy"), u"Get", {0});
  const InterfacePtr<IPictureValue> copy = picture_of(copied);
  ASSERT_TRUE(copy);
  // A copied item gets a separate object with equal content, so a later change to one picture
  // leaves the other alone.
  EXPECT_NE(copy, picture);
  OxPicture shown;
  copy->getPicture(shown);
  EXPECT_TRUE(shown == OxPicture(CompositeID(3)));
}

TEST_F(ValueListTest, ListsTakeInCopiesOfTheirOwnItemsInOrder) {
  call_method(list_, u"Add", {1, u"a"});
  call_method(list_, u"Add", {2, u"b"});
  const InterfacePtr<IValueList> list = list_of(list_);
  // Source and target are the same list, so the source must be taken as it was before the call:
  // "a; b" inserted at 1 gives "a; a; b; b".
  list->insertCopies(list.get(), 1);
  EXPECT_EQ(text_of(list_), u"a; a; b; b");
  list->appendCopies(list.get());
  EXPECT_EQ(text_of(list_), u"a; a; b; b; a; a; b; b");
  // The copies draw new IDs: 2 and 3 for the insertion, 4 to 7 for the appended four.
  EXPECT_EQ(list->get(7)->getID(), 7);
}
}  // namespace
}  // namespace vorn::test
