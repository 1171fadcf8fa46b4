#include <algorithm>

#include <vorn/base/empty_string.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>
#include <vorn/threads/thread.h>
#include <vorn/url/safe_mode.h>
#include <vorn/url/scheme.h>

#include "url/separators.h"

namespace vorn {
namespace {

class DefaultChecks final : public Implements<DefaultChecks, ISafeModeChecks> {
 public:
  void checkObjectCreation(bool constructor, const WString&, const GUID&, const WString&) override {
    refuseInSafeMode(constructor);
  }
  void checkFileAccess(bool constructor) override { refuseInSafeMode(constructor); }
  void checkOperation1() override { throw_if_safe_mode_context(); }
  void checkOperation2() override { throw_if_safe_mode_context(); }
  void checkOperation3() override { throw_if_safe_mode_context(); }
  void checkOperation4(bool constructor) override { refuseInSafeMode(constructor); }
  void checkOperation5(bool constructor) override { refuseInSafeMode(constructor); }
  bool isPermitted1() override { return false; }
  bool isPermitted2() override { return false; }
  bool isPermitted3() override { return true; }
  void notify1() override {}
  void notify2() override {}

  bool isSafeMode() override {
    const Thread* thread = current_thread();
    return thread && thread->getSafeMode();
  }

  const WString& name() override { return empty_string(); }

 private:
  static void refuseInSafeMode(bool constructor) {
    if (constructor) return throw_if_safe_mode_ctor();
    throw_if_safe_mode_context();
  }
};

class SafeModeContext final : public ImplementsAggregatable<SafeModeContext, ISafeModeContext> {
 public:
  void setChecks(ISafeModeChecks* checks) override {
    checks_ = checks ? InterfacePtr<ISafeModeChecks>(checks) : make<DefaultChecks>();
  }

  void toSafeFileURL(URL& url) override {
    // The scheme is judged as the file-system service will judge it: in any letter case, and without leading blanks.
    if (!equal_nocase(url.view(URL::Scheme), kFileScheme)) return;
    url = URL(kSafeFileScheme, strip_scheme_prefix(url.span(URL::Scheme, URL::Rest)));
  }

  WString stripSchemePrefix(const WString& text) override { return WString(strip_scheme_prefix(text)); }

  void checkObjectCreation(bool constructor, const WString& name, const GUID& clsid, const WString& server) override {
    checks_->checkObjectCreation(constructor, name, clsid, server);
  }
  void checkFileAccess(bool constructor) override { checks_->checkFileAccess(constructor); }
  void checkOperation1() override { checks_->checkOperation1(); }
  void checkOperation2() override { checks_->checkOperation2(); }
  void checkOperation3() override { checks_->checkOperation3(); }
  void checkOperation4(bool constructor) override { checks_->checkOperation4(constructor); }
  void checkOperation5(bool constructor) override { checks_->checkOperation5(constructor); }
  bool isPermitted1() override { return checks_->isPermitted1(); }
  bool isPermitted2() override { return checks_->isPermitted2(); }
  bool isPermitted3() override { return checks_->isPermitted3(); }
  void notify1() override { checks_->notify1(); }
  void notify2() override { checks_->notify2(); }
  bool isSafeMode() override { return checks_->isSafeMode(); }
  const WString& name() override { return checks_->name(); }

 private:
  InterfacePtr<ISafeModeChecks> checks_ = make<DefaultChecks>();
};

const ServiceEntry<SafeModeContext, ISafeModeContext> kSafeModeContextClass{kSafeModeContextClsid};

}  // namespace

ISafeModeContext* current_safe_mode_service() { return current_service<ISafeModeContext>(); }

std::u16string_view strip_scheme_prefix(std::u16string_view text) noexcept {
  const std::u16string_view rest(std::ranges::find_if_not(text, [](char16_t unit) { return is_alpha(unit); }),
                                 text.end());
  return rest.starts_with(kSchemeInfix) ? rest.substr(kSchemeInfix.size()) : text;
}

}  // namespace vorn
