// Loads the component library greeter, and greets in both languages as a script does and as an automation client does.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tsu/utf8.h>
#include <vorn/automation/com_exception.h>
#include <vorn/errors/exception.h>
#include <vorn/locale/locale.h>
#include <vorn/ole/dispatch.h>
#include <vorn/ole/objects.h>
#include <vorn/ole/owned.h>
#include <vorn/scom/scom_process.h>
#include <vorn/script/context.h>
#include <vorn/threads/process.h>
#include <vorn/values/type.h>
#include <vorn/values/value.h>

using namespace vorn;

/// Greets as an interpreter does: makes the type by one of its names, and calls its method by name.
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

/// Greets as an automation client does: makes the class that the ProgID names, and invokes its method by name.
WString greet_by_automation(const char16_t* name) {
  CLSID clsid{};
  check_hresult(CLSIDFromProgID(u"Greeter.Greeter", &clsid));
  InterfacePtr<IDispatch> greeter;
  check_hresult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispatch::kIid, greeter.putVoid()));
  OLECHAR method[] = u"Greet";
  LPOLESTR names[] = {method};
  DISPID greet = 0;
  check_hresult(greeter->GetIDsOfNames(kNullGuid, names, 1, 0, &greet));
  OwnedVariant argument;
  argument.get().vt = VT_BSTR;
  argument.get().bstrVal = SysAllocString(name);
  DISPPARAMS params{&argument.get(), nullptr, 1, 0};
  OwnedVariant result;
  check_hresult(greeter->Invoke(greet, kNullGuid, 0, DISPATCH_METHOD, &params, result.out(), nullptr, nullptr));
  return WString(result.get().bstrVal);
}

int main(int argc, char** argv) {
  if (argc > 1) {
    // It takes no arguments: --help says how to run it, and any other is a misuse, which exits with 2.
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help) std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[1]);
    std::fprintf(help ? stdout : stderr, "usage: %s\nGreets through the component library greeter.\n", argv[0]);
    return help ? EXIT_SUCCESS : 2;
  }
  Process process;
  try {
    process.init();
    current_process()->loadComponentEx("greeter");
    std::printf("%s\n", tsu::to_utf8(greet(u"en", u"Ada")).c_str());           // Hello, Ada!
    std::printf("%s\n", tsu::to_utf8(greet(u"ru", u"Анна")).c_str());          // Здравствуйте, Анна!
    std::printf("%s\n", tsu::to_utf8(greet_by_automation(u"Boris")).c_str());  // Здравствуйте, Boris!
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
    return EXIT_FAILURE;
  }
}
