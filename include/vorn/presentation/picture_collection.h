#pragma once

#include <array>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/source_place.h>
#include <vorn/base/strings.h>
#include <vorn/objects/object_version.h>
#include <vorn/presentation/picture.h>
#include <vorn/resources/texts.h>
#include <vorn/values/composite_id.h>

namespace vorn {

struct SCOM_Process;

/// What the collection tells of a picture besides the picture itself.
struct PictureInfo {
  /// English, Russian and two further names, empty unless given.
  std::array<WString, 4> names;
  ResourceText description{.literal = true};
  /// Carried for the users of the collection; it means nothing to the collection.
  uint32_t flags = 0;
};

/// A reference into the collection: kind 1 names a picture of it.
struct PictureRef {
  int32_t kind = 0;
  CompositeID id;
};

/// The named pictures of a process, in registration order.
struct VORN_API IOxPictureCol : IUnknown {
  static constexpr GUID kIid = "7565fdf9-36f1-48d2-a034-72a5c2fe1a0d"_guid;

  /// Name `index` (0 English, 1 Russian, 2 and 3 further) of the picture, valid as long as the process; null for an id
  /// that is not registered or an index outside 0 to 3.
  virtual const char16_t* name(const CompositeID& id, int index) = 0;
  virtual uint32_t count() = 0;
  /// kNullCompositeID at or past `count`.
  virtual CompositeID idAt(uint32_t position) = 0;
  /// By the English or the Russian name, in any letter case.
  virtual bool findByName(const WString& name, CompositeID& id) = 0;
  /// A copy of the picture; for an id that is not registered only the kind becomes empty.
  virtual void getPicture(const CompositeID& id, OxPicture& picture) = 0;
  /// Leaves `info` as it was for an id that is not registered.
  virtual bool getInfo(const CompositeID& id, PictureInfo& info) = 0;
  virtual GUID collectionGuid() = 0;
  virtual ObjectVersion version() = 0;
  /// The picture that a reference names, without its id and its data; empty for any other kind.
  virtual OxPicture resolve(const PictureRef& ref) = 0;
};

/// The collection together with its registration.
struct VORN_API IOxPictureColService : IOxPictureCol {
  static constexpr GUID kIid = "af113120-8094-41ec-8b8f-64e3f425cf4a"_guid;
  using Base = IOxPictureCol;

  /// A later registration of an id or a name takes the place of the earlier one in lookups; both stay in the order.
  virtual void registerPicture4(const CompositeID& id, const WString& englishName, const WString& russianName,
                                const WString& thirdName, const WString& fourthName, const ResourceText& description,
                                const URL& url, bool hasCell, const Point& cell, bool hasPixel, const Point& pixel,
                                uint32_t flags) = 0;
  virtual void registerPicture(const CompositeID& id, const WString& englishName, const WString& russianName,
                               const ResourceText& description, const URL& url, bool hasCell, const Point& cell,
                               bool hasPixel, const Point& pixel, uint32_t flags) = 0;
};

inline constexpr GUID kPictureColServiceClsid = "a23e6055-c7ec-4285-8431-648376a750fd"_guid;
/// Any code may create it: it forwards to the collection of the current process, and acts as an empty collection
/// without one.
inline constexpr GUID kPictureColProxyClsid = "4eb96aa2-9296-4c42-b0f6-55dd200d73cc"_guid;
inline constexpr GUID kPictureCollectionGuid = "69894197-8947-4b1e-a8b9-460b019c22c9"_guid;

/// A text of this module's own bundle.
inline ResourceText make_resource_text(const char* key) noexcept {
  return {.literal = false, .module = kOwnModuleName, .key = key, .expand = false};
}

/// The collection of the current process; null on a thread without one.
VORN_API IOxPictureColService* get_picture_col_service();

/// Enters the pictures that come with the module into the collection of `process`, once, at its start. Raises
/// IllegalStateException when the process has no collection.
VORN_API void register_standard_pictures(SCOM_Process& process);

/// The first picture, in registration order, whose English or Russian name is `code` exactly, letter case included;
/// kNullCompositeID when there is none.
VORN_API CompositeID get_picture_id_by_code(IOxPictureCol* collection, const WString& code);

}  // namespace vorn
