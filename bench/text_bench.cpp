#include <QString>
#include <cstdio>
#include <random>
#include <string>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vorn/text/compare.h>
#include <vorn/text/printf.h>

#include "comparison.h"

namespace vorn::bench {
namespace {

using benchmark::DoNotOptimize;
using benchmark::State;

template <class String>
String make_string(std::u16string_view text) {
  if constexpr (std::is_same_v<String, QString>) {
    return QString(reinterpret_cast<const QChar*>(text.data()), std::ssize(text));
  } else {
    return String(text);
  }
}

template <class String>
void make_short(State& state) {
  std::u16string_view units = u"Quantity";
  for (auto _ : state) {
    DoNotOptimize(units);
    String text = make_string<String>(units);
    DoNotOptimize(text);
  }
}

template <class String>
void copy(State& state) {
  const String original(100, u'a');
  for (auto _ : state) {
    String text = original;
    DoNotOptimize(text);
  }
}

template <class String>
void append(State& state) {
  for (auto _ : state) {
    String text;
    for (char16_t unit = 1; unit <= 1000; ++unit) text.push_back(unit);
    DoNotOptimize(text);
  }
}

std::u16string million_letters() {
  std::mt19937 random;
  std::u16string letters(1'000'000, u'a');
  for (char16_t& letter : letters) letter += random() % 26;
  return letters;
}

constexpr std::u16string_view kAbsentWord = u"nonexistent";

void find_ours(State& state) {
  const WString text(million_letters());
  for (auto _ : state) DoNotOptimize(text.find(kAbsentWord));
}

void find_peer(State& state) {
  const auto text = make_string<QString>(million_letters());
  const auto word = make_string<QString>(kAbsentWord);
  for (auto _ : state) DoNotOptimize(text.indexOf(word));
}

constexpr std::u16string_view kLowerName = u"количествострок";
constexpr std::u16string_view kUpperName = u"КОЛИЧЕСТВОСТРОК";

void compare_nocase_ours(State& state) {
  for (auto _ : state) DoNotOptimize(compare_nocase(kLowerName, kUpperName));
}

void compare_nocase_peer(State& state) {
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    DoNotOptimize(u_strCaseCompare(kLowerName.data(), kLowerName.size(), kUpperName.data(), kUpperName.size(),
                                   U_FOLD_CASE_DEFAULT, &status));
  }
}

template <int (*print)(char*, size_t, const char*, ...)>
void print_line(State& state) {
  char line[64];
  for (auto _ : state) {
    print(line, sizeof line, "%s=%05d %e", "n", 42, 1500.0);
    DoNotOptimize(line);
  }
}

const Comparison kMakeShort{"string/make-short", 0.3, make_short<WString>, make_short<QString>};
const Comparison kCopy{"string/copy", 1.0, copy<WString>, copy<QString>};
const Comparison kAppend{"string/append", 0.5, append<WString>, append<QString>};
const Comparison kFind{"string/find", 0.5, find_ours, find_peer};
const Comparison kCompareNocase{"text/compare-nocase", 0.3, compare_nocase_ours, compare_nocase_peer};
const Comparison kPrintf{"text/printf", 0.8, print_line<string_nprintf>, print_line<std::snprintf>};

}  // namespace
}  // namespace vorn::bench
