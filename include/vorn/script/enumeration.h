#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include <vorn/scom/class_map.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/value.h>

// A script enumeration is one table and one line:
//
//     enum class Season : int32_t { Winter = 0, Summer = 1 };
//     constexpr GUID kSeasonTypeId = "dff56961-c5f6-4182-bc14-8bd3afef3a34"_guid;  // the items' type
//
//     constexpr EnumerationTable kSeason{
//         .name = {u"Season", u"ВремяГода"},
//         .id = kSeasonTypeId,
//         .factoryTypeId = "271f87b9-2280-4e94-911c-b2c4386edb6b"_guid,  // the enumeration object's type
//         .factoryId = "5e0c9a34-7d21-4b8f-9c36-e1a47f2d08b5"_guid,      // its class
//         .items = {{Season::Winter, {u"Winter", u"Зима"}}, {Season::Summer, {u"Summer", u"Лето"}}},
//     };
//     const EnumerationClass kSeasonClass{kSeason};
//
// Native code makes an item's value with enum_value() and reads one with get_enum() of <vorn/script/arguments.h>.

namespace vorn {

/// The class-map category of the types of enumeration items, whose ID is that of IEmptyCheck: the fill check finds
/// the types that it may ask in it.
inline constexpr GUID kEnumerationCategory = IEmptyCheck::kIid;

/// The enumeration object: what the enumeration's name stands for in a script. Its properties are the items.
struct VORN_API IEnumValFactory : IUnknown {
  static constexpr GUID kIid = "a89a27ea-9190-4f45-ba27-b6a3287e26a8"_guid;

  /// The first item with that number; Undefined if there is none.
  virtual Value getValue(int32_t number) = 0;

  /// The item 0, or else the first.
  virtual Value getDefaultValue() = 0;

  /// Replaces the contents of `out` with the items in their order.
  virtual void getValues(std::vector<Value>& out) = 0;
};

/// The type of an enumeration's items.
struct VORN_API IEnumValType : IUnknown {
  static constexpr GUID kIid = "53e74331-6764-4f49-a1fc-a007732f6f6e"_guid;

  /// From the current process; null if it can't be had.
  virtual InterfacePtr<IEnumValFactory> enumValFactory() = 0;
};

/// The number of an item, given as an integer or as a C++ enumerator.
struct EnumNumber {
  constexpr EnumNumber(int32_t number) noexcept : value(number) {}

  template <class E>
    requires std::is_enum_v<E>
  constexpr EnumNumber(E enumerator) noexcept : value(static_cast<int32_t>(enumerator)) {}

  int32_t value;
};

/// An item of the enumeration whose type is `enumType`. Undefined if it has none with that number, or if the current
/// process lacks the enumeration.
VORN_API Value enum_value(const GUID& enumType, EnumNumber number);

struct EnumerationItem {
  EnumNumber number;
  Term name;
  const char* presentation = nullptr;  ///< A key in the module's resources. Without a text, the name is shown.
  bool deprecated = false;
};

struct EnumerationTable {
  Term name;
  GUID id;                                       ///< The type of the items.
  GUID factoryTypeId;                            ///< The type of the enumeration object.
  GUID factoryId;                                ///< The class of the enumeration object.
  std::initializer_list<EnumerationItem> items;  ///< At least one, in the order of the properties.
};

/// Puts the three classes of an enumeration in the class map. The table must outlive it.
class VORN_API EnumerationClass {
 public:
  EnumerationClass(const EnumerationTable& table, SCOM_Module& module = this_module());
  EnumerationClass(EnumerationTable&&, SCOM_Module& = this_module()) = delete;

 private:
  class VORN_API Entry final : public ClassMapEntry {
   public:
    Entry(const EnumerationTable& table, SCOM_Module& module, const GUID& clsid, ClassTraits traits);

    HRESULT createInstance(IUnknown* outer, const GUID& iid, void** out) const override;

   private:
    const EnumerationTable& table_;
    const char* moduleName_;
  };

  Entry type_;
  Entry factoryType_;
  Entry factory_;
};

}  // namespace vorn
