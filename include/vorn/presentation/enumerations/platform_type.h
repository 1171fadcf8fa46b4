#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

namespace vorn {

/// The operating systems and processors of the platform. The items have no Russian names.
enum class PlatformType : int32_t {
  Windows_x86,
  Windows_x86_64,
  Linux_x86,
  Linux_x86_64,
  Linux_ARM64,
  MacOS_x86,
  MacOS_x86_64,
  Android_ARM_64,
  Android_x86_64,
  Android_ARM,
  Android_x86,
  iOS_ARM,
  iOS_ARM_64,
  WinRT_ARM,
  WinRT_x86_64,
  WinRT_x86,
  Linux_E2K,
};

/// The platform that this build of the library runs on.
VORN_API PlatformType ox_platform_type() noexcept;

inline constexpr GUID kPlatformTypeTypeId = "bd7a7629-201c-4c8b-b1f5-1d621afa7472"_guid;
inline constexpr GUID kPlatformTypeFactoryTypeId = "d4aeb551-8d2c-47bc-8731-158ec91540b1"_guid;
inline constexpr GUID kPlatformTypeFactoryClsid = "dadc1965-16c5-405f-989d-cfef9f8883a6"_guid;

inline constexpr Term kOxPlatformTypeTerm{u"PlatformType", u"ТипПлатформы"};
inline constexpr Term kPropEnumTermPlatformType = kOxPlatformTypeTerm;
inline constexpr Term kOxPlatformType_Win32Term{u"Windows_x86"};
inline constexpr Term kOxPlatformType_Win64Term{u"Windows_x86_64"};
inline constexpr Term kOxPlatformType_Linux_i386Term{u"Linux_x86"};
inline constexpr Term kOxPlatformType_Linux_x86_64Term{u"Linux_x86_64"};
inline constexpr Term kOxPlatformType_Linux_aarch64Term{u"Linux_ARM64"};
inline constexpr Term kOxPlatformType_MacOS_i386Term{u"MacOS_x86"};
inline constexpr Term kOxPlatformType_MacOS_x86_64Term{u"MacOS_x86_64"};
inline constexpr Term kOxPlatformType_Android_ARM64Term{u"Android_ARM_64"};
inline constexpr Term kOxPlatformType_Android_x86_64Term{u"Android_x86_64"};
inline constexpr Term kOxPlatformType_Android_ARMTerm{u"Android_ARM"};
inline constexpr Term kOxPlatformType_Android_x86Term{u"Android_x86"};
inline constexpr Term kOxPlatformType_iOS_ARMTerm{u"iOS_ARM"};
inline constexpr Term kOxPlatformType_iOS_ARM64Term{u"iOS_ARM_64"};
inline constexpr Term kOxPlatformType_WinRT_ARMTerm{u"WinRT_ARM"};
inline constexpr Term kOxPlatformType_WinRT_x86_64Term{u"WinRT_x86_64"};
inline constexpr Term kOxPlatformType_WinRT_x86Term{u"WinRT_x86"};
inline constexpr Term kOxPlatformType_Linux_e2kTerm{u"Linux_E2K"};

}  // namespace vorn
