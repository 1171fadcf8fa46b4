/*
 * Checks the contexts that show members of several others as one run of numbers, and one that
 * shows a definition without values. Two fake contexts that share the name B supply the members,
 * so each expected number is a position in one context plus the counts of those before it. Some
 * tests alter a fake while a group holds it, and reference counts show what a group or holder
 * keeps and gives back.
 */
#include <gtest/gtest.h>

#include <vorn/scom/instances.h>
#include <vorn/script/group_context.h>

#include "fake_context.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

// The using declarations make adding and removing public, so a test can work on a group that lives
// on its own stack.
struct Group final : ImplementsOwned<Group, GroupContext> {
  using GroupContext::addContext;
  using GroupContext::removeContext;
};

/// Two properties and one method, which all answer "base".
struct Base final : PlainContext {
  int32_t getNProps() override { return 2; }
  const char16_t* getPropName(int32_t, int32_t) override { return u"base"; }
  bool isPropReadable(int32_t) override { return true; }
  bool isPropWritable(int32_t) override { return false; }
  // In a group behind this base, A of the first fake would be 2, so an answer of 1 can only come
  // from here.
  int32_t findProp(std::u16string_view name) override { return name == u"A" ? 1 : kNoMember; }
  int32_t getNMethods() override { return 1; }
  const char16_t* getMethodName(int32_t, int32_t) override { return u"base"; }
  int32_t getNParams(int32_t) override { return 9; }
  bool isParamIn(int32_t, int32_t) override { return true; }
  bool isParamOut(int32_t, int32_t) override { return true; }
  bool getParamDefValue(int32_t, int32_t, GenericValue*) override { return false; }
  bool hasRetVal(int32_t) override { return false; }
  int32_t findMethod(std::u16string_view) override { return kNoMember; }
  IContextDef* getIContextDef() override { return nullptr; }
  bool getPropVal(int32_t, GenericValue& out) override { return out.assign(u"base"), true; }
  bool setPropVal(int32_t, const GenericValue&) override { return false; }
  // Needs a result to write to; the call helper of the fixture passes one each time.
  bool call(int32_t, GenericValue* result, Arguments&) override { return getPropVal(0, *result); }
};

class GroupContextTest : public ProcessTest {
 protected:
  // A refusal becomes the text "none", so one comparison covers both the returned flag and the
  // value.
  static WString read(IContext_& context, int32_t prop) {
    Value value;
    return context.getPropVal(prop, value) ? to_string(value) : u"none";
  }

  static WString call(IContext_& context, int32_t method) {
    Value result;
    Arguments args;
    return context.call(method, &result, args) ? to_string(result) : u"none";
  }

  // Joined in this order, the properties are A 0, B 1, B 2, C 3, D 4, and the methods F 0, G 1, H
  // 2.
  const InterfacePtr<FakeContext> first = fake_context({{u"A"}, {u"B"}}, {{u"F"}});
  const InterfacePtr<FakeContext> second = fake_context({{u"B"}, {u"C"}, {u"D"}}, {{u"G"}, {u"H"}});
};

TEST_F(GroupContextTest, NumbersRunThroughTheMembersAsTheyAreNow) {
  Group group;
  group.addContext(first.get());
  group.addContext(second.get());
  // The group never held itself, so this removal must leave the counts alone.
  group.removeContext(&group);
  EXPECT_EQ(group.getNProps(), 5);
  EXPECT_EQ(read(group, 3), u"C");
  EXPECT_EQ(call(group, 2), u"H");
  // B is in both contexts, and the lower number wins.
  EXPECT_EQ(group.findProp(u"b"), 1);
  EXPECT_EQ(group.findMethod(u"g"), 1);
  EXPECT_EQ(group.findProp(u"Z"), kNoMember);

  EXPECT_EQ(read(group, 5), u"none");
  EXPECT_EQ(group.getPropName(5, 0), nullptr);
  EXPECT_FALSE(group.isPropReadable(5));
  // Method 3 is one past H. The fakes mark only parameter 1 as output, so true for parameter 0 is
  // the group's own answer.
  EXPECT_TRUE(group.isParamOut(3, 0));

  // Without B in the first context, C moves from 3 to 2 although nobody told the group, so it must
  // not store counts.
  first->props.pop_back();
  EXPECT_EQ(group.findProp(u"C"), 2);
  group.reset();
  EXPECT_EQ(first->refcount(), 1);
}

TEST_F(GroupContextTest, StableGroupKeepsItsNumbering) {
  const auto group = create_instance<IStableGroupContext>(kStableGroupContextClsid);
  const auto context = query_context(group);
  const auto undefined = fake_context({{u"X"}, {u"Y"}}, {{u"Z"}});
  // A context without a definition is not taken in: 2 and 3 properties make 5, where counting this
  // one would give 7.
  undefined->hasDefinition = false;
  group->addContext(undefined.get());
  group->addContext(first.get());
  group->addContext(second.get());
  EXPECT_EQ(context->getIContextDef(), context.get());
  EXPECT_EQ(context->getNProps(), 5);

  // Neither replacement is accepted: one has no definition, the other has two properties like the
  // first context but lacks its one method.
  group->changeContext(first.get(), undefined.get());
  group->changeContext(first.get(), fake_context({{u"X"}, {u"Y"}}).get());
  EXPECT_EQ(read(*context, 0), u"A");
  undefined->hasDefinition = true;
  // With a definition, this context has the same counts as the first, two properties and one
  // method, and takes over its numbers.
  group->changeContext(first.get(), undefined.get());
  EXPECT_EQ(read(*context, 0), u"X");

  group->removeContext(undefined.get());
  EXPECT_EQ(context->getNProps(), 3);
  EXPECT_EQ(context->getNMethods(), 2);
}

TEST_F(GroupContextTest, BasedGroupPutsItsBaseFirstAndWorksWithoutOne) {
  const auto group = create_instance<IBasedGroupContext>(kBasedGroupContextClsid);
  const auto context = query_context(group);
  group->addContext(first.get());
  EXPECT_EQ(context->findProp(u"A"), 0);
  EXPECT_EQ(context->findMethod(u"F"), 0);
  EXPECT_EQ(context->getIContextDef(), nullptr);

  Base base;
  // The base goes in front although it came later: its properties are 0 and 1, and A and B of the
  // first context move to 2 and 3.
  group->setBaseContext(&base);
  EXPECT_EQ(context->getNProps(), 4);
  EXPECT_EQ(context->findProp(u"A"), 1);
  EXPECT_EQ(context->findProp(u"B"), 3);
  EXPECT_EQ(context->findMethod(u"F"), 1);
  EXPECT_EQ(context->findMethod(u"Z"), kNoMember);
  EXPECT_EQ(read(*context, 1), u"base");
  EXPECT_EQ(read(*context, 2), u"A");
  EXPECT_EQ(call(*context, 0), u"base");
  EXPECT_EQ(call(*context, 1), u"F");
  EXPECT_EQ(call(*context, 2), u"none");
}

TEST_F(GroupContextTest, DefinitionContextShowsMembersWithoutValues) {
  const auto holder = create_instance<IDefinitionContext>(kDefinitionContextClsid);
  const auto context = query_context(holder);
  EXPECT_EQ(context->getNProps(), 0);
  holder->setContextDef(second.get());
  EXPECT_EQ(context->findProp(u"D"), 2);
  // The fake itself would answer D, so "none" shows that only its definition is used.
  EXPECT_EQ(read(*context, 2), u"none");
  // One reference belongs to the fixture, the other to the holder.
  EXPECT_EQ(second->refcount(), 2);
}

}  // namespace
}  // namespace vorn::test
