#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tsu/utf8.h>
#include <vorn/threads/process.h>
#include <vorn/values/format.h>
#include <vorn/values/value.h>

int main(int argc, char** argv) {
  if (argc > 1) {
    // It takes no arguments: --help says how to run it, and any other is a misuse, which exits with 2.
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help) std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[1]);
    std::fprintf(help ? stdout : stderr, "usage: %s\nPrints 1999.99 times 3 in the German form.\n", argv[0]);
    return help ? EXIT_SUCCESS : 2;
  }
  vorn::Process process;
  process.init();

  const vorn::Value total = vorn::Numeric::parse("1999.99") * 3;
  const vorn::WString text = vorn::format(total, u"L=de_DE; NFD=2");
  std::puts(tsu::to_utf8(text).c_str());  // 5.999,97
}
