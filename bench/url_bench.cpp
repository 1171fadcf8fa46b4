#include <QUrl>

#include <vorn/base/io/url.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr char16_t kText[] = u"file:///home/accounting/reports/summary-2024.txt";

void parse_ours(benchmark::State& state) {
  const test::TestProcess process;
  const WString text = kText;
  for (auto _ : state) {
    URL url(text);
    benchmark::DoNotOptimize(url);
  }
}

void parse_qt(benchmark::State& state) {
  const QString text = QString::fromUtf16(kText);
  for (auto _ : state) {
    QUrl url(text);
    benchmark::DoNotOptimize(url);
  }
}

const Comparison kParse{"url/parse", 1.0, parse_ours, parse_qt};

}  // namespace
}  // namespace vorn::bench
