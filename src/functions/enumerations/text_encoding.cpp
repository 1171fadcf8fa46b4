#include <vorn/functions/enumerations/text_encoding.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kTextEncoding{
    .name = kTextEncodingTerm,
    .id = kTextEncodingTypeId,
    .factoryTypeId = kTextEncodingFactoryTypeId,
    .factoryId = kTextEncodingFactoryClsid,
    .items = {{TextEncoding::UTF16, {u"UTF16", u"UTF16"}},
              {TextEncoding::UTF8, {u"UTF8", u"UTF8"}},
              {TextEncoding::ANSI, {u"ANSI", u"ANSI"}},
              {TextEncoding::OEM, {u"OEM", u"OEM"}},
              {TextEncoding::System, {u"System", u"Системная"}}},
};
const EnumerationClass kTextEncodingClass{kTextEncoding};

}  // namespace
}  // namespace vorn
