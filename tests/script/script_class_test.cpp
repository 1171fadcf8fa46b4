/*
 * Checks how a static table turns a C++ class into a script type with constructors, properties and
 * methods. The table of Counter uses most kinds of row, while that of Token has no members at all.
 * A ScriptClass object ties each class to its table, and the tests then reach the rows through the
 * registrar, through script calls, by number through the context, and through the interface that
 * describes them. The position of a row is the member's number, so moving a row breaks the numbers
 * in the tests.
 */
#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context_info.h>
#include <vorn/script/script_class.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/script.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using Category = IContextDefExt::Category;

constexpr GUID kCounterTypeId = "5c7a0001-0000-4000-8000-000000000001"_guid;
// Creating by this id gives a counter; the type id above gives the object that stands for the
// type.
constexpr GUID kCounterClsid = "5c7a0001-0000-4000-8000-000000000002"_guid;
constexpr GUID kTokenTypeId = "5c7a0001-0000-4000-8000-000000000003"_guid;
// Reset is counted from this version on, and one less hides it.
constexpr int32_t kResetVersion = 80306;

constexpr Term kStepTerm{u"Step", u"Шаг"};
constexpr Term kTextTerm{u"Text"};

/// A base that knows nothing of scripts.
class Labelled {
 public:
  virtual WString label() const { return label_; }
  void setLabel(const GenericValue& value) { label_ = get_string(value); }

 protected:
  // Protected and not virtual, so a counter cannot be deleted through this base; its reference
  // count decides when it goes.
  ~Labelled() = default;

 private:
  WString label_;
};

// The pointers &Counter::label and &Counter::setLabel have the type of members of Labelled, so the
// table also shows that rows accept members of a second base.
class Counter final : public ScriptObject<Counter, ForwardingContextDefExt>, public Labelled {
 public:
  // The initializer of a static member counts as inside the class, which lets the rows name
  // private methods.
  static const TypeTable kType;

 private:
  // Reads the first argument unasked, so it relies on its row, which requires one.
  static bool startsWithText(const Arguments& args) { return args[0]->type() == Type(TypeCode::String); }
  void fromText(Arguments& args) { setLabel(*args[0]); }
  // The total is the product of the first two numbers, with 1 for a missing second: 3 gives 3, and
  // 3 with 5 gives 15. Further arguments are ignored.
  void fromNumber(Arguments& args) { total_ = get_index(args, 0) * (args.size() > 1 ? get_index(args, 1) : 1); }
  // Returns an object of its own making, where the two bodies above fill in one that already
  // exists.
  static InterfacePtr<Counter> fromMany(Arguments& args) {
    auto counter = make<Counter>();
    counter->total_ = args.size();
    return counter;
  }

  size_t total() const { return total_; }
  void add(Arguments& args) { total_ += get_index(args, 0); }
  void reset() { total_ = 0; }
  // False declines the call, and nothing has been written by then. The result is null when the
  // caller drops it, but the total still goes back through the argument.
  bool take(GenericValue* result, Arguments& args) {
    if (total_ == 0) return false;
    args[0]->assign(total_);
    if (result) result->assign(true);
    return true;
  }
  // The semicolon follows every argument, even one without text, so the result also shows how many
  // arrived.
  static WString join(Arguments& args) {
    WString text;
    for (const GenericValue* argument : args) text += to_string(*argument) + u";";
    return text;
  }
  static size_t doubled(const Counter& counter) { return 2 * counter.total_; }
  // Used in the table as a default that is computed by a function instead of stored.
  static Value seven() { return 7; }

  size_t total_ = 0;
};

// constinit makes the compiler reject a table that would need code at startup, so the rows are
// ready before any object that is constructed then can read them.
constinit const TypeTable Counter::kType{
    .name = {u"Counter", u"Счетчик"},
    .id = kCounterTypeId,
    .instanceId = kCounterClsid,
    .constructors = {{.body = constructor<&Counter::fromText>, .params = {required(kTextTerm)}, .when = startsWithText},
                     {constructor<&Counter::fromNumber>, {required(kStepTerm, kNumberTypeId), optional(kStepTerm)}},
                     {.body = constructor<fromMany>, .counts = {4, 5}, .described = false},
                     kDefaultConstructor},
    .properties = {{{u"Total", u"Итог"}, kNumberTypeId, getter<&Counter::total>},
                   {{u"Label"}, {kStringTypeId, kNullTypeId}, getter<&Counter::label>, setter<&Counter::setLabel>},
                   {.name = {u"Double"}, .get = getter<doubled>, .aliases = {u"Twice"}, .deprecated = true}},
    .methods = {{{u"Add", u"Добавить"}, procedure<&Counter::add>, {optional(kStepTerm, kNumberTypeId, 1)}},
                {{u"Join"},
                 function<join>,
                 {required(), optional({}, {}, u"a"), optional({}, {}, true), optional({}, {}, seven), optional()},
                 kStringTypeId},
                {.name = {u"Take"},
                 .body = function<&Counter::take>,
                 .params = {required()},
                 .variants = {{required(kStepTerm).shownOptional()}, {}}},
                {.name = {u"Reset"}, .body = procedure<&Counter::reset>, .since = kResetVersion}},
    .isCollection = true,
    .itemTypes = kDateTypeId,
};
// Nothing refers to this object by name; its existence is what makes Counter known to the
// registrar.
const ScriptClass<Counter> kCounterClass;

class Token final : public ScriptValue<Token> {
 public:
  static constexpr TypeTable kType{.name = {u"Token"}, .id = kTokenTypeId, .isMutable = false, .registersName = false};
};

// A type object of its own, handed to ScriptClass as the second argument, can offer interfaces
// that the table knows nothing of.
class TokenType final : public ScriptTypeWith<TokenType, IEmptyCheck> {
 public:
  using ScriptTypeWith::ScriptTypeWith;
  bool isDefaultValue() override { return true; }
};
const ScriptClass<Token, TokenType> kTokenClass;

class ScriptClassTest : public ProcessTest {
 protected:
  // Both helpers get the one type object of the process, so a change made through one call is seen
  // by the next.
  static InterfacePtr<IContextDef> definition() { return create_instance<IContextDef>(kCounterTypeId); }
  static InterfacePtr<IContextDefExt> extension() { return create_instance<IContextDefExt>(kCounterTypeId); }
};

TEST_F(ScriptClassTest, RegistersOneTypeObjectUnderItsIdAndNames) {
  const Type type(u"счетчик");
  EXPECT_EQ(type.getIType(), Type(kCounterTypeId).getIType());
  EXPECT_EQ(type.getTypeCode(), TypeCode::Object);
  EXPECT_EQ(WString(type.getTypeString(kEnglish)), u"Counter");
  EXPECT_EQ(type.getTypeString(2), nullptr);
  EXPECT_THAT(registrar().categoriesOfClass(kCounterTypeId), ElementsAre(IType::kIid));
  EXPECT_EQ(create_instance<IValue>(kCounterTypeId), nullptr);

  InterfacePtr<IUnknown> inner;
  // The type object refuses to become part of another object, while a counter agrees to it.
  EXPECT_FALSE(registrar().createAggregated(kCounterTypeId, &registrar(), inner.put()));
  EXPECT_TRUE(registrar().createAggregated(kCounterClsid, &registrar(), inner.put()));
}

TEST_F(ScriptClassTest, ValueMadeByItsOwnClassFindsItsTypeLater) {
  // Created by its own id, the counter has not passed through its type and must find it when
  // asked.
  const Value counter = create_value_object(kCounterClsid);
  EXPECT_EQ(counter.type().getCLSID(), kCounterTypeId);
  EXPECT_EQ(query_context(counter.getIValue())->getIContextDef(), definition().get());
  process().setScriptVariant(kRussian);
  // A counter's text is the name of its type in the current script language.
  EXPECT_EQ(to_string(counter), u"Счетчик");
  process().setScriptVariant(2);
  EXPECT_EQ(to_string(counter), u"");
}

TEST_F(ScriptClassTest, TypeWithoutMembersHasNoDefinitionAndMayAddInterfaces) {
  const Type type(kTokenTypeId);
  EXPECT_EQ(query<IContextDef>(type.getIType()), nullptr);
  EXPECT_NE(query<IEmptyCheck>(type.getIType()), nullptr);
  EXPECT_FALSE(type.isValueMutable());
  // Without constructor rows a script cannot construct a token, yet createIValue below still makes
  // one.
  EXPECT_FALSE(type.hasCtor(0));
  EXPECT_EQ(type.ctor(ArgumentList()), nullptr);
  EXPECT_EQ(type.createIValue()->getIType(), type.getIType());
  EXPECT_TRUE(registrar().namesOfClass(kTokenTypeId).empty());
}

TEST_F(ScriptClassTest, ConstructorIsChosenByCountAndCondition) {
  const Type type(kCounterTypeId);
  std::vector<uint32_t> counts;
  for (uint32_t count = 0; count < 7; ++count) {
    if (type.hasCtor(count)) counts.push_back(count);
  }
  // One argument fits two rows, the second is optional in the row for numbers, and 4 and 5 are
  // listed outright. No row takes 3 or 6.
  EXPECT_THAT(counts, ElementsAre(0, 1, 2, 4, 5));

  EXPECT_TRUE(get_property(construct(u"Counter"), u"Total").equals(0));
  EXPECT_TRUE(get_property(construct(u"Counter", {u"x"}), u"Label").equals(u"x"));
  EXPECT_TRUE(get_property(construct(u"Counter", {3}), u"Total").equals(3));
  EXPECT_TRUE(get_property(construct(u"Counter", {3, 5}), u"Total").equals(15));
  // Four zeros give 4 because this constructor stores the number of arguments, not their sum.
  EXPECT_TRUE(get_property(construct(u"Counter", {0, 0, 0, 0}), u"Total").equals(4));
  // hasCtor denies three arguments, but a direct call still reaches the row for numbers, which
  // multiplies 3 by 5 and leaves out the 7.
  EXPECT_TRUE(get_property(type.ctor(ArgumentList{3, 5, 7}), u"Total").equals(15));
}

TEST_F(ScriptClassTest, PropertiesAreReadAndWrittenThroughTheirRows) {
  const Value counter = construct(u"Counter", {4});
  // The setter turns the number into text, so it reads back as "12".
  set_property(counter, u"label", 12);
  EXPECT_TRUE(get_property(counter, u"LABEL").equals(u"12"));
  EXPECT_TRUE(get_property(counter, u"twice").equals(8));

  const auto context = query_context(counter.getIValue());
  // Refused calls must leave this value as it is, which is checked after the loop.
  Value untouched = true;
  EXPECT_FALSE(context->isPropWritable(0));
  EXPECT_FALSE(context->setPropVal(0, untouched));
  // The three rows have the numbers 0 to 2, so these are the nearest on either side.
  for (const int32_t outside : {-1, 3}) {
    EXPECT_FALSE(context->getPropVal(outside, untouched));
    EXPECT_FALSE(context->setPropVal(outside, untouched));
    EXPECT_EQ(context->getPropName(outside, 0), nullptr);
  }
  EXPECT_TRUE(untouched.equals(true));
  // A member with a single name answers with it in both languages.
  EXPECT_EQ(WString(context->getPropName(2, kRussian)), u"Double");
  EXPECT_EQ(context->getPropName(2, 3), nullptr);
}

TEST_F(ScriptClassTest, OmittedArgumentsTakeTheirDefaults) {
  const Value counter = construct(u"Counter");
  // The omitted step counts as 1, and the 5 of the next call makes 6.
  call_method(counter, u"добавить");
  call_method(counter, u"Add", {5});
  EXPECT_TRUE(get_property(counter, u"Total").equals(6));
  // Only the 0 is passed. The next three come from their defaults, the last of them from a
  // function, and the final parameter has none, so it adds a bare semicolon.
  EXPECT_EQ(to_string(call_method(counter, u"Join", {0})), u"0;a;" + to_string(Value(true)) + u";7;;");
  EXPECT_EQ(error_of<ContextException>([&] { call_method(counter, u"Join"); }), u"Parameter 1 has the wrong type");

  Value value;
  EXPECT_TRUE(definition()->getParamDefValue(1, 3, &value) && value.equals(7));
  // A null output only asks whether the parameter may be left out, and that holds even for one
  // without a default.
  EXPECT_TRUE(definition()->getParamDefValue(1, 4, nullptr));
  EXPECT_FALSE(definition()->getParamDefValue(1, 0, &value));
  EXPECT_FALSE(definition()->getParamDefValue(1, 5, &value));
}

TEST_F(ScriptClassTest, MethodMayWriteBackDropItsResultOrDecline) {
  const auto context = query_context(construct(u"Counter").getIValue());
  ArgumentList args{2};
  // The total is still 0, so Take declines.
  EXPECT_FALSE(context->call(2, nullptr, args));
  // Adding 2 twice makes the 4 that Take later writes over the argument.
  EXPECT_TRUE(context->call(0, nullptr, args) && context->call(0, nullptr, args));
  EXPECT_TRUE(context->call(1, nullptr, args));
  EXPECT_TRUE(context->call(2, nullptr, args));
  EXPECT_TRUE(args[0].equals(4));
  EXPECT_FALSE(context->call(-1, nullptr, args));
  EXPECT_FALSE(context->call(4, nullptr, args));
  EXPECT_FALSE(context->hasRetVal(0));
  EXPECT_TRUE(context->hasRetVal(1));
}

TEST_F(ScriptClassTest, CountFollowsTheVersionAndLookupFollowsARebuild) {
  set_compatibility_version(process(), kResetVersion - 1);
  EXPECT_EQ(definition()->getNMethods(), 3);
  set_compatibility_version(process(), kResetVersion);
  EXPECT_EQ(definition()->getNMethods(), 4);
  // The count follows the version at once, but the stored names do not, so Reset already has a
  // number and cannot yet be found by name.
  EXPECT_EQ(definition()->findMethod(u"Reset"), kNoMember);
  dynamic_cast<TableDefinition&>(*definition()).rebuildNameCaches();
  // Reset is the last row, so hiding it at a lower version moves no other number.
  EXPECT_EQ(definition()->findMethod(u"Reset"), 3);
}

TEST_F(ScriptClassTest, DescribesValues) {
  ContextValueInfo info;
  extension()->getPropInfo(1, info);
  EXPECT_EQ(info.types, (TypeDomainPattern{kStringTypeId, kNullTypeId}));
  EXPECT_FALSE(info.noType);
  // Add returns nothing, so its description has names but no type.
  extension()->getMethodReturnInfo(0, info);
  EXPECT_EQ(info.russianName, u"Добавить");
  EXPECT_TRUE(info.noType);
  extension()->getCollectionItemInfo(info);
  EXPECT_TRUE(info.types == kDateTypeId && !info.noType);
  // The same info is used throughout, so a number past the end must clear what the last call left
  // in it.
  extension()->getPropInfo(9, info);
  EXPECT_TRUE(info.englishName.empty() && info.noType);

  EXPECT_TRUE(extension()->getPropCatagory(2, Category::Deprecated));
  EXPECT_FALSE(extension()->getPropCatagory(2, Category::First));
  EXPECT_FALSE(extension()->getPropCatagory(0, Category::Deprecated));
}

TEST_F(ScriptClassTest, DescribesCallVariants) {
  // The value is asked here, not its type, and has to pass the questions on.
  const auto described = query<IContextDefExt>(construct(u"Counter").getIValue());
  // A null info asks for the number of variants. Of the four constructor rows, the one marked as
  // not described is left out, and the default constructor does not count either.
  EXPECT_EQ(described->getCtrParamInfos(0, nullptr), 2);
  EXPECT_EQ(described->getMethodParamInfos(1, 0, nullptr), kNoVariant);
  EXPECT_EQ(described->getMethodParamInfos(2, 0, nullptr), 2);
  EXPECT_EQ(described->getMethodParamInfos(3, 0, nullptr), kNoVariant);

  ContextVariantInfo info;
  EXPECT_EQ(described->getCtrParamInfos(2, &info), kNoVariant);
  EXPECT_EQ(described->getCtrParamInfos(1, &info), 1);
  EXPECT_EQ(described->getMethodParamInfos(2, 0, &info), 0);
  // Add lists no variants, so its plain parameters answer for number 5, and the call reports 0.
  EXPECT_EQ(described->getMethodParamInfos(0, 5, &info), 0);
  // Each call appends to the same list: two parameters from the constructor, one from Take and one
  // from Add.
  ASSERT_EQ(info.params.size(), 4U);
  EXPECT_EQ(info.params[0].russianName, u"Шаг");
  EXPECT_TRUE(info.params[0].required && info.params[0].types == kNumberTypeId);
  EXPECT_TRUE(!info.params[1].required && info.params[1].types == kNullTypeId);
  // Take requires this argument when called, but its variant shows it as optional.
  EXPECT_FALSE(info.params[2].required);
}

TEST(ScriptObjectTest, HasNoMembersWithoutAProcess) {
  // Made directly and with no process running, the counter has no type to ask, so each question
  // must get an empty answer instead of a crash.
  const auto counter = make<Counter>();
  EXPECT_EQ(counter->getIType(), nullptr);
  EXPECT_EQ(counter->getIContextDef(), nullptr);
  EXPECT_EQ(counter->findMethod(u"Add"), kNoMember);

  // The list starts with one entry, so that the check below can tell whether the call clears it.
  ContextVariantInfo info{.params = {{}}};
  EXPECT_EQ(counter->getCtrParamInfos(0, &info), kNoVariant);
  EXPECT_TRUE(info.params.empty());
}

TEST(ScriptObjectTest, MayBeReleasedAfterItsProcess) {
  // Declared outside the block, so that both values outlive the process.
  InterfacePtr<IValue> early;
  InterfacePtr<IValue> late;
  {
    const TestProcess process;
    early = Type(kCounterTypeId).createIValue();
    late = create_value_object(kCounterClsid);
    // Asking for the type makes the second counter look it up while the process is still there.
    ASSERT_EQ(late->getIType(), early->getIType());
  }
  // detach gives up the pointer without releasing it, so the returned count can be checked: 0
  // means that nothing else still held the value.
  EXPECT_EQ(early.detach()->Release(), 0U);
  EXPECT_EQ(late.detach()->Release(), 0U);
}

}  // namespace
}  // namespace vorn::test
