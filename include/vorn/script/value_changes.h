#pragma once

#include <vorn/script/connection_point.h>
#include <vorn/values/composite_id.h>
#include <vorn/values/interfaces.h>

// How the user interface edits a mutable value field by field, and hears that it has changed.

namespace vorn {

/// Names a field of a value, by a number and perhaps a GUID.
using ValueFieldRecord = CompositeID;

/// Stands for the value as a whole.
inline constexpr ValueFieldRecord kWholeValueField{-1};

/// Never throws for a field or a value that the object doesn't take.
struct VORN_API IValueFieldAccess : IUnknown {
  static constexpr GUID kIid = "c7e20adb-7d36-40a1-bd51-10830bd48be5"_guid;

  virtual void setFieldValue(const ValueFieldRecord& field, const GenericValue& value) = 0;
  virtual void getFieldValue(const ValueFieldRecord& field, GenericValue& out) = 0;
  virtual bool hasField(const ValueFieldRecord& field) = 0;
  virtual bool isFieldReadOnly(const ValueFieldRecord& field) = 0;
};

struct VORN_API IValueChangeSink : IUnknown {
  static constexpr GUID kIid = "2be72336-2a69-460c-9969-02fa982c8249"_guid;

  virtual void changed() = 0;
};

struct VORN_API IValueFieldChangeSink : IUnknown {
  static constexpr GUID kIid = "876acdd1-d1a3-48dc-8f87-3a9c5db9bc41"_guid;

  virtual void fieldChanged(const ValueFieldRecord* field) = 0;
};

/// Tells those sinks of the point that answer IValueChangeSink. A change that one of them makes meanwhile is not
/// reported. If one throws, the rest aren't told.
VORN_API void fire_change_notifications(ConnectionPoint& point);

/// The same for IValueFieldChangeSink.
VORN_API void fire_field_change_notifications(ConnectionPoint& point, const ValueFieldRecord* field);

}  // namespace vorn
