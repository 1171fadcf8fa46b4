// The pieces of docs/hosting.md, as one program.

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <tsu/utf8.h>
#include <vorn/errors/exception.h>
#include <vorn/locale/current_formats.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/create_thread.h>
#include <vorn/threads/process.h>
#include <vorn/values/format.h>
#include <vorn/values/value.h>

using namespace vorn;

namespace {

void print(std::u16string_view text) { std::printf("%s\n", tsu::to_utf8(text).c_str()); }

void print_unknown_locale() {
  try {
    Locale(u"Atlantis");
  } catch (const Exception& error) {
    print(error.descr());
  }
}

void show_locales() {
  SCOM_Process* process = current_process();
  process->setLocale(Locale(u"de_DE"));                        // comparing and sorting text
  process->setNumericFormat(NumericFormat(Locale(u"de_DE")));  // numbers as "1.234,5"
  process->setResourceLocale(Locale(u"ru"));                   // the language of messages

  const Value amount = Numeric::parse("1234.5");
  print(format(amount, u""));         // 1.234,5
  print(format(amount, u"L=en_US"));  // 1,234.5
  print_unknown_locale();             // in Russian
}

void show_threads(Process& host) {
  const SharedPtr<Thread> worker = create_thread([] {
    current_thread()->setResourceLocale(Locale(u"en"));  // for this thread only
    print_unknown_locale();                              // in English
    print(format(Value(Numeric::parse("0.5")), u""));    // in the process's format: 0,5
  });
  worker->start();
  worker->join();

  SCOM_Process* process = current_process();
  std::thread foreign([&] {
    // A system thread of its own has no process until it attaches to one.
    const SharedPtr<CallingThread> calling(new CallingThread(&host, process));
    calling->call([] { print(current_process() ? u"attached" : u"alone"); });
  });
  foreign.join();
}

void show_error(const Exception& error) {
  std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
  for (auto cause = error.inner(); cause; cause = cause->exception()->inner()) {
    std::fprintf(stderr, "  because: %s\n", tsu::to_utf8(cause->exception()->descr()).c_str());
  }
}

void load_ledger() {
  try {
    current_process()->loadComponentEx("ledger");
  } catch (const Exception& cause) {
    throw Exception(u"The ledger can't be opened", cause.object().get());
  }
}

}  // namespace

int main() {
  Process process;
  try {
    process.init();
    show_locales();
    show_threads(process);
    load_ledger();
  } catch (const Exception& error) {
    show_error(error);
  }
  return EXIT_SUCCESS;
}
