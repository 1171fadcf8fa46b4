/*
 * Checks Structure and FixedStructure as script objects, as contexts with numbered properties and
 * as sources of change notifications. A key has a place, the name it was first given and the
 * spelling last inserted, and the tests follow all three through insertion, deletion and copying,
 * partly against a plain model and partly under failing allocations. The tests at the end share a
 * fixture in which an outer structure holds an inner one and an observer counts the reports.
 */
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/collections/structure.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/compatibility.h>
#include <vorn/script/value_changes.h>
#include <vorn/text/compare.h>

#include "collection_test.h"
#include "support/allocation_watch.h"
#include "support/change_sink.h"
#include "support/stored_values.h"

namespace vorn::test {
namespace {

using StructureTest = ProcessTest;

TEST_F(StructureTest, PropertyAnswersWhetherTheKeyIsThereAndHandsOutItsValue) {
  for (const char16_t* type : {u"Structure", u"FixedStructure"}) {
    const auto context = as_interface<IContext_>(construct(type, {u"a,b", 1, 2}));
    const auto property = [&](const char16_t* key) {
      // The second argument is an output. It starts with a marker, which shows that a missing key
      // overwrites it with Undefined instead of leaving it alone.
      ArgumentList args{key, u"untouched"};
      Value result;
      context->call(context->findMethod(u"Свойство"), &result, args);
      return shown(result) + ' ' + shown(args[1]);
    };
    // The name is trimmed and compared without regard to case, so " B " finds b.
    EXPECT_EQ(property(u" B "), "Yes 2");
    EXPECT_EQ(property(u"x"), "No ?");
  }
}

TEST_F(StructureTest, AKeyKeepsItsPlaceAndFirstNameButItsPairTakesTheLastSpelling) {
  const Value structure = construct(u"Structure", {u"ёж, b", 1, 2});
  // The pair now shows "ЁЖ", but the property name read below is still "ёж", and the key stays at
  // place 0.
  call_method(structure, u"Insert", {u" ЁЖ ", 3});
  EXPECT_EQ(shown(structure), "Structure(ЁЖ:3 b:2)");

  const auto context = as_interface<IContext_>(structure);
  EXPECT_EQ(WString(context->getPropName(0, 0)), u"ёж");
  EXPECT_EQ(context->getPropName(0, 1), nullptr);
  EXPECT_EQ(context->getPropName(2, 0), nullptr);
  // A context lookup does not trim, unlike the script methods, so the leading space makes the name
  // unknown.
  EXPECT_EQ(context->findProp(u" b"), kNoMember);
  EXPECT_EQ(context->getIContextDef(), nullptr);

  set_property(structure, u"B", 4);
  EXPECT_EQ(shown(get_property(structure, u"b")), "4");
  EXPECT_FALSE(context->setPropVal(-1, Value(5)));
}

TEST_F(StructureTest, AKeyMustBeAValidName) {
  const Value structure = construct(u"Structure");
  const WString badName = load_own_wstring("IDS_VS_BADPROPNAME_ERROR");
  for (const Value& key : std::initializer_list<Value>{u"1a", u"a-b", u"", u"  ", 5, Value()}) {
    // Lookup and deletion refuse a bad name just as insertion does; they don't treat it as an
    // absent key.
    for (const char16_t* method : {u"Insert", u"Delete", u"Property"}) {
      EXPECT_EQ(refusal_of_call(structure, method, {key}), badName);
    }
  }
  // The native insertion does not trim either: the script method would accept " a" as a, but here
  // it is refused.
  EXPECT_FALSE(query_structure(structure._getIValue())->insert(u" a", Value(1)));
  call_method(structure, u"Insert", {u"_a1"});
  EXPECT_EQ(shown(structure), "Structure(_a1:?)");
}

TEST_F(StructureTest, DeletingRenumbersTheLaterKeys) {
  for (const int32_t count : {3, 26}) {
    const auto structure = as_interface<IStructureValue>(construct(u"Structure"));
    const auto keyOf = [](int32_t i) { return std::u16string(1, static_cast<char16_t>(u'a' + i)); };
    for (int32_t i = 0; i < count; ++i) structure->insert(keyOf(i), Value(i));
    // "B" removes b at place 1, so every later key moves down by one; c goes from 2 to 1.
    structure->erase(u"B");
    structure->erase(u"absent");

    const auto context = query_context(structure);
    EXPECT_EQ(context->getNProps(), count - 1);
    EXPECT_EQ(context->findProp(u"b"), kNoMember);
    for (int32_t i = 2; i < count; ++i) EXPECT_EQ(context->findProp(keyOf(i)), i - 1);
  }
}

TEST_F(StructureTest, KeysStayInOrderThroughAnyMixOfInsertionsAndDeletions) {
  // A plain model, in order: each key as first written and as last written, and its value.
  struct Field {
    std::u16string key;
    std::u16string pairKey;
    int32_t value;
  };
  std::vector<Field> model;
  const auto structure = as_interface<IStructureValue>(construct(u"Structure"));
  const auto context = query_context(structure);
  const auto keyOf = [](uint32_t n, bool upper) {
    std::u16string key(1, upper ? u'K' : u'k');
    for (const char digit : std::to_string(n)) key += static_cast<char16_t>(digit);
    return key;
  };
  // A linear search without regard to case, simple enough to serve as the reference for
  // findProp().
  const auto placeOf = [&](std::u16string_view key) {
    const auto found = std::ranges::find_if(model, [&](const Field& f) { return equal_nocase(f.key, key); });
    return found == model.end() ? kNoMember : static_cast<int32_t>(found - model.begin());
  };

  std::mt19937 random(41);
  for (int32_t step = 0; step < 20000; ++step) {
    // Long runs of insertions or of deletions let the structure grow to a few hundred keys and shrink again.
    const bool growing = step / 1500 % 2 == 0;
    const uint32_t choice = random() % 10;
    const std::u16string key = keyOf(random() % 400, random() % 2 == 0);
    const int32_t value = step % 1000;  // shown without a group separator
    // Six draws in ten insert and two delete while growing; while shrinking it is the other way
    // round. Draw 8 sets a value by place, and 9 looks a key up, as do the other draws when there
    // is nothing to delete or set.
    if (choice < (growing ? 6u : 2u)) {
      structure->insert(key, Value(value));
      // The model is searched before it changes, so the answer tells a new key from a replaced
      // one.
      const int32_t at = placeOf(key);
      if (at == kNoMember) {
        model.push_back({key, key, value});
      } else {
        // `key` is left as it was: the name keeps its first spelling, and only the pair takes the
        // new one.
        model[static_cast<size_t>(at)].pairKey = key;
        model[static_cast<size_t>(at)].value = value;
      }
    } else if (choice < 8 && !model.empty()) {
      // One time in three this picks the first or the last key, places that a uniform choice would
      // seldom hit in a large structure.
      const size_t at = random() % 3 == 0 ? random() % 2 * (model.size() - 1) : random() % model.size();
      structure->erase(model[at].key);
      model.erase(model.begin() + static_cast<ptrdiff_t>(at));
    } else if (choice == 8 && !model.empty()) {
      const size_t at = random() % model.size();
      ASSERT_TRUE(context->setPropVal(static_cast<int32_t>(at), Value(value)));
      model[at].value = value;
    } else {
      ASSERT_EQ(context->findProp(key), placeOf(key)) << step;
    }

    ASSERT_EQ(context->getNProps(), static_cast<int32_t>(model.size())) << step;
    if (!model.empty()) {
      const size_t at = random() % model.size();
      // The property name is checked against the first spelling, while the full listing below uses
      // the last one.
      ASSERT_EQ(WString(context->getPropName(static_cast<int32_t>(at), 0)), model[at].key) << step;
      Value found;
      ASSERT_TRUE(context->getPropVal(static_cast<int32_t>(at), found) && found.equals(model[at].value)) << step;
    }
    if (step % 97 == 0) {
      std::string expected = "Structure(";
      for (const Field& field : model) {
        expected += (&field == model.data() ? "" : " ") + utf8(field.pairKey) + ':' + std::to_string(field.value);
      }
      ASSERT_EQ(shown(Value(structure)), expected + ')') << step;
    }
  }
}

TEST_F(StructureTest, DeletingAmongManyKeysKeepsOrderStoredFormAndCopiesEvenWhenMemoryRunsOut) {
  constexpr int32_t kKeys = 40;
  const auto keyOf = [](int32_t i) {
    std::u16string key = u"k";
    for (const char digit : std::to_string(i)) key += static_cast<char16_t>(digit);
    return key;
  };
  // Takes keys from the middle, next to each other and from both ends, in no sorted order.
  const std::vector<int32_t> deleted{20, 5, 39, 21, 0, 38};
  std::u16string keptKeys;
  // The first argument holds the place of the key list, which is known only after the loop.
  std::vector<Value> constructorArguments{Value()};
  for (int32_t i = 0; i < kKeys; ++i) {
    if (std::ranges::find(deleted, i) != deleted.end()) continue;
    keptKeys += (keptKeys.empty() ? u"" : u",") + keyOf(i);
    constructorArguments.emplace_back(i);
  }
  constructorArguments[0] = Value(WString(keptKeys));
  // Built from the kept keys alone, with no deletion, so it shows what the other structure must be
  // equal to.
  const Value expected = construct(u"Structure", ArgumentList(std::move(constructorArguments)));

  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    const auto structure = as_interface<IStructureValue>(construct(u"Structure"));
    for (int32_t i = 0; i < kKeys; ++i) structure->insert(keyOf(i), Value(i));
    bool failed = false;
    {
      // Only the deletions run under the watch, and no exception is expected: erase() must do its
      // work even when an allocation fails. The scope ends before the checks, which need memory
      // themselves.
      const AllocationWatch watch(failAt);
      for (const int32_t i : deleted) structure->erase(keyOf(i));
      failed = watch.hasFailed();
    }
    const auto context = query_context(structure);
    ASSERT_EQ(context->getNProps(), kKeys - static_cast<int32_t>(deleted.size()));
    EXPECT_EQ(context->findProp(u"k20"), kNoMember);
    // Four of the deleted keys, 0, 5, 20 and 21, came before k22, so its place is 22 - 4 = 18.
    EXPECT_EQ(context->findProp(u"K22"), 18);
    EXPECT_EQ(WString(context->getPropName(18, 0)), u"k22");
    ASSERT_EQ(serialized(Value(structure)), serialized(expected));
    ASSERT_EQ(shown(construct(u"FixedStructure", {Value(structure)})), "Fixed" + shown(expected));
    // A deleted key comes back at the end.
    structure->insert(u"K5", Value(5));
    EXPECT_EQ(context->findProp(u"k5"), kKeys - static_cast<int32_t>(deleted.size()));
    // Leaves after a run in which no allocation failed, once that run has been checked too.
    if (!failed) break;
  }
}

TEST_F(StructureTest, FindByNamesPrefersTheEnglishName) {
  const auto structure = as_interface<IStructureValueRO>(construct(u"Structure", {u"Цена, Price, Вес", 1, 2, 3}));
  Value found;
  // Both names are present, with 1 under "Цена" and 2 under "Price"; the one listed first in the
  // call wins.
  EXPECT_TRUE(structure->findByNames({u"price", u"Цена"}, found) && found.equals(2));
  EXPECT_TRUE(structure->findByNames({u"Weight", u"вес"}, found) && found.equals(3));
  // A failed search also resets `found`, which still held 3.
  EXPECT_FALSE(structure->findByNames({u"Weight"}, found));
  EXPECT_EQ(shown(found), "?");
}

TEST_F(StructureTest, TheConstructorTakesAListOfKeysOrTheOtherKind) {
  // Spaces round a name and empty names between commas are dropped, and a key without a value gets
  // Undefined.
  EXPECT_EQ(shown(construct(u"Structure", {u"a, b ,,c", 1, 2})), "Structure(a:1 b:2 c:?)");
  // The repeated a keeps its first place but takes the third value, and the surplus 4 is ignored.
  EXPECT_EQ(shown(construct(u"FixedStructure", {u"a,b,a", 1, 2, 3, 4})), "FixedStructure(a:3 b:2)");
  EXPECT_EQ(shown(construct(u"FixedStructure")), "FixedStructure()");

  const Value fixed = construct(u"FixedStructure", {construct(u"Structure", {u"z,a", 1, array_of({})})});
  // When the first argument is a structure to copy, further arguments are ignored.
  EXPECT_EQ(shown(construct(u"Structure", {fixed, u"ignored"})), "Structure(z:1 a:Array())");

  EXPECT_EQ(refusal_of_new(u"Structure", {u"a,1b", 1, 2}), wrong_value(0));
  EXPECT_EQ(refusal_of_new(u"FixedStructure", {u"a;b"}), wrong_value(0));
  EXPECT_EQ(refusal_of_new(u"FixedStructure", {fixed}), wrong_type(0));
}

TEST_F(StructureTest, AFixedStructureClaimsToBeWritableInOldVersionsButNeverIs) {
  const auto context = as_interface<IContext_>(construct(u"FixedStructure", {u"a", 1}));
  EXPECT_TRUE(context->isPropReadable(0));
  // 80215 is the first version here to give the true answer. In 80214 the property is reported as
  // writable, yet setting it still fails, so callers must check the result of setPropVal().
  set_compatibility_version(process(), 80215);
  EXPECT_FALSE(context->isPropWritable(0));
  set_compatibility_version(process(), 80214);
  EXPECT_TRUE(context->isPropWritable(0));
  EXPECT_FALSE(context->setPropVal(0, Value(2)));
}

// The observer subscribes to the outer structure in the constructor, but nothing is reported until
// a test calls enable().
class StructureChangesTest : public ProcessTest {
 protected:
  StructureChangesTest() { advise(outer._getIValue(), IValueChangeSink::kIid, observer.get()); }

  void enable() { as_interface<IStructureValue>(outer)->enableChangeNotifications(); }

  const InterfacePtr<ChangeSink> observer = make<ChangeSink>();
  // Must be declared before `outer`, whose initializer already uses it; members are initialized in
  // the order of declaration.
  Value inner = construct(u"Structure", {u"x"});
  Value outer = construct(u"Structure", {u"a, inner", 1, inner});
};

TEST_F(StructureChangesTest, EachChangeIsReportedOnceAfterTheyAreEnabled) {
  const std::function<void()> changes[] = {
      [&] { call_method(outer, u"Insert", {u"b"}); }, [&] { call_method(outer, u"Insert", {u"b", 1}); },
      [&] { set_property(outer, u"b", 2); },          [&] { call_method(outer, u"Delete", {u"b"}); },
      [&] { call_method(outer, u"Clear"); },
  };
  // The first pass runs with notifications off and expects no reports; the second expects one for
  // each change. By then the structure is empty when Clear runs, so clearing nothing still counts
  // as a change.
  for (const int32_t expected : {0, 1}) {
    for (const auto& change : changes) {
      change();
      EXPECT_EQ(observer->takeCalls(), expected);
    }
    enable();
  }
  // Deleting an absent key changes nothing and so is not reported.
  call_method(outer, u"Delete", {u"absent"});
  EXPECT_EQ(observer->takeCalls(), 0);
}

TEST_F(StructureChangesTest, ANestedValueIsHeardForAsLongAsItIsHeld) {
  enable();
  // Releasing `outer` has to come last, because every other turn inserts into it first.
  const std::function<void()> removals[] = {
      [&] { set_property(outer, u"inner", 0); },
      [&] { call_method(outer, u"Insert", {u"inner"}); },
      [&] { call_method(outer, u"Delete", {u"inner"}); },
      [&] { call_method(outer, u"Clear"); },
      [&] { outer.clear(); },
  };
  const auto changesAfterInnerChange = [&] {
    // Drops the reports from the insertion or removal just made, so that only the change of
    // `inner` is counted.
    observer->takeCalls();
    set_property(inner, u"x", 1);
    return observer->takeCalls();
  };
  for (const auto& remove : removals) {
    call_method(outer, u"Insert", {u"inner", inner});
    EXPECT_EQ(changesAfterInnerChange(), 1);
    remove();
    EXPECT_EQ(changesAfterInnerChange(), 0);
  }
}

TEST_F(StructureChangesTest, OnlyTheStructuresHeldAtTheTimeAreEnabledToo) {
  // The two structures now hold each other, so enabling must not follow the nesting round for
  // ever.
  set_property(inner, u"x", outer);
  enable();
  const Value later = construct(u"Structure", {u"y"});
  // This is reported, since `inner` was enabled along with `outer`. It also breaks the cycle.
  // `later` arrives after the enabling, so its own changes stay unheard.
  set_property(inner, u"x", later);
  EXPECT_EQ(observer->takeCalls(), 1);
  set_property(later, u"y", 1);
  EXPECT_EQ(observer->takeCalls(), 0);
}

TEST_F(StructureChangesTest, ASinkMayChangeOrReleaseTheStructure) {
  enable();
  // The reaction runs in the middle of the notification and drops the fixture's reference to the
  // structure that is sending it. The count stays at 1, so the Clear inside adds no second report.
  observer->reaction = [&] {
    call_method(outer, u"Clear");
    outer.clear();
  };
  set_property(inner, u"x", 1);
  EXPECT_EQ(observer->takeCalls(), 1);
}

}  // namespace
}  // namespace vorn::test
