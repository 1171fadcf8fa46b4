#pragma once

#include <halvo/vector.h>
#include <vorn/values/value.h>

// The script type KeyAndValue: the item of a loop over a map or a structure. Scripts can neither make nor change one.

namespace vorn {

inline constexpr GUID kKeyAndValueTypeId = "850afa6f-5244-482f-9729-d78ec65ff607"_guid;
inline constexpr GUID kKeyAndValueClsid = "556b08ab-8ef5-4635-9698-c19f7e52aaf3"_guid;

struct VORN_API IKeyAndValue : IUnknown {
  static constexpr GUID kIid = "4d87e4fc-64d6-463b-9df8-51a647d5b259"_guid;

  virtual void set(const GenericValue& key, const GenericValue& value) = 0;
  virtual Value key() = 0;
  virtual Value value() = 0;
};

using PairList = halvo::Vector<InterfacePtr<IKeyAndValue>>;

}  // namespace vorn
