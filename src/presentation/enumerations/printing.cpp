#include <vorn/presentation/enumerations/printing.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kPageOrientation{
    .name = kPropEnumTermPageOrientation,
    .id = kPageOrientationTypeId,
    .factoryTypeId = kPageOrientationFactoryTypeId,
    .factoryId = kPageOrientationFactoryClsid,
    .items = {{PageOrientation::Portrait, kPropEnumTermPageOrientationPortrait, "IDS_PO_PORTRAIT"},
              {PageOrientation::Landscape, kPropEnumTermPageOrientationLandscape, "IDS_PO_LANDSCAPE"}},
};
const EnumerationClass kPageOrientationClass{kPageOrientation};

constexpr EnumerationTable kUseOutput{
    .name = {u"UseOutput", u"ИспользованиеВывода"},
    .id = kUseOutputTypeId,
    .factoryTypeId = kUseOutputFactoryTypeId,
    .factoryId = kUseOutputFactoryClsid,
    .items = {{UseOutput::Auto, {u"Auto", u"Авто"}, "IDS_USEOUTPUT_AUTO"},
              {UseOutput::Enable, {u"Enable", u"Разрешить"}, "IDS_USEOUTPUT_ENABLE"},
              {UseOutput::Disable, {u"Disable", u"Запретить"}, "IDS_USEOUTPUT_DISABLE"}},
};
const EnumerationClass kUseOutputClass{kUseOutput};

constexpr EnumerationTable kPrintDialogUseMode{
    .name = {u"PrintDialogUseMode", u"РежимИспользованияДиалогаПечати"},
    .id = kPrintDialogUseModeTypeId,
    .factoryTypeId = kPrintDialogUseModeFactoryTypeId,
    .factoryId = kPrintDialogUseModeFactoryClsid,
    .items = {{PrintDialogUseMode::Use, {u"Use", u"Использовать"}, "IDS_UPDM_USE"},
              {PrintDialogUseMode::DontUse, {u"DontUse", u"НеИспользовать"}, "IDS_UPDM_NOTUSE"}},
};
const EnumerationClass kPrintDialogUseModeClass{kPrintDialogUseMode};

constexpr EnumerationTable kDuplexPrintingType{
    .name = kPropEnumTermDuplexType,
    .id = kDuplexPrintingTypeTypeId,
    .factoryTypeId = kDuplexPrintingTypeFactoryTypeId,
    .factoryId = kDuplexPrintingTypeFactoryClsid,
    .items = {{DuplexPrintingType::None, kPropEnumTermDuplexTypeNone, "IDS_DT_NONE"},
              {DuplexPrintingType::FlipPagesLeft, kPropEnumTermDuplexTypeVertical, "IDS_DT_VERTICAL"},
              {DuplexPrintingType::FlipPagesUp, kPropEnumTermDuplexTypeHorizontal, "IDS_DT_HORIZONTAL"},
              {DuplexPrintingType::UsePrinterSettings, kPropEnumTermDuplexUsePrinterSettings,
               "IDS_DT_USEPRINTERSETTINGS"}},
};
const EnumerationClass kDuplexPrintingTypeClass{kDuplexPrintingType};

constexpr EnumerationTable kPagePlacementAlternation{
    .name = kPropEnumTermPageMarginType,
    .id = kPagePlacementAlternationTypeId,
    .factoryTypeId = kPagePlacementAlternationFactoryTypeId,
    .factoryId = kPagePlacementAlternationFactoryClsid,
    .items = {{PagePlacementAlternation::Auto, kPropEnumTermPageMarginTypeAuto, "IDS_PMT_AUTO"},
              {PagePlacementAlternation::DontUse, kPropEnumTermPageMarginTypeUsual, "IDS_PMT_USUAL"},
              {PagePlacementAlternation::MirrorOnLeft, kPropEnumTermPageMarginTypeMirrorLeft, "IDS_PMT_MIRRORLEFT"},
              {PagePlacementAlternation::MirrorOnTop, kPropEnumTermPageMarginTypeMirrorTop, "IDS_PMT_MIRRORTOP"}},
};
const EnumerationClass kPagePlacementAlternationClass{kPagePlacementAlternation};

constexpr EnumerationTable kBatchFileType{
    .name = kRepresentableDocumentBatchFileType,
    .id = kRepresentableDocumentBatchFileTypeTypeId,
    .factoryTypeId = kRepresentableDocumentBatchFileTypeFactoryTypeId,
    .factoryId = kRepresentableDocumentBatchFileTypeFactoryClsid,
    .items = {{RepresentableDocumentBatchFileType::DOCX, kRepresentableDocumentBatchFileTypeDOCX,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_DOCX"},
              {RepresentableDocumentBatchFileType::HTML4, kRepresentableDocumentBatchFileTypeHTML4,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_HTML4"},
              {RepresentableDocumentBatchFileType::HTML5, kRepresentableDocumentBatchFileTypeHTML5,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_HTML5"},
              {RepresentableDocumentBatchFileType::ODS, kRepresentableDocumentBatchFileTypeODS,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_ODS"},
              {RepresentableDocumentBatchFileType::PDF, kRepresentableDocumentBatchFileTypePDF,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_PDF"},
              {RepresentableDocumentBatchFileType::TXT, kRepresentableDocumentBatchFileTypeTXT,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_TXT"},
              {RepresentableDocumentBatchFileType::XLS, kRepresentableDocumentBatchFileTypeXLS,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_XLS"},
              {RepresentableDocumentBatchFileType::XLSX, kRepresentableDocumentBatchFileTypeXLSX,
               "IDS_EPRESENTABLEDOCUMENTBATCHFILETYPE_XLSX"}},
};
const EnumerationClass kBatchFileTypeClass{kBatchFileType};

}  // namespace
}  // namespace vorn
