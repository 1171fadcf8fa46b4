#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

#include <vorn/automation/value_conversions.h>
#include <vorn/ole/variant.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int32_t kValueCount = 1'000'000;
constexpr char16_t kText[] = u"twenty units of text";
static_assert(std::size(kText) - 1 == 20);

/// The i-th of the values both sides convert: an integer, a fraction, a string or a date, in turn.
struct Sample {
  int kind;
  int32_t integer;
  double fraction;
  int day;
};

Sample sample(int32_t i) { return {i % 4, i, i + 0.25, i % 28 + 1}; }

void round_trip_ours(benchmark::State& state) {
  const test::TestProcess process;
  std::vector<Value> values;
  values.reserve(kValueCount);
  for (int32_t i = 0; i < kValueCount; ++i) {
    const Sample s = sample(i);
    switch (s.kind) {
      case 0:
        values.emplace_back(Numeric(s.integer));
        break;
      case 1:
        values.emplace_back(Numeric(s.fraction));
        break;
      case 2:
        values.emplace_back(WString(kText));
        break;
      default:
        values.emplace_back(Date(2024, 5, s.day, 12, 30));
        break;
    }
  }
  for (auto _ : state) {
    for (const Value& value : values) {
      VARIANT v;
      VariantInit(&v);
      value_to_variant_val(value, v);
      Value back;
      variant_to_value(v, back);
      VariantClear(&v);
      benchmark::DoNotOptimize(back);
    }
  }
}

void round_trip_qt(benchmark::State& state) {
  const QString text = QString::fromUtf16(kText);
  for (auto _ : state) {
    for (int32_t i = 0; i < kValueCount; ++i) {
      const Sample s = sample(i);
      QVariant v;
      switch (s.kind) {
        case 0:
          v = QVariant(s.integer);
          benchmark::DoNotOptimize(v.toInt());
          break;
        case 1:
          v = QVariant(s.fraction);
          benchmark::DoNotOptimize(v.toDouble());
          break;
        case 2:
          v = QVariant(text);
          benchmark::DoNotOptimize(v.toString());
          break;
        default:
          v = QVariant(QDateTime(QDate(2024, 5, s.day), QTime(12, 30)));
          benchmark::DoNotOptimize(v.toDateTime());
          break;
      }
    }
  }
}

const Comparison kRoundTrip{"variant/round-trip", 1.5, round_trip_ours, round_trip_qt};

}  // namespace
}  // namespace vorn::bench
