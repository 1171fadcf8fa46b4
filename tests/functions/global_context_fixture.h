#pragma once

#include <string_view>

#include <vorn/functions/global_context.h>
#include <vorn/scom/instances.h>

#include "support/process_test.h"
#include "support/script.h"

namespace vorn {

/// What the tests of this program compare results with.
inline bool operator==(const Value& a, const Value& b) { return a.equals(b); }

}  // namespace vorn

namespace vorn::test {

/// Calls the global functions by name, as a script does.
class GlobalContextTest : public ProcessTest {
 protected:
  Value call(std::u16string_view name, ArgumentList args = {}) {
    const int32_t method = context_->findMethod(name);
    EXPECT_NE(method, kNoMember) << testing::PrintToString(WString(name));
    Value result;
    EXPECT_TRUE(context_->call(method, context_->hasRetVal(method) ? &result : nullptr, args));
    return result;
  }

  IContext_& context() { return *context_; }

 private:
  InterfacePtr<IContext_> context_ = create_instance<IContext_>(kGlobalContextClsid);
};

}  // namespace vorn::test
