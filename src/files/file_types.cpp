#include <array>

#include <tsu/immortal.h>
#include <vorn/base/io/failures.h>
#include <vorn/files/file_types.h>

namespace vorn {

const WString& file_extension(FileTypes::type type) {
  using Table = std::array<WString, FileTypes::Svg - FileTypes::None + 1>;
  static const tsu::Immortal<Table> extensions(Table{u"",    u"txt", u"oxs", u"xml", u"bin", u"html", u"png",
                                                     u"jpg", u"ico", u"cur", u"gif", u"oxc", u"bmp",  u"tif",
                                                     u"emf", u"wmf", u"zip", u"oxp", u"oxr", u"svg"});
  if (type < FileTypes::None || type > FileTypes::Svg) throw_illegal_argument();
  return (*extensions)[static_cast<size_t>(type - FileTypes::None)];
}

}  // namespace vorn
