#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/scom/class_map.h>
#include <vorn/script/async_result.h>
#include <vorn/script/method_function.h>
#include <vorn/script/value_bases.h>

#include "fake_context.h"
#include "support/process_test.h"
#include "support/script.h"

namespace vorn::test {
namespace {

class Promise final : public Implements<Promise, IAsyncResult, ValueImplBase> {
 public:
  Value callback(bool flag) override { return flag ? u"flagged" : u"plain"; }
  const GUID& getTypeCLSID() override { return kAsyncResultTypeId; }
};
const ClassEntry<Promise> kPromiseClass{kAsyncResultClsid};

class CallAdaptersTest : public ProcessTest {
 protected:
  const InterfacePtr<FakeContext> context = fake_context({}, {{u"Open"}, {u"Close", u"Закрыть"}});
};

TEST_F(CallAdaptersTest, FunctionCallsOneMethodAndDescribesItsParameters) {
  const auto function = context_method_to_function(context.get(), u"закрыть", false);
  Value result;
  EXPECT_TRUE(function->call(&result, ArgumentList{1}) && result.equals(u"Close"));
  EXPECT_EQ(function->getParam(0), function->getParam(0));
  EXPECT_FALSE(function->getParam(0)->isOut());
  EXPECT_TRUE(function->getParam(1)->isOut());
  EXPECT_EQ(function->getParam(-1), nullptr);
  EXPECT_EQ(function->getParam(2), nullptr);

  context->paramCount = 3;
  EXPECT_EQ(function->getParam(2), nullptr);
}

TEST_F(CallAdaptersTest, OnlyAStrongFunctionHoldsItsContext) {
  const auto weak = context_method_to_function(context.get(), 0, true);
  weak->getParam(0);
  EXPECT_EQ(context->refcount(), 1);
  auto strong = context_method_to_function(context.get(), 0, false);
  EXPECT_EQ(context->refcount(), 2);
  strong->getParam(0);
  strong.reset();
  EXPECT_EQ(context->refcount(), 1);
}

TEST_F(CallAdaptersTest, FunctionNeedsADefinitionAndAMethod) {
  EXPECT_THROW(context_method_to_function(context.get(), -1, false), IllegalArgumentException);
  EXPECT_THROW(context_method_to_function(context.get(), 2, false), IllegalArgumentException);
  EXPECT_THROW(context_method_to_function(context.get(), u"Other", false), IllegalArgumentException);
  context->hasDefinition = false;
  EXPECT_THROW(context_method_to_function(context.get(), 0, false), IllegalArgumentException);
  EXPECT_THROW(context_method_to_function(context.get(), u"Open", false), IllegalArgumentException);
}

TEST_F(CallAdaptersTest, AsynchronousCallPutsTheCallbackFirst) {
  Value result;
  EXPECT_TRUE(call_old_async_as_new(context.get(), 0, &result, ArgumentList{1, 2}, true));
  EXPECT_NE(query<IAsyncResult>(result.getIValue()), nullptr);
  ASSERT_EQ(context->received.size(), 3U);
  EXPECT_TRUE(context->received[0].equals(u"flagged") && context->received[2].equals(2));
  EXPECT_TRUE(call_old_async_as_new(context.get(), 0, nullptr, ArgumentList(), false));
}

TEST_F(CallAdaptersTest, AsynchronousCallFailsWithoutTheMethodOrTheResultClass) {
  Value result = 7;
  EXPECT_FALSE(call_old_async_as_new(context.get(), 2, &result, ArgumentList(), true));
  registrar().revokeClass(kAsyncResultClsid);
  EXPECT_FALSE(call_old_async_as_new(context.get(), 0, &result, ArgumentList(), true));
  EXPECT_TRUE(result.equals(7));
}

}  // namespace
}  // namespace vorn::test
