#pragma once

#include <vorn/base/com/interface_ptr.h>
#include <vorn/buffers/local_wstring.h>

namespace vorn {

/// A multilingual text as a script value. The string view of the value is only the name of its type.
struct VORN_API ILocalString : IUnknown {
  static constexpr GUID kIid = "fd68c620-4b24-11d4-9415-008048da11f9"_guid;

  /// As in LocalWString.
  virtual WString getString(const WString& language) = 0;
  virtual WString selectString(const WString& language, ILangSettings* settings) = 0;

  /// Valid as long as the value.
  virtual const LocalWString& localWString() = 0;
};

inline constexpr GUID kLocalStringTypeId = "87024738-fc2a-4436-ada1-df79d395c424"_guid;
inline constexpr GUID kLocalStringValueClsid = "3f4e025c-a746-4fce-b838-658feb31c977"_guid;

VORN_API InterfacePtr<ILocalString> create_local_str_val(const LocalWString& text);

/// The ILangSettings of whoever has none of their own: a single language, "#".
inline constexpr GUID kDefaultLangSettingsClsid = "2e59719e-d8ed-453c-ad13-7b4db178375b"_guid;

}  // namespace vorn
