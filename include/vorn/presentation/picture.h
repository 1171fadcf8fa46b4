#pragma once

#include <cstdint>
#include <utility>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/io/url.h>
#include <vorn/base/strings.h>
#include <vorn/presentation/geometry.h>
#include <vorn/values/composite_id.h>

namespace vorn {

struct IFile;
struct IFileEx;
struct IInPersistenceStorage;
struct IOutPersistenceStorage;

/// The bytes of an absolute picture, shared by every value that shows it. The class also answers IPersistentObject
/// (an empty list and one binary part holding the bytes) and IFilePositionOwner.
struct IOxPicture : IUnknown {
  static constexpr GUID kIid = "a642a571-e2e8-11d4-a8fb-0050ba849130"_guid;

  /// A new read-only file over the bytes, with its own position; null when there are none. Files on one object may
  /// be read from several threads.
  virtual InterfacePtr<IFileEx> getFile() = 0;
  /// Names these bytes: a new GUID each time an object is filled, the null GUID when none could be made.
  virtual const GUID* guid() = 0;
};

inline constexpr GUID kOxPictureDataClsid = "a642a572-e2e8-11d4-a8fb-0050ba849130"_guid;

/// Which picture to show: none, a picture of the picture collection, a picture at a URL, or one whose bytes travel
/// with the value. Only the field of the kind names the picture; the others are kept, stored and compared as well.
struct VORN_API OxPicture {
  enum Kind : int32_t { Empty = 0, Library = 1, AtUrl = 2, Absolute = 3 };

  OxPicture() noexcept = default;
  explicit OxPicture(const URL& url) : kind(AtUrl), url(url) {}
  explicit OxPicture(const CompositeID& id) noexcept : kind(Library), id(id), hasPixel(false) {}
  OxPicture(int32_t kind, const CompositeID& id, const URL& url, IOxPicture* data, const Point& pixel, bool hasPixel,
            bool hasCell, const Point& cell, const WString& attributes)
      : kind(kind),
        id(id),
        url(url),
        data(data),
        pixel(pixel),
        hasPixel(hasPixel),
        hasCell(hasCell),
        cell(cell),
        attributes(attributes) {}
  OxPicture(const OxPicture&) = default;
  OxPicture& operator=(const OxPicture&) = default;
  /// Takes the bytes and the attributes; the source keeps copies of its other fields. Copying the id and the URL
  /// allocates, so neither move is noexcept.
  OxPicture(OxPicture&& other)  // NOLINT(performance-noexcept-move-constructor)
      : kind(other.kind),
        id(other.id),
        url(other.url),
        data(std::move(other.data)),
        pixel(other.pixel),
        hasPixel(other.hasPixel),
        hasCell(other.hasCell),
        cell(other.cell),
        attributes(std::move(other.attributes)) {}
  OxPicture& operator=(OxPicture&& other);  // NOLINT(performance-noexcept-move-constructor)
  ~OxPicture() = default;

  /// Two empty pictures are always equal; absolute ones compare their bytes unless they share them.
  bool operator==(const OxPicture& other) const;
  /// The points that are in use, and the attributes as parameters, whose values ignore case.
  bool compareAttribs(const OxPicture& other) const;

  int32_t kind = Empty;
  CompositeID id;
  URL url;
  InterfacePtr<IOxPicture> data;
  Point pixel = kLastPixel;
  /// Whether `pixel` counts.
  bool hasPixel = true;
  /// Whether `cell` counts.
  bool hasCell = false;
  /// The column and row of the picture in a file that holds several side by side.
  Point cell = kLastPixel;
  /// A parameter string, such as "A=1;b=X".
  WString attributes;
};

/// As ==, except that absolute pictures are equal only when they share their bytes.
VORN_API bool equalOxPicture(const OxPicture& a, const OxPicture& b);
/// Agrees with equalOxPicture(). That of an absolute picture depends on where its bytes lie, so it is never stored.
VORN_API int32_t hash_OxPicture(const OxPicture& picture);

/// Writes the picture's record, the bytes of an absolute one to a binary part (see docs/formats/presentation.md).
VORN_API void to_storage(IOutPersistenceStorage* storage, const OxPicture& picture);
/// Reads a record of any version into `picture`. What an old version lacks keeps its value, and so does the data of
/// a record that is not of an absolute picture. On failure the fields read so far keep their new values.
VORN_API void from_storage(IInPersistenceStorage* storage, OxPicture& picture);

/// Bytes over a copy of the file from its position to its end. A copy beyond 131072 bytes goes to disk, which needs
/// a current process.
VORN_API InterfacePtr<IOxPicture> create_ox_picture_with_copy_file(IFile* file);
/// Bytes over the file itself, from its position to its end; the file must not change afterwards. It is left where
/// it stood.
VORN_API InterfacePtr<IOxPicture> create_ox_picture_direct(IFileEx* file);
/// Over the file itself when it can seek, else over a copy.
VORN_API InterfacePtr<IOxPicture> create_ox_picture_direct(IFile* file);
/// What create_ox_picture_direct(IFileEx*) gives.
VORN_API InterfacePtr<IOxPicture> make_ox_picture_over_file(IFileEx* file);

/// ".png", ".jpg" or ".bmp" by the first two bytes from the position; empty for anything else and for null. The file
/// is left at its start.
VORN_API WString determine_pic_file_extension(IFileEx* file);
/// The same by four bytes, knowing ".gif", ".ico" and ".cur" as well.
VORN_API WString determine_pic_file_extension_ext(IFileEx* file);

}  // namespace vorn
