#include <cstdio>

#include <tsu/utf8.h>
#include <vorn/threads/process.h>
#include <vorn/values/format.h>
#include <vorn/values/value.h>

int main() {
  vorn::Process process;
  process.init();

  const vorn::Value total = vorn::Numeric::parse("1999.99") * 3;
  const vorn::WString text = vorn::format(total, u"L=de_DE; NFD=2");
  std::puts(tsu::to_utf8(text).c_str());  // 5.999,97
}
