#include <algorithm>
#include <filesystem>

#include <tsu/utf8.h>
#include <vorn/errors/file_exception.h>
#include <vorn/locale/converter.h>
#include <vorn/text/compare.h>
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
/// The folder of the alias /home, whose user name is the second line of the input.
constexpr char kHomes[] = "/real/home/";

struct RestrictedProcess : test::TestProcess {
  RestrictedProcess() { file_system().registerScheme(make<test::NetScheme>()); }

  const InterfacePtr<test::FakeProfile> profile = test::attach_profile({
      {u"/data", tsu::from_utf8(kRealFolder), true, true},
      {u"/home", tsu::from_utf8(kHomes) + u"%u", true, true},
  });
};

const RestrictedProcess& restricted_process() {
  static const RestrictedProcess process;
  return process;
}

void check_marks(const URL& url) {
  URL::Marks marks;
  url.marks(marks);
  require(std::ranges::is_sorted(marks) && marks.back() == url.content().size());
}

bool refused(auto action) {
  try {
    action();
    return false;
  } catch (const FileException&) {
    return true;
  }
}

/// The real folder that the alias of the record stands for, which only its user name can change.
std::string real_folder(const AliasRecord& record) {
  const std::u16string_view alias = strip_scheme_prefix(record.safeURL.content()).substr(0, record.aliasLength);
  if (equal_nocase(alias.substr(alias.size() - 4), u"data")) return kRealFolder;
  const WString& user = restricted_process().profile->user;
  // An empty name leaves the folder of all homes.
  return user.empty() ? std::string(kHomes, sizeof kHomes - 2) : kHomes + std::string(tsu::to_utf8(user).view());
}

/// The standard library says where the path leads.
bool leads_into(std::u16string_view path, const std::string& folder) {
  std::string native(tsu::to_utf8(path).view());
  std::ranges::replace(native, '\\', '/');
  return (std::filesystem::path(native).lexically_normal().native() + '/').starts_with(folder + '/');
}

void check_stays_in_alias(const URL& url) {
  AliasRecord record;
  if (!refused([&] { test::current_aliases()->resolve(url, record); })) {
    // A search in a broken URL uses more of the text than its path.
    for (const std::u16string_view path :
         {record.fileURL.span(URL::Volume, URL::Extension), strip_scheme_prefix(record.fileURL.content())}) {
      require(leads_into(path, real_folder(record)));
    }
  }
  URL file;
  if (equal_nocase(url.view(URL::Scheme), kSafeFileScheme) &&
      !refused([&] { file = url_from_alias(url, false, false); })) {
    test::current_aliases()->resolve(url, record);
    require(leads_into(strip_scheme_prefix(file.content()), real_folder(record)));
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

// The input is a URL and, after a line feed, another to combine it with, which is also the user name of an alias.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  const WString input(fuzz::as_text(data, size));
  const WString first = input.substr(0, input.find(u'\n'));
  const WString second = input.substr(std::min(first.size() + 1, input.size()));
  restricted_process().profile->user = second;
  for (const bool possiblyFragment : {false, true}) {
    const URL other(second, possiblyFragment);
    check_url(URL(first, possiblyFragment), other);
    check_url(URL(kSafeFileScheme, u"/data" + first, possiblyFragment), other);
  }
  check_encodings(input);
  return 0;
}
