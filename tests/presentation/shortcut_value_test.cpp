#include <vorn/base/io/list_stream.h>
#include <vorn/errors/exceptions.h>
#include <vorn/presentation/enumerations/key.h>
#include <vorn/presentation/shortcut_value.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>

#include "support/list_storage.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

Value key(int32_t code) { return enum_value(kKeyTypeId, code); }

ShortCut shortcut_of(const Value& value) {
  ShortCut shortcut;
  query<IOxShortcut>(value.getIValue())->getShortCut(shortcut);
  return shortcut;
}

Value shortcut_value(const ShortCut& shortcut) {
  const InterfacePtr<IOxShortcut> value = create_ox_shortcut_value();
  value->setShortCut(shortcut);
  return value;
}

using ShortcutValueTest = ProcessTest;

TEST_F(ShortcutValueTest, TheConstructorTakesAKeyAndOptionalModifiers) {
  const struct {
    std::vector<Value> args;
    uint8_t flags;
  } cases[] = {
      {{key(65)}, 0},
      {{key(116), Value(), true}, ShortCut::kCtrl},
      {{key(116), true, false, true}, ShortCut::kAlt | ShortCut::kShift},
      {{key(3), true, true, true}, ShortCut::kAlt | ShortCut::kCtrl | ShortCut::kShift},
  };
  for (auto& [args, flags] : cases) {
    const Value value = construct(u"СочетаниеКлавиш", ArgumentList(args));
    EXPECT_EQ(shortcut_of(value), ShortCut(static_cast<uint16_t>(get_enum(args[0], kKeyTypeId)), flags));
    EXPECT_TRUE(get_property(value, u"Key").equals(args[0]));
    for (const auto& [name, bit] :
         {std::pair{u"Alt", ShortCut::kAlt}, {u"Ctrl", ShortCut::kCtrl}, {u"Shift", ShortCut::kShift}}) {
      EXPECT_TRUE(get_property(value, name).equals(Value((flags & bit) != 0))) << testing::PrintToString(WString(name));
    }
  }
  EXPECT_EQ(to_string(construct(u"Shortcut", {key(65)})), u"Shortcut");
  EXPECT_FALSE(Type(u"Shortcut").hasCtor(0));
  EXPECT_FALSE(Type(u"Shortcut").hasCtor(5));
}

TEST_F(ShortcutValueTest, TheFirstWrongArgumentIsRefused) {
  ASSERT_TRUE(wrong_ctor_type(1));
  ASSERT_NE(wrong_ctor_type(0), wrong_ctor_type(1));
  EXPECT_EQ(refusal_of_new(u"Shortcut", {key(65), 1}), wrong_ctor_type(1));
  EXPECT_EQ(refusal_of_new(u"Shortcut", {65}), wrong_ctor_type(0));
  EXPECT_EQ(refusal_of_new(u"Shortcut", {65, 1}), wrong_ctor_type(0));
  EXPECT_EQ(refusal_of_new(u"Shortcut", {key(65), true, Value(), u"yes"}), wrong_ctor_type(3));
  EXPECT_EQ(refusal_of_new(u"Shortcut", {enum_value(kKeyFactoryTypeId, 65)}), wrong_ctor_type(0));
}

TEST_F(ShortcutValueTest, ComparesAndHashesTheKeyAndModifiersOnly) {
  ShortCut shown(65, ShortCut::kCtrl);
  EXPECT_EQ(shown.getPresentation(), u"Ctrl+A");
  const Value a = shortcut_value(shown);
  const Value b = construct(u"Shortcut", {key(65), Value(), true});
  expect_equal_twins(a, b);
  EXPECT_EQ(a.hashCode(), 105);
  EXPECT_FALSE(a.equals(construct(u"Shortcut", {key(65), true})));
  EXPECT_FALSE(a.equals(key(65)));
  expect_equal_twins(a, copy_of(a));
}

TEST_F(ShortcutValueTest, StoresTheShortcutRecordWithoutItsText) {
  ShortCut shown(116, ShortCut::kAlt | ShortCut::kShift);
  shown.getPresentation();
  const Value value = shortcut_value(shown);
  expect_survives_both_encodings(value);
  EXPECT_EQ(stored_text(value), u"1,{0,116,20}");
  EXPECT_EQ(serialized(value), u"{\"#\",69cf4251-8759-11d5-bf7e-0050bae2bc79,1,\n{0,116,20}\n}");
  // A later form may add to the record; a code that is no Key item still reads.
  const Value read = loaded(kOxShortcutValueClsid, u"1,{0,13,8,\"more\",{1}}");
  EXPECT_EQ(shortcut_of(read), ShortCut(13, ShortCut::kCtrl));
  EXPECT_TRUE(is_undefined_value(get_property(read, u"Key")));
  EXPECT_TRUE(get_property(read, u"Ctrl").equals(Value(true)));
}

TEST_F(ShortcutValueTest, LeaksNothingWhenAllocationsFail) {
  const Value a = key(65);
  expect_no_leak_when_allocations_fail([&] { construct(u"Shortcut", {a, true, Value(), true}); });
  expect_no_leak_when_allocations_fail([] { loaded(kOxShortcutValueClsid, u"1,{0,65,8}"); });
}

TEST(ShortcutValueOutsideAProcess, CantBeMade) { EXPECT_FALSE(create_ox_shortcut_value()); }

}  // namespace
}  // namespace vorn::test
