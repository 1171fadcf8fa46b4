#include <vorn/presentation/enumerations/user_interface.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kSizeChangeMode{
    .name = kResizeType,
    .id = kSizeChangeModeTypeId,
    .factoryTypeId = kSizeChangeModeFactoryTypeId,
    .factoryId = kSizeChangeModeFactoryClsid,
    .items = {{SizeChangeMode::Normal, kResizeTypeNormal, "IDS_RESIZE_TYPE_SIMPLE"},
              {SizeChangeMode::QuickChange, kResizeTypeQuick, "IDS_RESIZE_TYPE_QUICK"}},
};
const EnumerationClass kSizeChangeModeClass{kSizeChangeMode};

constexpr EnumerationTable kMainClientApplicationWindowMode{
    .name = kMainWindowModeEnumTerm,
    .id = kMainClientApplicationWindowModeTypeId,
    .factoryTypeId = kMainClientApplicationWindowModeFactoryTypeId,
    .factoryId = kMainClientApplicationWindowModeFactoryClsid,
    .items = {{MainClientApplicationWindowMode::Normal, kMainWindowModeNormalTerm, "IDS_MAINWINDOWMODE_NORMAL"},
              {MainClientApplicationWindowMode::Workplace, kMainWindowModeWorkplaceTerm,
               "IDS_MAINWINDOWMODE_WORKPLACE"},
              {MainClientApplicationWindowMode::EmbeddedWorkplace, kMainWindowModeEmbeddedWorkplaceTerm,
               "IDS_MAINWINDOWMODE_EMBEDDEDWORKPLACE"},
              {MainClientApplicationWindowMode::FullscreenWorkplace, kMainWindowModeFullscreenWorkplaceTerm,
               "IDS_MAINWINDOWMODE_FULLSCREENWORKPLACE"},
              {MainClientApplicationWindowMode::Kiosk, kMainWindowModeKioskTerm, "IDS_MAINWINDOWMODE_KIOSK"}},
};
const EnumerationClass kMainClientApplicationWindowModeClass{kMainClientApplicationWindowMode};

constexpr EnumerationTable kFileDragMode{
    .name = kFileDragModeEnumTerm,
    .id = kFileDragModeTypeId,
    .factoryTypeId = kFileDragModeFactoryTypeId,
    .factoryId = kFileDragModeFactoryClsid,
    .items = {{FileDragMode::AsFile, kFileDragModeAsFileTerm, "IDS_FILEDRAGMODE_ASFILE"},
              {FileDragMode::AsFileRef, kFileDragModeAsFileRefTerm, "IDS_FILEDRAGMODE_ASFILEREF"}},
};
const EnumerationClass kFileDragModeClass{kFileDragMode};

}  // namespace
}  // namespace vorn
