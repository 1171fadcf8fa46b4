#include <vorn/functions/regexp_search_result.h>
#include <vorn/values/value.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/stored_values.h"
#include "support/test_process.h"

namespace vorn {
namespace {

bool same_finding(auto& a, auto& b) {
  return a.startIndex() == b.startIndex() && a.length() == b.length() && a.value() == b.value();
}

/// A result stores and reads again with the same numbers, text and groups.
void check_result(IRegExpSearchResult& read, IRegExpSearchResult& again) {
  fuzz::require(same_finding(read, again));
  const IRegExpSearchResult::Groups groups = read.groups();
  const IRegExpSearchResult::Groups copies = again.groups();
  fuzz::require(groups.size() == copies.size());
  for (size_t i = 0; i < groups.size(); ++i) fuzz::require(same_finding(*groups[i], *copies[i]));
}

}  // namespace
}  // namespace vorn

// The input is the record of a value, usually a search result or one of its groups.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  const std::optional<Value> read = fuzz::read_stored_value(data, size);
  if (!read) return 0;
  const Value again = test::stored_and_read(*read);
  fuzz::require(again.type() == read->type());
  if (const auto result = query<IRegExpSearchResult>(read->getIValue())) {
    check_result(*result, *query<IRegExpSearchResult>(again.getIValue()));
  } else if (const auto group = query<IRegExpSearchResultGroup>(read->getIValue())) {
    fuzz::require(same_finding(*group, *query<IRegExpSearchResultGroup>(again.getIValue())));
  }
  return 0;
}
