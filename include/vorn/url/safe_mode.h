#pragma once

#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/io/url.h>

// Code that is about to do something that safe mode forbids asks the safe-mode service first, and goes on only if the
// check returns. By default a check raises when the calling thread runs in safe mode: CtorException if it is told that
// a constructor asks, ContextException otherwise.
//
// The numbered operations have no caller in this module. A host that installs its own checks gives them their meaning.

namespace vorn {

/// A set of checks. The comments say what the default set does.
struct ISafeModeChecks : IUnknown {
  static constexpr GUID kIid = "0bda43fe-f783-459d-b03b-793cb68210ef"_guid;

  /// Before an outside object is created, by `name` or `clsid`, on the computer `server`. Raises in safe mode.
  virtual void checkObjectCreation(bool constructor, const WString& name, const GUID& clsid, const WString& server) = 0;
  /// Raises in safe mode.
  virtual void checkOperation1() = 0;
  /// False.
  virtual bool isPermitted1() = 0;
  /// Before a file is used. Raises in safe mode.
  virtual void checkFileAccess(bool constructor) = 0;
  /// These four raise in safe mode.
  virtual void checkOperation2() = 0;
  virtual void checkOperation3() = 0;
  virtual void checkOperation4(bool constructor) = 0;
  virtual void checkOperation5(bool constructor) = 0;
  /// False.
  virtual bool isPermitted2() = 0;
  /// These two do nothing.
  virtual void notify1() = 0;
  virtual void notify2() = 0;
  /// Whether the calling thread runs in safe mode.
  virtual bool isSafeMode() = 0;
  /// True.
  virtual bool isPermitted3() = 0;
  /// Empty.
  virtual const WString& name() = 0;
};

/// The safe-mode service of a process. What it shares with ISafeModeChecks, it passes on to the installed set.
struct ISafeModeContext : IUnknown {
  static constexpr GUID kIid = "88e0a720-bd31-40fc-9f62-3dbd1d390632"_guid;

  /// Null brings the default set back. Takes no lock: call it while the process is being set up.
  virtual void setChecks(ISafeModeChecks* checks) = 0;

  virtual void checkObjectCreation(bool constructor, const WString& name, const GUID& clsid, const WString& server) = 0;
  virtual void checkOperation1() = 0;
  virtual bool isPermitted1() = 0;
  virtual void checkFileAccess(bool constructor) = 0;

  /// Turns a "file" URL into the "sfile" URL of the same path, which the security profile governs. Other URLs stay.
  virtual void toSafeFileURL(URL& url) = 0;

  virtual void checkOperation2() = 0;
  virtual void checkOperation3() = 0;
  virtual void checkOperation4(bool constructor) = 0;
  virtual void checkOperation5(bool constructor) = 0;
  virtual bool isPermitted2() = 0;

  /// See strip_scheme_prefix.
  virtual WString stripSchemePrefix(const WString& text) = 0;

  virtual void notify1() = 0;
  virtual void notify2() = 0;
  virtual bool isSafeMode() = 0;
  virtual bool isPermitted3() = 0;
  virtual const WString& name() = 0;
};

inline constexpr GUID kSafeModeContextClsid = "f5e2c8e9-ab3a-4482-82f7-4fb16685d608"_guid;

/// The service of the current process, borrowed; null without a process.
VORN_API ISafeModeContext* current_safe_mode_service();

/// `text` without its leading letters and the "://" after them; all of it if it doesn't begin that way.
VORN_API std::u16string_view strip_scheme_prefix(std::u16string_view text) noexcept;

}  // namespace vorn
