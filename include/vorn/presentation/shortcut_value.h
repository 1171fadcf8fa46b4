#pragma once

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/presentation/shortcut.h>

// The script value of a keyboard shortcut: a Key item with the Alt, Ctrl and Shift modifiers. Scripts only read it.

namespace vorn {

inline constexpr GUID kOxShortcutTypeId = "69cf4251-8759-11d5-bf7e-0050bae2bc79"_guid;
inline constexpr GUID kOxShortcutValueClsid = "dbca3086-6bd3-410e-9f6f-09c67f650fbb"_guid;

struct VORN_API IOxShortcut : IUnknown {
  static constexpr GUID kIid = "69cf4250-8759-11d5-bf7e-0050bae2bc79"_guid;

  virtual void setShortCut(const ShortCut& shortcut) = 0;
  virtual void getShortCut(ShortCut& out) = 0;
};

/// A new value without key or modifiers, made through the current process. Empty on a thread without one, or when
/// the class can't be made. Nothing is thrown.
VORN_API InterfacePtr<IOxShortcut> create_ox_shortcut_value();

}  // namespace vorn
