#pragma once

#include <string_view>

#include <vorn/errors/exception.h>

namespace vorn {

/// No registered type has the GUID or the name.
class VORN_API TypeException : public ExceptionOf<TypeException> {
 public:
  static constexpr GUID kClsid = "96a351f3-7957-48c1-80f4-80ac15b233da"_guid;

  TypeException() = default;
  explicit TypeException(const GUID& clsid);
  explicit TypeException(std::u16string_view name);
};

}  // namespace vorn
