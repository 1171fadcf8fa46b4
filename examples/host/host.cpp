// A host program: it starts a process, loads a component and uses one of its classes.

#include <cstdio>
#include <cstdlib>

#include <tsu/utf8.h>
#include <vorn/errors/exceptions.h>
#include <vorn/locale/locale.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/process.h>

#include "greeter.h"

using namespace vorn;

namespace {

void print(std::u16string_view label, std::u16string_view text) {
  std::printf("  %s: %s\n", tsu::to_utf8(label).c_str(), tsu::to_utf8(text).c_str());
}

InterfacePtr<IGreeter> create_greeter(std::u16string_view className) {
  auto greeter = create_instance_by_name<IGreeter>(className);
  if (!greeter) throw Exception(u"No class is called " + WString(className));
  return greeter;
}

void create_by_both_names() {
  std::puts("One class of the component, by its English and its Russian name");
  for (const char16_t* className : {u"Greeter", u"Приветствие"})
    print(className, create_greeter(className)->greet(u"world"));
}

void fail_in_both_languages() {
  std::puts("One error, in both languages");
  for (const char16_t* language : {u"en", u"ru"}) {
    current_process()->setResourceLocale(Locale(language));
    try {
      create_greeter(u"Greeter")->greet(u"");
    } catch (const IllegalArgumentException& error) {
      print(language, error.descr());
    }
  }
}

}  // namespace

int main() {
  Process process;
  try {
    process.init();
    current_process()->loadComponentEx("greeter");
    create_by_both_names();
    fail_in_both_languages();
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
    return EXIT_FAILURE;
  }
}
