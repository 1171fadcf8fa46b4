/*
 * Builds COMTypeException in its two kinds, one from an HRESULT with a type name and one from a
 * CLSID, each with a message formatted from the module's own texts, and stores or restores the
 * kind and the HRESULT with the exception's record.
 */
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_type_exception.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/exception_record.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

const ExceptionClass<COMTypeException> kCOMTypeExceptionClass;

}  // namespace

COMTypeException::COMTypeException(HRESULT hr, std::u16string_view typeName)
    : ExceptionOf(format_own_wstring("IDS_EXCEPTION_COMTYPE_GENERIC", WString(typeName).c_str(),
                                     COMException::errorDescription(hr).c_str())),
      kind_(Kind::Generic),
      hresult_(hr) {}

COMTypeException::COMTypeException(const CLSID& clsid)
    : ExceptionOf(format_own_wstring("IDS_EXCEPTION_COMTYPE_TYPENAMEMISSING", to_string(clsid).c_str(), u"")),
      kind_(Kind::TypeNameMissing) {}

// Writes kind_ before hresult_, the order in which deserialize reads them; a change to one list
// needs the same change in the other.
void COMTypeException::serialize(IOutPersistenceStorage* storage) const {
  put_exception_record(storage, *this, kind_, hresult_);
}

void COMTypeException::deserialize(IInPersistenceStorage* storage) {
  get_exception_record(storage, *this, kind_, hresult_);
}

}  // namespace vorn
