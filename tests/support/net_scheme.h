#pragma once

#include <vorn/url/scheme_base.h>

namespace vorn::test {

/// A handler with the generic grammar and no files.
class NetScheme final : public Implements<NetScheme, SchemeImpl<IScheme>> {
 public:
  explicit NetScheme(std::u16string_view name = u"net") : Implements(name) {}

  using Implements::refcount;
  using SchemeBase::setFragmentOnRequest;
};

}  // namespace vorn::test
