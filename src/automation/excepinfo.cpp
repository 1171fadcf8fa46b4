/*
 * Flattens an exception and its chain of inner exceptions into one EXCEPINFO. The walk collects
 * the messages outermost first, joined by line breaks; the source string is a fixed prefix
 * followed by the module version.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <vorn/automation/excepinfo.h>
#include <vorn/host/programs/version.h>
#include <vorn/ole/bstr.h>
#include <vorn/text/split.h>

namespace vorn {
namespace {

constexpr std::u16string_view kSourcePrefix = u"Mirqon ";

BSTR make_bstr(std::u16string_view text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

}  // namespace

void fill_excepinfo(const Exception& e, EXCEPINFO* excepinfo) {
  if (!excepinfo) return;
  const WString version = get_module_version_string();
  std::u16string source(kSourcePrefix);
  source.append(version.data(), version.size());
  std::u16string description;
  std::vector<std::u16string_view> taken;
  std::vector<InterfacePtr<IExceptionObject>> causes;  // keep the texts in `taken` alive
  for (const Exception* at = &e; at;) {
    const std::u16string_view text(at->descr().data(), at->descr().size());
    // A text contained in one already taken is skipped: after "open failed: no disk", an inner "no
    // disk" adds nothing. The other way round both stay.
    const bool known = std::ranges::any_of(taken, [&](std::u16string_view t) { return t.find(text) != t.npos; });
    if (!is_blank_string(text) && !known) {
      if (!taken.empty()) description += u'\n';
      description += text;
      taken.push_back(text);
    }
    causes.push_back(at->inner());
    at = causes.back() ? causes.back()->exception() : nullptr;
  }
  *excepinfo = EXCEPINFO{};
  excepinfo->wCode = kPlatformExceptionCode;
  // Both strings pass to the caller, who frees them.
  excepinfo->bstrSource = make_bstr(source);
  excepinfo->bstrDescription = make_bstr(description);
}

}  // namespace vorn
