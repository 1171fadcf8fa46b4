/*
 * Compares URLs and parses the parts that the local schemes have in common; a volume is looked for
 * where other schemes have an authority.
 */
#include "files/schemes/local_grammar.h"

#include <vorn/text/compare.h>

namespace vorn {

bool LocalGrammar::equal(const URL& a, const URL& b, bool base) {
  // Broken URLs must match exactly, letter case included, and `base` plays no part.
  if (a.broken() || b.broken()) return a.content() == b.content();
  const bool bothAbsolute = a.absolute() && b.absolute();
  const auto comparable = [bothAbsolute](const URL& url) {
    return bothAbsolute ? url.baseURL().normalize() : url.baseURL();
  };
  return equal_nocase(comparable(a).content(), comparable(b).content()) &&
         (base || a.view(URL::Fragment) == b.view(URL::Fragment));
}

std::u16string_view LocalGrammar::reservedSymbols(bool possiblyFragment) const {
  const std::u16string_view symbols = kLocalReservedSymbols;
  // Dropping the last of the ten symbols leaves '#' usable in a file name.
  return takesFragment(possiblyFragment) ? symbols : symbols.substr(0, symbols.size() - 1);
}

bool LocalGrammar::parseAuthority(URLScan& scan) const {
  toVolumePosition(scan, pathSeparator());
  scan.markThrough(URL::Port);
  return true;
}

void LocalGrammar::parseVolume(URLScan& scan) const { skipVolume(scan, true); }

}  // namespace vorn
