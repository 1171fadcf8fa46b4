// A platform process from its start to its end: threads, locales, components and errors.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <tsu/utf8.h>
#include <vorn/errors/exception.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/create_thread.h>
#include <vorn/threads/process.h>
#include <vorn/values/format.h>
#include <vorn/values/value.h>

using namespace vorn;

void print(std::u16string_view text) { std::printf("%s\n", tsu::to_utf8(text).c_str()); }

void print_unknown_locale() {
  try {
    Locale(u"Atlantis");
  } catch (const Exception& error) {
    print(error.descr());
  }
}

void show_threads(Process& process) {
  const SharedPtr<Thread> worker = create_thread([] {
    current_thread()->setResourceLocale(Locale(u"en"));  // for this thread only
    print_unknown_locale();                              // in English
    print(format(Value(Numeric::parse("0.5")), u""));    // in the process's format: 0.5 under LANG=C
  });
  worker->start();
  worker->join();

  SCOM_Process* joined = current_process();
  std::thread foreign([&] {
    // A system thread of its own has no process until it attaches to one.
    const SharedPtr<CallingThread> calling(new CallingThread(&process, joined));
    calling->call([] { print(current_process() ? u"attached" : u"alone"); });
  });
  foreign.join();
}

/// Runs `jobs` pieces of work on `workers` threads, however many pieces there are.
void run_bounded(int jobs, int workers) {
  std::atomic<int> next = 0;
  std::atomic<int> done = 0;
  std::vector<SharedPtr<Thread>> threads;
  for (int i = 0; i < workers; ++i) {
    threads.push_back(create_thread([&] {
      while (next.fetch_add(1) < jobs) done.fetch_add(1);  // one piece of work
    }));
    threads.back()->start();
  }
  for (const SharedPtr<Thread>& thread : threads) thread->join();
  std::printf("%d jobs on %d threads\n", done.load(), workers);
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

void load_ledger() {
  try {
    current_process()->loadComponentEx("ledger");
  } catch (const Exception& cause) {
    throw Exception(u"The ledger can't be opened", cause.object().get());
  }
}

void show_error(const Exception& error) {
  std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
  for (auto cause = error.inner(); cause; cause = cause->exception()->inner()) {
    std::fprintf(stderr, "  because: %s\n", tsu::to_utf8(cause->exception()->descr()).c_str());
  }
}

int main(int argc, char** argv) {
  if (argc > 1) {
    // It takes no arguments: --help says how to run it, and any other is a misuse, which exits with 2.
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help) std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[1]);
    std::fprintf(help ? stdout : stderr, "usage: %s\nShows a platform process from its start to its end.\n", argv[0]);
    return help ? EXIT_SUCCESS : 2;
  }
  Process process;
  try {
    process.init();
    show_threads(process);
    run_bounded(400, 2);
    show_locales();
    load_ledger();
  } catch (const Exception& error) {
    show_error(error);
    return EXIT_FAILURE;
  }
}
