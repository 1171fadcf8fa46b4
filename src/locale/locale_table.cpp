/*
 * Resolves a locale name to its row in a fixed table that pairs each name with an ANSI and an OEM
 * code page. Both lookups run through one binary search, so the rows and the aliases must stay
 * sorted by the order that the search compares with. A current name is found directly, while a
 * retired one is first swapped for its replacement, which then goes through the same lookup. The
 * tables are compile-time constants, so nothing has to be set up before the first call, and a name
 * that matches no entry gives an empty optional.
 */
#include "locale/locale_table.h"

#include <algorithm>
#include <functional>

#include <vorn/text/compare.h>

namespace vorn {
namespace {

// Marks locales without a code page, such as "hi_IN" or "am_ET". Both pointers are null, so code
// that takes pages from a row must test them before it reads the name.
constexpr CodePages kNone{nullptr, nullptr};
// The first name is the ANSI page and the second the OEM page, in the member order of CodePages.
// Both are plain pointers to literals, so rows can share them for the life of the program.
constexpr CodePages kWestern{u"cp-1252", u"cp-850"};
constexpr CodePages kArabic{u"cp-1256", u"cp-720"};
// Also serves Azerbaijani and Uzbek in Latin script: "az_Latn" takes these pages, but "az_Cyrl"
// takes kCyrillic. The script can decide the pages as much as the language does.
constexpr CodePages kTurkish{u"cp-1254", u"cp-857"};
constexpr CodePages kCyrillic{u"cp-1251", u"cp-866"};
constexpr CodePages kCentral{u"cp-1250", u"cp-852"};
constexpr CodePages kGreek{u"cp-1253", u"cp-737"};
// Differs from kWestern in the OEM page alone. "en_US" therefore gets cp-437 and "en_GB" cp-850,
// though both have cp-1252 as their ANSI page.
constexpr CodePages kAmerican{u"cp-1252", u"cp-437"};
constexpr CodePages kBaltic{u"cp-1257", u"cp-775"};
constexpr CodePages kHebrew{u"cp-1255", u"cp-862"};
// One multi-byte page serves as both ANSI and OEM here, as it does for Korean and Chinese, so the
// equal names are intended.
constexpr CodePages kJapanese{u"cp-932", u"cp-932"};
constexpr CodePages kKorean{u"cp-949", u"cp-949"};
// Shares its ANSI page with kCyrillic but has cp-855 in place of cp-866 as the OEM page. It covers
// Serbian in Cyrillic and Serbian with no script named; the "sr_Latn" rows take kCentral.
constexpr CodePages kSerbian{u"cp-1251", u"cp-855"};
constexpr CodePages kThai{u"cp-874", u"cp-874"};
constexpr CodePages kVietnamese{u"cp-1258", u"cp-1258"};
constexpr CodePages kBig5{u"cp-950", u"cp-950"};
constexpr CodePages kGbk{u"cp-936", u"cp-936"};

// Maps a retired locale name to the one that replaced it. The views refer to string literals, so
// an entry owns nothing and can be a compile-time constant.
struct Alias {
  std::u16string_view former;
  // Must be the name of a row in LocaleTable::kRows, since it is looked up there and a name
  // without a row would make the alias resolve to nothing.
  std::u16string_view current;
};

// Sorted by the former name in lower case, as the binary search requires; a new entry goes in its
// sorted place, not at the end. Several former names may share a current one: "sr_SP_Cy",
// "sr_YU_cy" and "sr_Cyrl_YU" all lead to "sr_Cyrl_RS". No current name here is itself a former
// one, so a single step always reaches the final name.
constexpr Alias kAliases[] = {
    {u"es_ES_Tr", u"es_ES"},      {u"sr_Cyrl_YU", u"sr_Cyrl_RS"}, {u"sr_Latn_YU", u"sr_Latn_RS"},
    {u"sr_SP_Cy", u"sr_Cyrl_RS"}, {u"sr_SP_Lt", u"sr_Latn_RS"},   {u"sr_YU", u"sr_RS"},
    {u"sr_YU_cy", u"sr_Cyrl_RS"}, {u"sr_YU_lt", u"sr_Latn_RS"},
};

// Binary search that ignores letter case, shared by both tables; returns null when no entry has
// the name. `nameOf` tells how to get an entry's name and may point to a member function, as for
// the rows, or to a data member, as for the aliases. An entry out of order could hide itself or
// its neighbours from the search without any error. By lower case "zh_Hant" precedes "zh_HK", and
// "ko_KR" precedes "kok"; an order by plain character codes would swap the first pair.
template <class Entry, size_t kCount, class NameOf>
const Entry* search(const Entry (&table)[kCount], std::u16string_view name, NameOf nameOf) noexcept {
  // Gives the first entry whose name is not less than `name`, which is the match if there is one,
  // and otherwise just the place where the name would stand.
  const Entry* found = std::ranges::lower_bound(table, name, OrderNocase(), nameOf);
  // The end must be ruled out before the entry is read: "zz" sorts after "zh_TW" and yields the
  // end. The comparison then rejects a mere neighbour: "en_ZZ" lands on "es", and an empty name on
  // "af". It has to ignore case just as the ordering does, or "EN_us" would reach the right row
  // and still be refused.
  return found != std::end(table) && equal_nocase(name, std::invoke(nameOf, *found)) ? found : nullptr;
}

}  // namespace

// Sorted by name in lower case, so "_" comes before the letters.
// clang-format off
constexpr Locale::Row LocaleTable::kRows[kSize] = {
    {"af", kWestern},            {"af_NA", kWestern},         {"af_ZA", kWestern},         {"am", kNone},
    {"am_ET", kNone},            {"ar", kArabic},             {"ar_AE", kArabic},          {"ar_BH", kArabic},
    {"ar_DZ", kArabic},          {"ar_EG", kArabic},          {"ar_IQ", kArabic},          {"ar_JO", kArabic},
    {"ar_KW", kArabic},          {"ar_LB", kArabic},          {"ar_LY", kArabic},          {"ar_MA", kArabic},
    {"ar_OM", kArabic},          {"ar_QA", kArabic},          {"ar_SA", kArabic},          {"ar_SD", kArabic},
    {"ar_SY", kArabic},          {"ar_TN", kArabic},          {"ar_YE", kArabic},          {"as", kArabic},
    {"as_IN", kArabic},          {"az", kTurkish},            {"az_AZ", kTurkish},         {"az_Cyrl", kCyrillic},
    {"az_Cyrl_AZ", kCyrillic},   {"az_Latn", kTurkish},       {"az_Latn_AZ", kTurkish},    {"be", kCyrillic},
    {"be_BY", kCyrillic},        {"bg", kCyrillic},           {"bg_BG", kCyrillic},        {"bn", kNone},
    {"bn_IN", kNone},            {"ca", kWestern},            {"ca_ES", kWestern},         {"cs", kCentral},
    {"cs_CZ", kCentral},         {"cy", kWestern},            {"cy_GB", kWestern},         {"da", kWestern},
    {"da_DK", kWestern},         {"de", kWestern},            {"de_AT", kWestern},         {"de_BE", kWestern},
    {"de_CH", kWestern},         {"de_DE", kWestern},         {"de_LI", kWestern},         {"de_LU", kWestern},
    {"el", kGreek},              {"el_CY", kGreek},           {"el_GR", kGreek},           {"en", kAmerican},
    {"en_AU", kWestern},         {"en_BE", kAmerican},        {"en_BW", kAmerican},        {"en_BZ", kAmerican},
    {"en_CA", kWestern},         {"en_GB", kWestern},         {"en_HK", kAmerican},        {"en_IE", kWestern},
    {"en_IN", kAmerican},        {"en_JM", kAmerican},        {"en_MH", kAmerican},        {"en_MT", kAmerican},
    {"en_NA", kAmerican},        {"en_NZ", kWestern},         {"en_PH", kAmerican},        {"en_PK", kAmerican},
    {"en_SG", kAmerican},        {"en_TT", kAmerican},        {"en_US", kAmerican},        {"en_US_POSIX", kAmerican},
    {"en_VI", kWestern},         {"en_ZA", kAmerican},        {"en_ZW", kAmerican},        {"es", kWestern},
    {"es_AR", kWestern},         {"es_BO", kWestern},         {"es_CL", kWestern},         {"es_CO", kWestern},
    {"es_CR", kWestern},         {"es_DO", kWestern},         {"es_EC", kWestern},         {"es_ES", kWestern},
    {"es_GT", kWestern},         {"es_HN", kWestern},         {"es_MX", kWestern},         {"es_NI", kWestern},
    {"es_PA", kWestern},         {"es_PE", kWestern},         {"es_PR", kWestern},         {"es_PY", kWestern},
    {"es_SV", kWestern},         {"es_US", kWestern},         {"es_UY", kWestern},         {"es_VE", kWestern},
    {"et", kBaltic},             {"et_EE", kBaltic},          {"eu", kWestern},            {"eu_ES", kWestern},
    {"fa", kArabic},             {"fa_AF", kArabic},          {"fa_IR", kArabic},          {"fi", kWestern},
    {"fi_FI", kWestern},         {"fo", kWestern},            {"fo_FO", kWestern},         {"fr", kWestern},
    {"fr_BE", kWestern},         {"fr_CA", kWestern},         {"fr_CH", kWestern},         {"fr_FR", kWestern},
    {"fr_LU", kWestern},         {"fr_MC", kWestern},         {"fr_SN", kWestern},         {"ga", kNone},
    {"ga_IE", kNone},            {"gl", kWestern},            {"gl_ES", kWestern},         {"gu", kNone},
    {"gu_IN", kNone},            {"he", kHebrew},             {"he_IL", kHebrew},          {"hi", kNone},
    {"hi_IN", kNone},            {"hr", kCentral},            {"hr_HR", kCentral},         {"hu", kCentral},
    {"hu_HU", kCentral},         {"hy", kNone},               {"hy_AM", kNone},            {"hy_AM_REVISED", kNone},
    {"id", kWestern},            {"id_ID", kWestern},         {"is", kWestern},            {"is_IS", kWestern},
    {"it", kWestern},            {"it_CH", kWestern},         {"it_IT", kWestern},         {"ja", kJapanese},
    {"ja_JP", kJapanese},        {"ka", kWestern},            {"ka_GE", kWestern},         {"kk", kCyrillic},
    {"kk_KZ", kCyrillic},        {"kl", kNone},               {"kl_GL", kNone},            {"kn", kNone},
    {"kn_IN", kNone},            {"ko", kKorean},             {"ko_KR", kKorean},          {"kok", kNone},
    {"kok_IN", kNone},           {"lt", kBaltic},             {"lt_LT", kBaltic},          {"lv", kBaltic},
    {"lv_LV", kBaltic},          {"mk", kCyrillic},           {"mk_MK", kCyrillic},        {"ml", kNone},
    {"ml_IN", kNone},            {"mn", kCyrillic},           {"mn_Cyrl", kCyrillic},      {"mn_MN", kCyrillic},
    {"mn_Mong", kNone},          {"mn_Mong_CN", kNone},       {"mr", kNone},               {"mr_IN", kNone},
    {"ms", kWestern},            {"ms_BN", kWestern},         {"ms_MY", kWestern},         {"mt", kNone},
    {"mt_MT", kNone},            {"nb", kWestern},            {"nb_NO", kWestern},         {"nl", kWestern},
    {"nl_BE", kWestern},         {"nl_NL", kWestern},         {"nn", kWestern},            {"nn_NO", kWestern},
    {"om", kNone},               {"om_ET", kNone},            {"om_KE", kNone},            {"or", kNone},
    {"or_IN", kNone},            {"pa", kNone},               {"pa_IN", kNone},            {"pl", kCentral},
    {"pl_PL", kCentral},         {"ps", kNone},               {"ps_AF", kNone},            {"pt", kWestern},
    {"pt_BR", kWestern},         {"pt_PT", kWestern},         {"ro", kCentral},            {"ro_RO", kCentral},
    {"ru", kCyrillic},           {"ru_RU", kCyrillic},        {"ru_UA", kCyrillic},        {"sk", kCentral},
    {"sk_SK", kCentral},         {"sl", kCentral},            {"sl_SI", kCentral},         {"so", kNone},
    {"so_DJ", kNone},            {"so_ET", kNone},            {"so_KE", kNone},            {"so_SO", kNone},
    {"sq", kCentral},            {"sq_AL", kCentral},         {"sr", kSerbian},            {"sr_BA", kSerbian},
    {"sr_CS", kSerbian},         {"sr_Cyrl", kSerbian},       {"sr_Cyrl_BA", kSerbian},    {"sr_Cyrl_CS", kSerbian},
    {"sr_Cyrl_ME", kSerbian},    {"sr_Cyrl_RS", kSerbian},    {"sr_Latn", kCentral},       {"sr_Latn_BA", kCentral},
    {"sr_Latn_CS", kCentral},    {"sr_Latn_ME", kCentral},    {"sr_Latn_RS", kCentral},    {"sr_ME", kSerbian},
    {"sr_RS", kSerbian},         {"sv", kWestern},            {"sv_FI", kWestern},         {"sv_SE", kWestern},
    {"sw", kAmerican},           {"sw_KE", kAmerican},        {"sw_TZ", kAmerican},        {"ta", kNone},
    {"ta_IN", kNone},            {"te", kNone},               {"te_IN", kNone},            {"th", kThai},
    {"th_TH", kThai},            {"ti", kNone},               {"ti_ER", kNone},            {"ti_ET", kNone},
    {"tk", kNone},               {"tk_TM", kNone},            {"tr", kTurkish},            {"tr_TR", kTurkish},
    {"uk", kCyrillic},           {"uk_UA", kCyrillic},        {"ur", kArabic},             {"ur_PK", kArabic},
    {"uz", kTurkish},            {"uz_Cyrl", kCyrillic},      {"uz_Cyrl_UZ", kCyrillic},   {"uz_Latn", kTurkish},
    {"uz_Latn_UZ", kTurkish},    {"uz_UZ", kCyrillic},        {"vi", kVietnamese},         {"vi_VN", kVietnamese},
    {"zh", kBig5},               {"zh_CN", kGbk},             {"zh_Hans", kBig5},          {"zh_Hans_CN", kGbk},
    {"zh_Hans_SG", kGbk},        {"zh_Hant", kBig5},          {"zh_Hant_HK", kBig5},       {"zh_Hant_MO", kBig5},
    {"zh_Hant_TW", kBig5},       {"zh_HK", kBig5},            {"zh_MO", kBig5},            {"zh_SG", kGbk},
    {"zh_TW", kBig5},
};
// clang-format on

std::optional<Locale> LocaleTable::find(std::u16string_view name) noexcept {
  // Knows current names only, so "sr_YU" is not found here. The resulting Locale refers to the
  // static row itself, which is what lets indexOf turn it back into an index.
  if (const Locale::Row* row = search(kRows, name, &Locale::Row::nameView)) return Locale(*row);
  return std::nullopt;
}

// Knows former names only: "es_ES" gives nothing here although it has a row, so a caller that
// accepts both kinds has to try both lookups. For "SR_yu" the search finds the alias "sr_YU", and
// find then returns the row "sr_RS".
std::optional<Locale> LocaleTable::findByFormerName(std::u16string_view name) noexcept {
  if (const Alias* alias = search(kAliases, name, &Alias::former)) return find(alias->current);
  return std::nullopt;
}

}  // namespace vorn
