#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/style.h>
#include <vorn/values/composite_id.h>

// The standard style is the built-in last style of every lookup: the 34 standard items, with defaults that depend on
// the standard style variant. Variants 2 and 4, 8 and 16, and 32 each lay their own values over those below; any
// other number reads the base values.

namespace vorn {

/// The items and layered defaults of the standard style. One object per process, never changed once made, so any
/// thread may read it. Ids with a GUID, unknown negative ids and aliases outside 0 to 12 read as false and leave the
/// out value as it was.
struct VORN_API IStandardStyleCatalogue : IUnknown {
  static constexpr GUID kIid = "85aaf6a8-e975-472f-a149-e34aeb6bd1c3"_guid;

  /// An alias, 0 to 12, reads as a style-item value that names the item it stands for.
  virtual bool getFont(int32_t variant, const CompositeID& id, Font& font) = 0;
  virtual bool getColor(int32_t variant, const CompositeID& id, Color& color) = 0;
  /// Aliases are those of the base, whatever the variant.
  virtual bool getBorder(int32_t variant, const CompositeID& id, OxBorder& border) = 0;
  /// The standard items without `parent`; with one, a new description of the parent's items followed by the standard
  /// ones that it doesn't list.
  virtual InterfacePtr<IOxStyleDescription> getDescription(IOxStyleDescription* parent) = 0;
};

/// The variant of one standard style object.
struct VORN_API IStandardStyleVariant : IUnknown {
  static constexpr GUID kIid = "d113b34c-45dc-45e7-a8a5-b58c18cbb5b8"_guid;

  /// 0 follows the presentation service's current variant. Any thread may set it while others read the style.
  virtual void setVariant(uint32_t variant) = 0;
  virtual uint32_t getVariant() = 0;
};

/// The catalogue, one per process; it refuses an outer object.
inline constexpr GUID kStandardStyleCatalogueClsid = "86ed70b6-c095-448a-9639-12e1e330fee5"_guid;
/// A standard style: IOxStyle and IStandardStyleVariant, a new object each time. Its creation fails with E_FAIL
/// without a current process.
inline constexpr GUID kStandardStyleClsid = "fbcf4859-ccc5-4be7-8afe-a97d2ed1b194"_guid;

/// The catalogue of the current process; null without one.
VORN_API InterfacePtr<IStandardStyleCatalogue> get_standard_style_catalogue();

}  // namespace vorn
