#include <vorn/automation/com_exception.h>
#include <vorn/errors/description.h>
#include <vorn/errors/exception_class.h>
#include <vorn/text/printf.h>

namespace vorn {
namespace {

constexpr uint32_t kInterfaceCodes = 0x80040200;
constexpr uint32_t kLastInterfaceCode = 0x8004FFFF;
constexpr uint32_t kFirstDispatchError = 0x200;

const ExceptionClass<COMException> kCOMExceptionClass;

}  // namespace

COMException::COMException(HRESULT hr) : CodedException(hr, hr == S_OK ? WString() : errorDescription(hr)) {}

WString COMException::errorDescription(HRESULT hr) {
  WString text;
  if (os_detail(hr, text)) return text;
  text = WString();
  const auto code = static_cast<uint32_t>(hr);
  if (code > kInterfaceCodes && code <= kLastInterfaceCode) {
    string_printf(text, u"IDispatch error #%d", static_cast<int>((code & 0xFFFF) - kFirstDispatchError));
  } else {
    string_printf(text, u"Unknown error 0x%X", code);
  }
  return text;
}

}  // namespace vorn
