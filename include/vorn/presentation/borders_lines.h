#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/base/sync/mutex.h>

namespace vorn {

/// The script type of the values that name the types of both built-in border classes.
inline constexpr GUID kControlBorderTypeValueTypeId = "9b9170c8-87a0-4ab9-b17a-2359432d3873"_guid;
/// The built-in border class that adds Rounded to the types of the ControlBorder class.
inline constexpr GUID kRoundedControlBorderClassId = "cf48d3ca-5bd4-45b9-bb8f-a0922a8335f2"_guid;

struct BordersLinesClassInfo {
  /// What borders and lines name the class by.
  GUID classID;
  /// The script type of the values that name the class's types.
  GUID valueTypeID;
  WString englishName;
  WString russianName;
  WString name;
  WString description;
};

struct BordersLinesTypeInfo {
  WString englishName;
  WString russianName;
  WString presentation;
  WString description;
  /// The largest width that a border or line of the type may have.
  int32_t maxWidth = 1;
};

/// A class of borders or lines: its names and those of its types.
struct VORN_API IBordersLinesClass : IUnknown {
  static constexpr GUID kIid = "b35d4824-18e5-4df0-90dd-faa63020f65f"_guid;

  virtual void getInfo(BordersLinesClassInfo& info) = 0;
  virtual int32_t getTypeCount() = 0;
  /// The type number at `index`; 1, the single border, outside the range.
  virtual int32_t getTypeAt(int32_t index) = 0;
  /// Any number that is not a type of the class is described as the single border.
  virtual void getTypeInfo(int32_t type, BordersLinesTypeInfo& info) = 0;
  /// Whether a line of the class may have a gap.
  virtual bool isGapAllowed() = 0;
};

/// The classes of borders or of lines that the modules of a process have registered, in registration order.
struct VORN_API IBordersLinesClassRegistry : IUnknown {
  /// Keeps every class given, even one given before or one of a class id already known.
  virtual void registerClass(IBordersLinesClass* linesClass) = 0;
  /// The first class for an index of 0 or below; null past the end.
  virtual InterfacePtr<IBordersLinesClass> getClassAt(int32_t index) = 0;
  /// The earliest class of that class id, or null.
  virtual InterfacePtr<IBordersLinesClass> findClass(const GUID& classID) = 0;
  /// The earliest class whose types are values of that script type, or null.
  virtual InterfacePtr<IBordersLinesClass> findClassByValueType(const GUID& valueTypeID) = 0;
  /// May be one behind a registration on another thread.
  virtual uint32_t getClassCount() = 0;
  /// The lock of every call above, to make several of them one step. A thread that holds it may still call them all.
  /// A service shares the identity of its process, so the lock is reached here rather than by its interface id.
  virtual IMutex& getMutex() = 0;
};

struct VORN_API IBorderClassRegistry : IBordersLinesClassRegistry {
  static constexpr GUID kIid = "b5efe0a9-786b-49e4-8c76-4c17fa2a145a"_guid;
};

struct VORN_API ILineClassRegistry : IBordersLinesClassRegistry {
  static constexpr GUID kIid = "4cd40c05-627a-4c45-92a6-5be0f2e3dc9f"_guid;
};

inline constexpr GUID kBorderClassRegistryClsid = "54091c34-c15d-486c-96d9-f71f15700662"_guid;
inline constexpr GUID kLineClassRegistryClsid = "06ef41b4-2aea-46c3-a7a3-8125ccb64b5c"_guid;

struct SCOM_Process;

/// The registries of `process`; null for a null process.
VORN_API IBorderClassRegistry* query_border_class_registry(SCOM_Process* process);
VORN_API ILineClassRegistry* query_line_class_registry(SCOM_Process* process);

/// The registries of the current process; null on a thread without one.
VORN_API IBorderClassRegistry* get_border_class_registry();
VORN_API ILineClassRegistry* get_line_class_registry();

/// Registers the ControlBorder class and then the one with Rounded.
VORN_API void register_standard_border_classes(IBordersLinesClassRegistry& registry);

}  // namespace vorn
