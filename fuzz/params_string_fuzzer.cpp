#include <map>

#include <vorn/buffers/params_string.h>

#include "fuzzer.h"

namespace vorn {
namespace {

/// The iterator is the more lenient reader, so it finds every parameter that the parser does.
void check(const char16_t* text) {
  std::map<WString, WString, OrderNocase> iterated;
  for (ParamsIterator it(text); it.next();) iterated.try_emplace(it.name(), it.value());

  const ParamsWString params(text);
  halvo::Vector<WString> names;
  params.names(names);
  fuzz::require(params.paramsString() == text || names.empty());
  for (const WString& name : names) fuzz::require(iterated.contains(name) && iterated[name] == params.param(name));
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::check(vorn::fuzz::as_text(data, size).c_str());
  return 0;
}
