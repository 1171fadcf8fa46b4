#include <vorn/functions/fill_checking.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kFillChecking{
    .name = {u"FillChecking", u"ПроверкаЗаполнения"},
    .id = kFillCheckingTypeId,
    .factoryTypeId = kFillCheckingFactoryTypeId,
    .factoryId = kFillCheckingFactoryClsid,
    .items = {{FillChecking::DontCheck, {u"DontCheck", u"НеПроверять"}, "IDS_FILLCHECK_MDENUM_DONOTCHECK"},
              {FillChecking::ShowError, {u"ShowError", u"ВыдаватьОшибку"}, "IDS_FILLCHECK_MDENUM_SHOW_ERROR"}},
};
const EnumerationClass kFillCheckingClass{kFillChecking};

}  // namespace
}  // namespace vorn
