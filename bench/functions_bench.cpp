/*
 * Times splitting a long text at commas and joining the pieces with dashes, once through the
 * script functions of a global context and once with QString. Both bodies build their input with
 * fields() ahead of the timed loop, and a Comparison pairs them under one name.
 */
#include <QString>
#include <QStringList>

#include <vorn/functions/global_context.h>
#include <vorn/scom/instances.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

/// About a million units of short fields between commas.
constexpr int32_t kFieldCount = 125'000;

WString fields() {
  WString text;
  for (int32_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) text.push_back(u',');
    // Lengths cycle from five to eight units: index 0 gives "item0" and index 3 "item0123", so
    // with its comma a field averages 7.5 units.
    text.append(u"item").append(WString(std::u16string_view(u"0123456789").substr(0, i % 4 + 1)));
  }
  return text;
}

/// StrSplit at ',' and StrConcat of the Array with '-', as a script calls them.
void split_concat_ours(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the context and the values.
  const test::TestProcess process;
  const auto context = create_instance<IContext_>(kGlobalContextClsid);
  const int32_t split = context->findMethod(u"StrSplit");
  const int32_t concat = context->findMethod(u"StrConcat");
  Value text(fields());
  Value comma(u",");
  Value dash(u"-");
  for (auto _ : state) {
    Value pieces;
    Arguments splitArgs{&text, &comma};
    context->call(split, &pieces, splitArgs);
    Value joined;
    Arguments concatArgs{&pieces, &dash};
    context->call(concat, &joined, concatArgs);
    benchmark::DoNotOptimize(joined);
  }
}

void split_concat_qt(benchmark::State& state) {
  const WString source = fields();
  const QString text = QStringView(source.view()).toString();
  for (auto _ : state) {
    const QStringList pieces = text.split(u',');
    benchmark::DoNotOptimize(pieces.join(u'-'));
  }
}

const Comparison kSplitConcat{"global/split-concat", 1.5, split_concat_ours, split_concat_qt};

}  // namespace
}  // namespace vorn::bench
