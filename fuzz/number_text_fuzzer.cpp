// Reads any text as a number, and holds the results against the C library and against the other width.

#include <cstdlib>

#include <vorn/text/characters.h>
#include <vorn/text/number_text.h>
#include <vorn/text/widen.h>

#include "fuzzer.h"

namespace vorn::fuzz {
namespace {

void check_double(const std::string& text) {
  const char* end = nullptr;
  const double value = string_tod(text.c_str(), &end);
  require(end >= text.c_str() && end <= text.c_str() + text.size());

  // The C library knows less white space and more kinds of number, so it gets only the number that was read.
  const char* first = text.c_str();
  while (is_space(*first)) ++first;
  require(value == std::strtod(std::string(first, end).c_str(), nullptr));
  require(value == string_tod(widen(text).c_str()));

  char rounded[32];
  std::snprintf(rounded, sizeof rounded, "%.15e", value);
  require(string_tod(string_dto(value).c_str()) == std::strtod(rounded, nullptr));
}

void check_integers(const std::u16string& text) {
  const int64_t value = string_toi64(text.c_str());
  require(string_tol(text.c_str()) == static_cast<int32_t>(value));
  require(string_toi64(string_i64to(value).c_str()) == value);

  const uint64_t magnitude = string_toui64(text.c_str());
  const int radix = static_cast<int>(text.size() % 35) + 2;
  char digits[string_ui64to.kMaxLength + 1];
  require(std::strtoull(string_ui64to(magnitude, digits, radix), nullptr, radix) == magnitude);
}

}  // namespace
}  // namespace vorn::fuzz

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn::fuzz;
  check_double(std::string(as_bytes(data, size)));
  check_integers(as_text(data, size));
  return 0;
}
