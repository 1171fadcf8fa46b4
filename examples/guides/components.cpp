// Loads the component library greeter and greets in both languages, as docs/components.md tells.

#include <cstdio>
#include <cstdlib>

#include <tsu/utf8.h>
#include <vorn/errors/exception.h>
#include <vorn/locale/locale.h>
#include <vorn/scom/scom_process.h>
#include <vorn/script/context.h>
#include <vorn/threads/process.h>
#include <vorn/values/type.h>
#include <vorn/values/value.h>

using namespace vorn;

namespace {

WString greet(std::u16string_view language, Value name) {
  current_process()->setResourceLocale(Locale(language));
  Arguments none;
  const Value greeter = Type(u"Приветствие").ctor(none);
  const auto context = query_context(greeter.getIValue());
  Arguments arguments{&name};
  Value greeting;
  context->call(context->findMethod(u"Greet"), &greeting, arguments);
  return to_string(greeting);
}

}  // namespace

int main() {
  Process process;
  try {
    process.init();
    current_process()->loadComponentEx("greeter");
    std::printf("%s\n", tsu::to_utf8(greet(u"en", u"Ada")).c_str());   // Hello, Ada!
    std::printf("%s\n", tsu::to_utf8(greet(u"ru", u"Анна")).c_str());  // Здравствуйте, Анна!
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
    return EXIT_FAILURE;
  }
}
