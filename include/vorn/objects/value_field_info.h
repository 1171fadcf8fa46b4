#pragma once

#include <cstdint>

#include <vorn/script/value_changes.h>
#include <vorn/values/type_domain_pattern.h>

namespace vorn {

struct ValueFieldInfo {
  WString englishName;
  WString russianName;
  WString description;  ///< In the thread's resource locale.
  TypeDomainPattern types;
  bool flag = false;  ///< Other modules give it its meaning; this one never sets it.
};

/// Tells the user interface which fields IValueFieldAccess reaches. A value and its type object answer alike.
struct VORN_API IValueFieldInfo : IUnknown {
  static constexpr GUID kIid = "174fd971-df4e-4b5e-9ec6-a05527338a45"_guid;

  virtual int32_t getFieldCount() = 0;
  /// The whole value for a position past the last field.
  virtual ValueFieldRecord getField(uint32_t position) = 0;
  virtual ValueFieldRecord getWholeValueField() = 0;
  /// False for what is not one of the fields.
  virtual bool describeField(const ValueFieldRecord& field, ValueFieldInfo& info) = 0;
};

/// The type object of StandardPeriod or StandardBeginningDate. Null if the current process can't create that class, or
/// if it describes no fields.
VORN_API InterfacePtr<IValueFieldInfo> create_standard_period_type_object(const GUID& clsid);

}  // namespace vorn
