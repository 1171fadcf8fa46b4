/*
 * Times Numeric against decNumber for sums of products, division and text conversion, and against
 * GMP for a multiplication of 20,000-digit numbers. The two sides of a pair draw their operands
 * from a generator with the same fixed seed, so they work on the same digits. The random texts are
 * made outside the timed loops, and results go to DoNotOptimize so that the compiler cannot drop
 * the work.
 */
#include <array>
#include <random>
#include <string>
#include <vector>

#include <vorn/numeric/numeric.h>

#include "comparison.h"

// The peer's header sizes its number type by this macro.
#define DECNUMDIGITS 36
extern "C" {
#include <decNumber.h>
}
#include <gmp.h>

namespace vorn::bench {
namespace {

/// Random digits, neither the first nor the last of them a zero.
std::string random_number(std::mt19937& random, size_t integerDigits, size_t fractionDigits) {
  // The digits are drawn first and the point is put in last: 2 and 3 digits may draw 47305 and
  // return 47.305. At least one digit must be asked for, since front() and back() need a non-empty
  // string.
  std::string text(integerDigits + fractionDigits, '0');
  for (char& digit : text) digit = static_cast<char>('0' + random() % 10);
  // Drawing both ends again from 1 to 9 keeps the number at its full count of digits, with no
  // leading zero and no trailing zero to strip. A one-digit text has the same character at both
  // ends, and the second draw stands.
  for (char* digit : {&text.front(), &text.back()}) *digit = static_cast<char>('1' + random() % 9);
  return fractionDigits > 0 ? text.insert(integerDigits, ".") : text;
}

decContext peer_context(int digits) {
  decContext context;
  decContextDefault(&context, DEC_INIT_BASE);
  // DEC_INIT_BASE switches on traps that raise a signal on errors. With none set, a condition is
  // only recorded in the context's status.
  context.traps = 0;
  context.digits = digits;
  return context;
}

constexpr size_t kOrderLines = 1'000'000;

/// Pairs of a price and a quantity, a quarter of the quantities being weights.
template <class Parser>
auto order_lines(Parser parse) {
  std::mt19937 random(1);
  // decltype does not run the call, so this only takes the parser's result type: Numeric on one
  // side, decNumber on the other.
  std::vector<std::array<decltype(parse("")), 2>> lines;
  for (size_t i = 0; i < kOrderLines; ++i) {
    const std::string price = random_number(random, 1 + random() % 5, 2);
    // One quantity in four, on average, gets three decimals, such as 12.345; the others are
    // two-digit whole numbers.
    const std::string quantity = random_number(random, 2, random() % 4 == 0 ? 3 : 0);
    lines.push_back({parse(price.c_str()), parse(quantity.c_str())});
  }
  return lines;
}

void money_ours(benchmark::State& state) {
  // The benchmark library may call this function several times to settle on an iteration count. A
  // static list is parsed once, on the first call.
  static const auto lines = order_lines([](const char* text) { return Numeric::parse(text); });
  for (auto _ : state) {
    Numeric total;
    for (const auto& [price, quantity] : lines) total += price * quantity;
    benchmark::DoNotOptimize(total);
  }
}

void money_peer(benchmark::State& state) {
  // 36 digits hold the total exactly. A product is below 10^7 with at most five decimals, so a
  // million of them stay below 10^13, which is 18 digits in all.
  decContext context = peer_context(DECNUMDIGITS);
  // The parser refers to the context of the first call, which is enough: it runs only while the
  // static list is being filled.
  static const auto lines = order_lines([&](const char* text) {
    decNumber number;
    // The result points to the local number, so it is copied out before that goes away.
    return *decNumberFromString(&number, text, &context);
  });
  for (auto _ : state) {
    decNumber total;
    decNumber amount;
    decNumberZero(&total);
    for (const auto& [price, quantity] : lines) {
      // decNumberMultiply returns its result argument, which lets it feed the addition directly.
      // The library allows the total to be operand and result at once.
      decNumberAdd(&total, &total, decNumberMultiply(&amount, &price, &quantity, &context), &context);
    }
    benchmark::DoNotOptimize(total);
  }
}

std::array<std::string, 2> division_operands() {
  std::mt19937 random(2);
  // Braced initialisers are evaluated from left to right, so the dividend takes the first draws
  // and both benchmarks get the same pair.
  return {random_number(random, 100, 0), random_number(random, 100, 0)};
}

void divide_ours(benchmark::State& state) {
  const auto texts = division_operands();
  const Numeric dividend = Numeric::parse(texts[0]);
  const Numeric divisor = Numeric::parse(texts[1]);
  for (auto _ : state) benchmark::DoNotOptimize(dividend / divisor);
}

void divide_peer(benchmark::State& state) {
  const auto texts = division_operands();
  unsigned length = 0;
  unsigned precision = 0;
  (Numeric::parse(texts[0]) / Numeric::parse(texts[1])).lengthAndPrecision(length, precision);
  // The peer divides to as many digits as lengthAndPrecision reports for Numeric's own quotient,
  // which is worked out once before timing.
  decContext context = peer_context(static_cast<int>(length));

  // The peer lets a number's digits run on past the end of its structure.
  using LongNumber = std::array<decNumber, 8>;
  // Each element has room for 36 digits, so eight in a row hold at least 288. The operands take
  // 100 each and the quotient up to context.digits, which must stay within that room.
  LongNumber dividend;
  LongNumber divisor;
  LongNumber quotient;
  decNumberFromString(dividend.data(), texts[0].c_str(), &context);
  decNumberFromString(divisor.data(), texts[1].c_str(), &context);
  for (auto _ : state) {
    benchmark::DoNotOptimize(decNumberDivide(quotient.data(), dividend.data(), divisor.data(), &context));
  }
}

std::vector<std::string> amount_texts() {
  std::mt19937 random(3);
  std::vector<std::string> texts(1000);
  // 18 digits in all, well inside the 36 that the peer's number can hold.
  for (std::string& text : texts) text = random_number(random, 14, 4);
  return texts;
}

void text_ours(benchmark::State& state) {
  const auto texts = amount_texts();
  Numeric number;
  CString printed;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      number.fromString(text.c_str()).toString(printed);
      benchmark::DoNotOptimize(printed);
    }
  }
}

void text_peer(benchmark::State& state) {
  const auto texts = amount_texts();
  decContext context = peer_context(DECNUMDIGITS);
  decNumber number;
  // decNumberToString may write up to the number's digits plus 14 characters, here 32.
  std::array<char, 64> printed{};
  for (auto _ : state) {
    for (const std::string& text : texts) {
      decNumberToString(decNumberFromString(&number, text.c_str(), &context), printed.data());
      benchmark::DoNotOptimize(printed);
    }
  }
}

constexpr size_t kLargeDigits = 20'000;

std::array<std::string, 2> large_factors() {
  std::mt19937 random(4);
  return {random_number(random, kLargeDigits, 0), random_number(random, kLargeDigits, 0)};
}

void multiply_large_ours(benchmark::State& state) {
  const auto texts = large_factors();
  const Numeric a = Numeric::parse(texts[0]);
  const Numeric b = Numeric::parse(texts[1]);
  for (auto _ : state) benchmark::DoNotOptimize(a * b);
}

void multiply_large_peer(benchmark::State& state) {
  const auto texts = large_factors();
  mpz_t a;
  mpz_t b;
  mpz_t product;
  mpz_init_set_str(a, texts[0].c_str(), 10);
  mpz_init_set_str(b, texts[1].c_str(), 10);
  // The product is kept across iterations, so GMP can reuse the storage it grew in the first
  // multiplication.
  mpz_init(product);
  for (auto _ : state) {
    mpz_mul(product, a, b);
    benchmark::DoNotOptimize(product);
  }
  // mpz_clears reads its arguments up to a null pointer, so the last one has to stay.
  mpz_clears(a, b, product, nullptr);
}

const Comparison kMoney{"numeric/money", 0.5, money_ours, money_peer};
const Comparison kDivide{"numeric/divide", 0.25, divide_ours, divide_peer};
const Comparison kText{"numeric/text", 0.7, text_ours, text_peer};
const Comparison kMultiplyLarge{"numeric/multiply-large", 8.0, multiply_large_ours, multiply_large_peer};

}  // namespace
}  // namespace vorn::bench
