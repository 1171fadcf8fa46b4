#include <QString>
#include <QVariant>
#include <string_view>
#include <vector>

#include <unicode/unum.h>

#include <vorn/values/format.h>
#include <vorn/values/value.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr const char16_t* kNames[] = {u"Поступление товаров", u"Purchase order 0042", u"Склад", u"Main warehouse"};

void assign_compare_ours(benchmark::State& state) {
  const std::vector<Value> sources(std::begin(kNames), std::end(kNames));
  const Value wanted = kNames[0];
  Value target;
  for (auto _ : state) {
    for (const Value& source : sources) {
      target = source;
      benchmark::DoNotOptimize(target.equals(wanted));
      benchmark::DoNotOptimize(target.hashCode());
    }
  }
}

void assign_compare_qt(benchmark::State& state) {
  std::vector<QVariant> sources;
  for (const char16_t* name : kNames) sources.emplace_back(QString::fromUtf16(name));
  const QVariant wanted = QString::fromUtf16(kNames[0]);
  QVariant target;
  for (auto _ : state) {
    for (const QVariant& source : sources) {
      target = source;
      benchmark::DoNotOptimize(target == wanted);
      benchmark::DoNotOptimize(qHash(*static_cast<const QString*>(target.constData())));
    }
  }
}

constexpr std::string_view kAmounts[] = {"1234567.891", "19.99", "-250", "0.125", "98765432101.5", "4200.004"};

void format_ours(benchmark::State& state) {
  const test::TestProcess process;
  const WString formatString = u"NFD=2";
  std::vector<Value> amounts;
  for (const std::string_view text : kAmounts) amounts.emplace_back(Numeric::parse(text));

  for (auto _ : state) {
    for (const Value& amount : amounts) benchmark::DoNotOptimize(format(amount, formatString));
  }
}

void format_icu(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::LocalUNumberFormatPointer format(unum_open(UNUM_DECIMAL, nullptr, 0, "en_US", nullptr, &status));
  unum_setAttribute(format.getAlias(), UNUM_FRACTION_DIGITS, 2);

  for (auto _ : state) {
    for (const std::string_view amount : kAmounts) {
      char16_t text[64];
      unum_formatDecimal(format.getAlias(), amount.data(), static_cast<int32_t>(amount.size()), text, std::size(text),
                         nullptr, &status);
      benchmark::DoNotOptimize(text);
    }
  }
}

const Comparison kAssignCompare{"value/assign-compare", 1.0, assign_compare_ours, assign_compare_qt};
const Comparison kFormat{"value/format", 2.0, format_ours, format_icu};

}  // namespace
}  // namespace vorn::bench
