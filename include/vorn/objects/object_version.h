#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/strings.h>

namespace vorn {

/// An opaque stamp that tells one version of a stored object from another. A new one is the null version.
struct ObjectVersion {
  static constexpr size_t kSize = 20;

  std::array<uint8_t, kSize> bytes{};

  bool operator==(const ObjectVersion&) const = default;
};

VORN_API const ObjectVersion& null_object_version() noexcept;

/// 40 lower-case hexadecimal digits.
VORN_API WString to_string(const ObjectVersion& version);
/// Accepts exactly that form. Anything else gives the null version and false.
VORN_API bool from_string(std::u16string_view text, ObjectVersion& out) noexcept;

VORN_API CString to_binary(const ObjectVersion& version);
/// Takes the first 20 bytes. With fewer it gives false and leaves `out` as it was.
VORN_API bool from_binary(std::string_view bytes, ObjectVersion& out) noexcept;

/// 28 characters.
VORN_API WString encode_base64(const ObjectVersion& version);
/// Bytes that the text lacks are zero, and what follows the twentieth is not read. Nothing for malformed text.
VORN_API std::optional<ObjectVersion> decode_base64(const WString& text);

/// A version as a script value. Scripts can pass it on and compare it, but not construct one.
struct VORN_API IObjectVersionValue : IUnknown {
  static constexpr GUID kIid = "335d29e9-b747-4c5a-97b4-a06f839393df"_guid;

  /// No other thread may be using the value meanwhile.
  virtual void setObjectVersion(const ObjectVersion& version) = 0;
  virtual const ObjectVersion& getObjectVersion() = 0;
};

inline constexpr GUID kObjectVersionTypeId = "ea844702-78c4-45ba-a888-8e495f31300e"_guid;
inline constexpr GUID kObjectVersionValueClsid = "c6d73947-a740-4374-b02b-5faff31abbc6"_guid;

/// Made by the current process; null when the thread has none.
VORN_API InterfacePtr<IObjectVersionValue> create_ObjectVersion_value(const ObjectVersion& version);

}  // namespace vorn
