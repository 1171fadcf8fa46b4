#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

// The script enumerations about printing and document output. The numbers of their items are stored.

namespace vorn {

enum class PageOrientation : int32_t { Portrait, Landscape };

inline constexpr GUID kPageOrientationTypeId = "718a30b3-7279-4740-a75c-bb951a087880"_guid;
inline constexpr GUID kPageOrientationFactoryTypeId = "01d0455f-a1fe-4129-9fb6-ad6f32a209c8"_guid;
inline constexpr GUID kPageOrientationFactoryClsid = "4f0c1def-f830-49ca-82ef-edb163f16403"_guid;

inline constexpr Term kPropEnumTermPageOrientation{u"PageOrientation", u"ОриентацияСтраницы"};
inline constexpr Term kPropEnumTermPageOrientationPortrait{u"Portrait", u"Портрет"};
inline constexpr Term kPropEnumTermPageOrientationLandscape{u"Landscape", u"Ландшафт"};

/// Whether a document may be printed, saved or copied.
enum class UseOutput : int32_t { Auto, Enable, Disable };

inline constexpr GUID kUseOutputTypeId = "16ea9312-efce-4546-9ed1-ecddc88ef3bb"_guid;
inline constexpr GUID kUseOutputFactoryTypeId = "8c83bd34-b6dd-4054-8e3a-addc89dba898"_guid;
inline constexpr GUID kUseOutputFactoryClsid = "1b98d45f-784e-47f1-a33f-02d9c0b4a73b"_guid;

enum class PrintDialogUseMode : int32_t { Use, DontUse };

inline constexpr GUID kPrintDialogUseModeTypeId = "cb4ff083-77cd-4444-b9b9-98139f954b94"_guid;
inline constexpr GUID kPrintDialogUseModeFactoryTypeId = "df6aefd2-3396-4389-9d16-9c924df24557"_guid;
inline constexpr GUID kPrintDialogUseModeFactoryClsid = "890dded4-c98a-444e-a644-23e3fc2df421"_guid;

/// No item is 0, so the default value of the type is Undefined.
enum class DuplexPrintingType : int32_t { None = 1, FlipPagesLeft, FlipPagesUp, UsePrinterSettings };

inline constexpr GUID kDuplexPrintingTypeTypeId = "515ce19b-9026-4456-bead-f4357ff819ab"_guid;
inline constexpr GUID kDuplexPrintingTypeFactoryTypeId = "e862c6a5-dbfb-4b62-84f8-db821c75e700"_guid;
inline constexpr GUID kDuplexPrintingTypeFactoryClsid = "f23b073f-5088-4644-be56-e7c90afb8d99"_guid;

inline constexpr Term kPropEnumTermDuplexType{u"DuplexPrintingType", u"ТипДвустороннейПечати"};
inline constexpr Term kPropEnumTermDuplexTypeNone{u"None", u"Нет"};
inline constexpr Term kPropEnumTermDuplexTypeVertical{u"FlipPagesLeft", u"ПереворотВлево"};
inline constexpr Term kPropEnumTermDuplexTypeHorizontal{u"FlipPagesUp", u"ПереворотВверх"};
inline constexpr Term kPropEnumTermDuplexUsePrinterSettings{u"UsePrinterSettings", u"ИспользоватьНастройкиПринтера"};

/// Whether the margins of facing pages mirror each other.
enum class PagePlacementAlternation : int32_t { Auto, DontUse, MirrorOnLeft, MirrorOnTop };

inline constexpr GUID kPagePlacementAlternationTypeId = "299b9960-7d0d-4745-a0df-26c78b107093"_guid;
inline constexpr GUID kPagePlacementAlternationFactoryTypeId = "a7697b45-29d8-477b-a106-d2ce55cd2c4f"_guid;
inline constexpr GUID kPagePlacementAlternationFactoryClsid = "d20103a6-bf97-4912-91f7-d954ef1a68ea"_guid;

inline constexpr Term kPropEnumTermPageMarginType{u"PagePlacementAlternation", u"ЧередованиеРасположенияСтраниц"};
inline constexpr Term kPropEnumTermPageMarginTypeAuto{u"Auto", u"Авто"};
inline constexpr Term kPropEnumTermPageMarginTypeUsual{u"DontUse", u"НеИспользовать"};
inline constexpr Term kPropEnumTermPageMarginTypeMirrorLeft{u"MirrorOnLeft", u"ЗеркальноСлева"};
inline constexpr Term kPropEnumTermPageMarginTypeMirrorTop{u"MirrorOnTop", u"ЗеркальноСверху"};

enum class RepresentableDocumentBatchFileType : int32_t { DOCX, HTML4, HTML5, ODS, PDF, TXT, XLS, XLSX };

inline constexpr GUID kRepresentableDocumentBatchFileTypeTypeId = "cb662655-d7c2-4f89-977b-73a7fb4aed78"_guid;
inline constexpr GUID kRepresentableDocumentBatchFileTypeFactoryTypeId = "33210471-0a9e-408d-a6fb-873fb08c02f2"_guid;
inline constexpr GUID kRepresentableDocumentBatchFileTypeFactoryClsid = "b6bbc140-46e2-49a3-aa28-31e894b37db1"_guid;

inline constexpr Term kRepresentableDocumentBatchFileType{u"RepresentableDocumentBatchFileType",
                                                          u"ТипФайлаПакетаОтображаемыхДокументов"};
inline constexpr Term kRepresentableDocumentBatchFileTypeDOCX{u"DOCX", u"DOCX"};
inline constexpr Term kRepresentableDocumentBatchFileTypeHTML4{u"HTML4", u"HTML4"};
inline constexpr Term kRepresentableDocumentBatchFileTypeHTML5{u"HTML5", u"HTML5"};
inline constexpr Term kRepresentableDocumentBatchFileTypeODS{u"ODS", u"ODS"};
inline constexpr Term kRepresentableDocumentBatchFileTypePDF{u"PDF", u"PDF"};
inline constexpr Term kRepresentableDocumentBatchFileTypeTXT{u"TXT", u"TXT"};
inline constexpr Term kRepresentableDocumentBatchFileTypeXLS{u"XLS", u"XLS"};
inline constexpr Term kRepresentableDocumentBatchFileTypeXLSX{u"XLSX", u"XLSX"};

}  // namespace vorn
