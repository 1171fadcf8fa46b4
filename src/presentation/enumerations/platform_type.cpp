#include <vorn/presentation/enumerations/platform_type.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kPlatformType{
    .name = kOxPlatformTypeTerm,
    .id = kPlatformTypeTypeId,
    .factoryTypeId = kPlatformTypeFactoryTypeId,
    .factoryId = kPlatformTypeFactoryClsid,
    .items = {{PlatformType::Windows_x86, kOxPlatformType_Win32Term, "IDS_PROPVAL_OXPLATFORMTYPE_WIN32"},
              {PlatformType::Windows_x86_64, kOxPlatformType_Win64Term, "IDS_PROPVAL_OXPLATFORMTYPE_WIN64"},
              {PlatformType::Linux_x86, kOxPlatformType_Linux_i386Term, "IDS_PROPVAL_OXPLATFORMTYPE_LINUX_I386"},
              {PlatformType::Linux_x86_64, kOxPlatformType_Linux_x86_64Term, "IDS_PROPVAL_OXPLATFORMTYPE_LINUX_X86_64"},
              {PlatformType::Linux_ARM64, kOxPlatformType_Linux_aarch64Term,
               "IDS_PROPVAL_OXPLATFORMTYPE_LINUX_AARCH64"},
              {PlatformType::MacOS_x86, kOxPlatformType_MacOS_i386Term, "IDS_PROPVAL_OXPLATFORMTYPE_MACOS_I386"},
              {PlatformType::MacOS_x86_64, kOxPlatformType_MacOS_x86_64Term, "IDS_PROPVAL_OXPLATFORMTYPE_MACOS_X86_64"},
              {PlatformType::Android_ARM_64, kOxPlatformType_Android_ARM64Term,
               "IDS_PROPVAL_OXPLATFORMTYPE_ANDROID_ARM64"},
              {PlatformType::Android_x86_64, kOxPlatformType_Android_x86_64Term,
               "IDS_PROPVAL_OXPLATFORMTYPE_ANDROID_X86_64"},
              {PlatformType::Android_ARM, kOxPlatformType_Android_ARMTerm, "IDS_PROPVAL_OXPLATFORMTYPE_ANDROID_ARM"},
              {PlatformType::Android_x86, kOxPlatformType_Android_x86Term, "IDS_PROPVAL_OXPLATFORMTYPE_ANDROID_X86"},
              {PlatformType::iOS_ARM, kOxPlatformType_iOS_ARMTerm, "IDS_PROPVAL_OXPLATFORMTYPE_IOS_ARM"},
              {PlatformType::iOS_ARM_64, kOxPlatformType_iOS_ARM64Term, "IDS_PROPVAL_OXPLATFORMTYPE_IOS_ARM64"},
              {PlatformType::WinRT_ARM, kOxPlatformType_WinRT_ARMTerm, "IDS_PROPVAL_OXPLATFORMTYPE_WINRT_ARM"},
              {PlatformType::WinRT_x86_64, kOxPlatformType_WinRT_x86_64Term, "IDS_PROPVAL_OXPLATFORMTYPE_WINRT_X86_64"},
              {PlatformType::WinRT_x86, kOxPlatformType_WinRT_x86Term, "IDS_PROPVAL_OXPLATFORMTYPE_WINRT_X86"},
              {PlatformType::Linux_E2K, kOxPlatformType_Linux_e2kTerm, "IDS_PROPVAL_OXPLATFORMTYPE_LINUX_E2K"}},
};
const EnumerationClass kPlatformTypeClass{kPlatformType};

}  // namespace

PlatformType ox_platform_type() noexcept {
#if defined(__x86_64__)
  return PlatformType::Linux_x86_64;
#elif defined(__aarch64__)
  return PlatformType::Linux_ARM64;
#elif defined(__e2k__)
  return PlatformType::Linux_E2K;
#else
  return PlatformType::Linux_x86;
#endif
}
}  // namespace vorn
