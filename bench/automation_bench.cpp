#include <QDateTime>
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/collections/array.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>

#include "comparison.h"
#include "support/script.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int32_t kValueCount = 1'000'000;
constexpr int32_t kSide = 1000;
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

void unload_ours(benchmark::State& state) {
  const test::TestProcess process;
  const SAFEARRAYBOUND bounds[] = {{kSide, 0}, {kSide, 0}};
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
  auto* data = static_cast<int32_t*>(psa->pvData);
  for (int32_t i = 0; i < kSide * kSide; ++i) data[i] = i;
  const Value array(make_com_safe_array(SharedPtr<SafeArrayHolder>::make(psa, VT_I4), true));
  for (auto _ : state) {
    const Value unloaded = test::call_method(array, u"Unload");
    benchmark::DoNotOptimize(test::construct(u"COMSafeArray", {unloaded, WString(u"VT_I4")}));
  }
}

void unload_qt(benchmark::State& state) {
  std::vector<int32_t> flat(static_cast<size_t>(kSide) * kSide);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<int32_t>(i);
  for (auto _ : state) {
    QVariantList rows;
    for (int32_t r = 0; r < kSide; ++r) {
      QVariantList row;
      for (int32_t c = 0; c < kSide; ++c) row.append(flat[static_cast<size_t>(r) * kSide + c]);
      rows.append(QVariant(row));
    }
    std::vector<int32_t> back;
    back.reserve(flat.size());
    for (const QVariant& row : rows) {
      for (const QVariant& cell : row.toList()) back.push_back(cell.toInt());
    }
    benchmark::DoNotOptimize(back);
  }
}

constexpr int32_t kInvokeCount = 1'000'000;

void invoke_ours(benchmark::State& state) {
  const test::TestProcess process;
  const auto array = create_value_array();
  array->insert(0, Value(7));
  const auto served = value_to_dispatch(query<IValue>(array).get());
  auto* name = const_cast<char16_t*>(u"Get");
  DISPID get = DISPID_UNKNOWN;
  served->GetIDsOfNames(kNullGuid, &name, 1, 0, &get);
  for (auto _ : state) {
    for (int32_t i = 0; i < kInvokeCount; ++i) {
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_I4;
      index.lVal = 0;
      DISPPARAMS params{&index, nullptr, 1, 0};
      VARIANT result;
      VariantInit(&result);
      served->Invoke(get, kNullGuid, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr);
      benchmark::DoNotOptimize(result.lVal);
      VariantClear(&result);
    }
  }
}

}  // namespace

/// The peer's list, whose element is read through a slot found by its index.
class PeerList : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE QVariant get(const QVariant& index) const { return items.at(index.toInt()); }

  QVariantList items{QVariant(7)};
};

namespace {

void invoke_peer(benchmark::State& state) {
  PeerList list;
  const QMetaObject& type = *list.metaObject();
  const QMetaMethod get = type.method(type.indexOfMethod("get(QVariant)"));
  for (auto _ : state) {
    for (int32_t i = 0; i < kInvokeCount; ++i) {
      QVariant result;
      get.invoke(&list, Qt::DirectConnection, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant(0)));
      benchmark::DoNotOptimize(result);
    }
  }
}

const Comparison kRoundTrip{"variant/round-trip", 1.5, round_trip_ours, round_trip_qt};
const Comparison kUnload{"safearray/unload", 1.5, unload_ours, unload_qt};
const Comparison kInvoke{"dispatch/invoke", 1.0, invoke_ours, invoke_peer};

}  // namespace
}  // namespace vorn::bench

#include "automation_bench.moc"
