#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

// The script enumerations about windows and what the user does in them. The numbers of their items are stored.

namespace vorn {

enum class SizeChangeMode : int32_t { Normal, QuickChange };

inline constexpr GUID kSizeChangeModeTypeId = "7a0135c7-5b77-4de2-839e-25c5e63a2142"_guid;
inline constexpr GUID kSizeChangeModeFactoryTypeId = "60ec6ba7-2571-4e8e-8032-e7deb0e315ca"_guid;
inline constexpr GUID kSizeChangeModeFactoryClsid = "6cd67cca-b736-4809-9d8f-12ab1b2b648e"_guid;

inline constexpr Term kResizeType{u"SizeChangeMode", u"РежимИзмененияРазмера"};
inline constexpr Term kResizeTypeNormal{u"Normal", u"Обычный"};
inline constexpr Term kResizeTypeQuick{u"QuickChange", u"БыстроеИзменение"};

enum class MainClientApplicationWindowMode : int32_t {
  Normal,
  Workplace,
  FullscreenWorkplace,
  Kiosk,
  EmbeddedWorkplace,
};

inline constexpr GUID kMainClientApplicationWindowModeTypeId = "0d5cac5e-9b0b-4930-81c9-c161327f52be"_guid;
inline constexpr GUID kMainClientApplicationWindowModeFactoryTypeId = "f4a12af0-2051-44e4-a520-57ba55623e28"_guid;
inline constexpr GUID kMainClientApplicationWindowModeFactoryClsid = "b5139b12-dfaf-4e9d-bf45-64321584ea13"_guid;

inline constexpr Term kMainWindowModeEnumTerm{u"MainClientApplicationWindowMode",
                                              u"РежимОсновногоОкнаКлиентскогоПриложения"};
inline constexpr Term kMainWindowModeNormalTerm{u"Normal", u"Обычный"};
inline constexpr Term kMainWindowModeWorkplaceTerm{u"Workplace", u"РабочееМесто"};
inline constexpr Term kMainWindowModeEmbeddedWorkplaceTerm{u"EmbeddedWorkplace", u"ВстроенноеРабочееМесто"};
inline constexpr Term kMainWindowModeFullscreenWorkplaceTerm{u"FullscreenWorkplace", u"ПолноэкранноеРабочееМесто"};
inline constexpr Term kMainWindowModeKioskTerm{u"Kiosk", u"Киоск"};

enum class FileDragMode : int32_t { AsFile, AsFileRef };

inline constexpr GUID kFileDragModeTypeId = "e937a4e9-f2ac-4318-b38e-7a90baaa3e3a"_guid;
inline constexpr GUID kFileDragModeFactoryTypeId = "266f6ce6-2274-4d0d-8fe6-5d2bc166049b"_guid;
inline constexpr GUID kFileDragModeFactoryClsid = "384a5ce8-da2d-477c-8b87-ea517c61ea46"_guid;

inline constexpr Term kFileDragModeEnumTerm{u"FileDragMode", u"СпособПеретаскиванияФайлов"};
inline constexpr Term kFileDragModeAsFileTerm{u"AsFile", u"КакФайл"};
inline constexpr Term kFileDragModeAsFileRefTerm{u"AsFileRef", u"КакСсылкаНаФайл"};

}  // namespace vorn
