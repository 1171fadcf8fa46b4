#include <algorithm>
#include <filesystem>

#include <tsu/utf8.h>
#include <vorn/errors/file_exception.h>
#include <vorn/locale/converter.h>
#include <vorn/url/safe_mode.h>
#include <vorn/url/url_encoder.h>

#include "fuzzer.h"
#include "support/net_scheme.h"
#include "support/security_profile.h"
#include "support/test_process.h"

namespace vorn {
namespace {

using fuzz::require;

constexpr char kRealFolder[] = "/real/data";

struct RestrictedProcess : test::TestProcess {
  RestrictedProcess() {
    file_system().registerScheme(make<test::NetScheme>());
    test::attach_profile({{u"/data", tsu::from_utf8(kRealFolder), true, true}});
  }
};

void check_marks(const URL& url) {
  URL::Marks marks;
  url.marks(marks);
  require(std::ranges::is_sorted(marks) && marks.back() == url.content().size());
}

/// The standard library says where the path leads.
void check_stays_in_alias(const URL& url) {
  AliasRecord record;
  try {
    test::current_aliases()->resolve(url, record);
  } catch (const FileException&) {
    return;
  }
  // A search in a broken URL uses more of the text than its path.
  for (const std::u16string_view path :
       {record.fileURL.span(URL::Volume, URL::Extension), strip_scheme_prefix(record.fileURL.content())}) {
    std::string native(tsu::to_utf8(path).view());
    std::ranges::replace(native, '\\', '/');
    const std::string reached = std::filesystem::path(native).lexically_normal().native() + '/';
    require(reached.starts_with(std::string(kRealFolder) + '/'));
  }
}

void check_url(const URL& url, const URL& other) {
  const URL normal = url.normalize();
  for (const URL& derived : {url, normal, url.baseURL(), url.combine(other), url.combinePath(other),
                             url.getRelativeURL(other), url.toIDNA(), url.fromIDNA()}) {
    check_marks(derived);
    check_stays_in_alias(derived);
  }
  require(url.equal(url) && url.equal(other) == other.equal(url));
  require(!normal.broken() || url.broken());
  require(url.securePresentation().empty() == url.presentation().empty());
}

void check_encodings(const WString& text) {
  const Converter& utf8 = Converter::utf8();
  const WString encoded = URLEncoder::encode(text, utf8);
  require(std::ranges::all_of(encoded, [](char16_t unit) { return unit > u' ' && unit <= u'~'; }));
  if (tsu::from_utf8(tsu::to_utf8(text)) == text) require(URLEncoder::decode(encoded, utf8) == text);
  require(URL::unescape(URL::escape(text, u"net", true)) == text);
  require(URLEncoder::decodeURLExcrptDZParam(text, utf8).size() <= text.size());
}

}  // namespace
}  // namespace vorn

// The input is a URL and, after a line feed, another to combine it with.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const RestrictedProcess process;

  const WString input(fuzz::as_text(data, size));
  const WString first = input.substr(0, input.find(u'\n'));
  const WString second = input.substr(std::min(first.size() + 1, input.size()));
  for (const bool possiblyFragment : {false, true}) {
    const URL other(second, possiblyFragment);
    check_url(URL(first, possiblyFragment), other);
    check_url(URL(kSafeFileScheme, u"/data" + first, possiblyFragment), other);
  }
  check_encodings(input);
  return 0;
}
