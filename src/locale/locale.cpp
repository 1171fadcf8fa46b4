/*
 * Looks locales up in a fixed table and answers from their rows, asking ICU for display names and
 * writing direction. A Locale made without a name is that of the current process or, where there
 * is none, the module default. init_default_locale() sets that default; before it runs, the
 * invariant locale serves.
 */
#include <atomic>

#include <unicode/uloc.h>

#include <vorn/locale/converter.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/locale_exception.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/current.h>

#include "locale/icu_text.h"
#include "locale/locale_table.h"

namespace vorn {
namespace {

constexpr std::u16string_view kInvariantName = u"en";
constexpr int32_t kUsualDisplayNameLength = 256;

// kSize is one past the last row and means that no default is set. Constant initialization makes
// it readable from static constructors that run earlier.
constinit std::atomic<size_t> defaultIndex = LocaleTable::kSize;

Locale locale_named(std::u16string_view name) {
  if (const std::optional<Locale> found = find_locale_entry(name)) return *found;
  throw LocaleException(name);
}

Locale current_locale() {
  SCOM_Process* process = current_process();
  return process ? process->getLocale() : Locale::moduleDefault();
}

/// Drops the last part of an ICU locale ID until the table has it: de_DE_PREEURO gives de_DE.
Locale closest_locale(std::u16string_view id) {
  while (!id.empty()) {
    if (const std::optional<Locale> found = LocaleTable::find(id)) return *found;
    const size_t cut = id.rfind(u'_');
    // An ID without an underscore becomes empty, which ends the loop: an unknown language gives
    // the invariant locale.
    id = id.substr(0, cut == id.npos ? 0 : cut);
  }
  return Locale::invariant();
}

bool runs_right_to_left(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  return uloc_getCharacterOrientation(id, &status) == ULOC_LAYOUT_RTL;
}

}  // namespace

Locale::Locale() : Locale(current_locale()) {}

Locale::Locale(std::u16string_view name) : Locale(locale_named(name)) {}

Locale::Locale(const char16_t* name) : Locale(locale_named(WString::viewOf(name))) {}

Locale Locale::moduleDefault() noexcept {
  const size_t index = defaultIndex.load(std::memory_order_relaxed);
  return index < LocaleTable::kSize ? LocaleTable::at(index) : invariant();
}

// This name has to be in the table: moduleDefault() is noexcept, so the exception for a missing
// one would end the program.
Locale Locale::invariant() { return Locale(kInvariantName); }

std::vector<WString> Locale::availableLocales() {
  std::vector<WString> names;
  names.reserve(LocaleTable::kSize);
  for (size_t i = 0; i < LocaleTable::kSize; ++i) names.emplace_back(LocaleTable::at(i).name());
  return names;
}

// A right-to-left resource locale gives true whatever `name` is; otherwise the name decides, and
// an empty one gives false.
bool Locale::isRTL(std::u16string_view name) {
  if (runs_right_to_left(current_resource_locale().key())) return true;
  return !name.empty() && runs_right_to_left(Converter::system().narrow(name).c_str());
}

const char16_t* Locale::name() const noexcept { return row_->name; }

const char* Locale::key() const noexcept { return row_->key; }

const char16_t* Locale::winANSIEncoding() const noexcept { return row_->codePages.ansi; }

const char16_t* Locale::winOEMEncoding() const noexcept { return row_->codePages.oem; }

WString Locale::displayName(Locale language) const {
  return icu_output<WString, kUsualDisplayNameLength>([&](char16_t* buffer, int32_t capacity) {
    // Fresh for each call, since a name over 256 units brings a second one, and ICU does nothing
    // when it is given a failed status.
    UErrorCode status = U_ZERO_ERROR;
    return uloc_getDisplayName(key(), language.key(), buffer, capacity, &status);
  });
}

std::optional<Locale> find_locale_entry(std::u16string_view name) noexcept {
  // Present names go first, so a former name can't hide one.
  const std::optional<Locale> found = LocaleTable::find(name);
  return found ? found : LocaleTable::findByFormerName(name);
}

std::optional<Locale> find_locale_entry(const char16_t* name) noexcept {
  return find_locale_entry(WString::viewOf(name));
}

void init_default_locale() {
  const Locale chosen = closest_locale(widen_icu_name(uloc_getDefault()));
  defaultIndex.store(LocaleTable::indexOf(chosen), std::memory_order_relaxed);
}

}  // namespace vorn
