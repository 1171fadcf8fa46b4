#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/errors/destructor_exception.h>
#include <vorn/errors/exceptions.h>

#include "support/printers.h"

namespace vorn {
namespace {

TEST(DestructorExceptionTest, IsThrownAsARootExceptionWithoutAHandler) {
  try {
    destructor_exception(ContextException(u"lost"));
    FAIL();
  } catch (const Exception& exception) {
    EXPECT_EQ(exception.clsid(), ContextException::kClsid);
    EXPECT_EQ(exception.descr(), u"lost");
    EXPECT_EQ(exception.as<ContextException>(), nullptr);
  }
}

TEST(DestructorExceptionTest, GoesToTheHandlerWhichMayRemoveItself) {
  static WString handled;
  struct Handler final : Implements<Handler, IExceptionHandler> {
    void handle(const Exception& exception) override {
      set_destructor_exception_handler(nullptr);
      handled = prefix + exception.descr();
    }
    WString prefix = u"handled: ";
  };

  set_destructor_exception_handler(make<Handler>().get());
  EXPECT_TRUE(get_destructor_exception_handler());
  destructor_exception(Exception(u"lost"));
  EXPECT_EQ(handled, u"handled: lost");
  EXPECT_FALSE(get_destructor_exception_handler());
}

}  // namespace
}  // namespace vorn
