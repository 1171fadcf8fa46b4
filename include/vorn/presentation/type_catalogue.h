#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

// How the user interface learns the types that modules describe: their names, pictures, groups and field widths, and
// which of them fit each place. Modules register providers under the catalogue's IID as category; the catalogue
// multicaster asks all of them as if they were one.

namespace vorn {

class TypeDomainPattern;
struct IValueFieldInfo;

/// One type as the user interface shows it.
struct TypeCatalogueRecord {
  GUID type{};
  WString name;
  int32_t code = 0;
  int32_t subCode = 0;
  InterfacePtr<IUnknown> picture;
  uint32_t width = 0;  ///< In characters; 0 proposes none.
  bool flags[7] = {};
  WString group;  ///< Empty for a type listed in no group.
};

struct VORN_API ITypeCatalogue : IUnknown {
  static constexpr GUID kIid = "56898f54-ff42-4894-9232-c001c82a5581"_guid;

  /// Appends the types that fit the place named by `category`; the null GUID stands for every place.
  virtual void getTypes(const GUID& category, int32_t language, halvo::Vector<TypeCatalogueRecord>& out) = 0;
  virtual bool getTypeInfo(const GUID& type, int32_t language, TypeCatalogueRecord& out) = 0;
  /// Kept for providers of other modules; the meaning is theirs.
  virtual bool reservedQuery(const void* first, const void* second) = 0;
  /// At most 50.
  virtual uint32_t getDefaultWidth(const TypeDomainPattern& pattern) = 0;
  virtual InterfacePtr<IValueFieldInfo> getValueFieldInfo(const GUID& type, uint8_t flag) = 0;
  /// Kept for providers of other modules; the meaning is theirs.
  virtual InterfacePtr<IUnknown> reservedObject(const void* argument) = 0;
  /// Kept for providers of other modules; the meaning is theirs.
  virtual bool reservedCheck(const void* first, const void* second, const void* third) = 0;
  virtual bool getTypeMask(const GUID& type, uint32_t& out) = 0;
  /// Whether values of the type can be checked for being filled.
  virtual bool supportsFillCheck(const GUID& type, bool& out) = 0;
};

struct VORN_API ITypeCatalogueSetup : IUnknown {
  static constexpr GUID kIid = "3d66048f-819e-4bd0-b50b-f963e0f0b668"_guid;

  /// Hands in an object of the kind that the GUID names; a provider ignores kinds it doesn't use.
  virtual void setObject(IUnknown* object, const GUID& kind) = 0;
};

/// The class of the multicaster, which answers ITypeCatalogue and ITypeCatalogueSetup for every provider that the
/// current process had when it was made.
inline constexpr GUID kTypeCatalogueMulticasterClsid = "6a22c14b-4ba7-492b-8fcb-0fc34027d43a"_guid;

}  // namespace vorn
