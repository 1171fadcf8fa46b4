#include <vorn/values/format.h>
#include <vorn/values/typed_value.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/test_process.h"

// The input is a stored type description. It must survive both encodings, and a slot of it must hold only what fits.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  TypeDomainPattern pattern;
  fuzz::read_stored_form(data, size, [&](ListInStream& in) { pattern.deserialize(in); });

  TypeDomainPattern copy;
  const auto write = [&](ListOutStream& out) { pattern.serialize(out); };
  const auto read = [&](ListInStream& in) { copy.deserialize(in); };
  test::read_text(test::write_text(write), read);
  fuzz::require(copy == pattern);
  test::read_binary(test::write_binary(write), read);
  copy.merge(pattern);
  fuzz::require(copy == pattern && copy.isSubset(pattern));

  // Padding to a fixed length is what the description asks for, however much that is.
  constexpr uint64_t kMaxPadding = 1 << 16;
  if (pattern.getStringQualifiers().fit(0) > kMaxPadding || pattern.getBinaryQualifiers().fit(0) > kMaxPadding) {
    return 0;
  }

  const Value samples[] = {Value(), true, u"-12.345", Numeric::parse("99999.9995"), Date(2024, 2, 29, 23, 59, 59)};
  for (const Value& sample : samples) {
    TypedValue slot(pattern);
    slot.assign(sample);
    format(slot);
    if (slot.type().getTypeCode() == TypeCode::Object) continue;
    TypedValue second(pattern);
    second.assign(slot);
    fuzz::require(second.equals(slot));
  }
  return 0;
}
