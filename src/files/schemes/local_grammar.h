#pragma once

#include <string_view>

#include <vorn/url/scheme_base.h>

namespace vorn {

/// The symbols that no file name may hold; the last, '#', only where a fragment may follow.
inline constexpr std::u16string_view kLocalReservedSymbols = u"\\/:*?\"<>|#";

/// What "file" and "sfile" share. Their URLs have no authority, reserve only the symbols that no file name may hold,
/// and are equal whatever the letter case.
class LocalGrammar : public SchemeImpl<ISchemeEx> {
 public:
  bool equal(const URL& a, const URL& b, bool base) final;

 protected:
  explicit LocalGrammar(std::u16string_view name) : SchemeImpl(name) {}

  using SchemeImpl::reservedSymbols;
  std::u16string_view reservedSymbols(bool possiblyFragment) const final;
  bool parseAuthority(URLScan& scan) const final;
  void parseVolume(URLScan& scan) const final;
};

}  // namespace vorn
