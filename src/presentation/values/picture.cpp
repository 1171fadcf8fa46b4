#include <algorithm>
#include <iterator>
#include <string_view>

#include <vorn/base/com/implements.h>
#include <vorn/base/com/uuid.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/buffers/params_string.h>
#include <vorn/errors/exception_object.h>
#include <vorn/files/file_contents.h>
#include <vorn/files/temp_file.h>
#include <vorn/objects/binary_data.h>
#include <vorn/presentation/picture.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>

#include "presentation/values/key_fields.h"

namespace vorn {

namespace {

constexpr int32_t kPictureVersion = 4;
/// Copies of pictures up to this size stay in memory.
constexpr uint64_t kCopyMemoryLimit = 0x20000;

/// The bytes of absolute pictures, in a file of their own or in part of a file that they were given. The file has one
/// position, which this object and the read-only files on it share; whoever moves it does so under `lock_`.
class OxPictureData final
    : public ImplementsAggregatable<OxPictureData, IPersistentObject, IFilePositionOwner, IOxPicture> {
 public:
  const GUID& clsid() override { return kOxPictureDataClsid; }

  /// An empty list and a binary part with the bytes.
  void write(IOutPersistenceStorage* storage) override {
    storage->listStream()->putRecord([&] {
      const InterfacePtr<IFileEx> part = storage->binaryPartFile();
      const ExclusiveLock guard(lock_);
      if (!file_) return;
      if (holder_ != nullptr) {
        holder_ = static_cast<IFilePositionOwner*>(this);
        rewind();
      }
      copy_file(part.get(), file_.get());
      rewind();
    });
  }

  void read(IInPersistenceStorage* storage) override {
    storage->listStream()->getRecord([&] { fillWithCopy(storage->binaryPartFile().get()); });
  }

  const void* positionHolder() override { return holder_; }
  void setPositionHolder(const void* holder) override { holder_ = holder; }

  InterfacePtr<IFileEx> getFile() override {
    if (!file_) return {};
    return create_read_only_file_ex(this, &lock_, file_.get(), position_, length_);
  }

  const GUID* guid() override { return &guid_; }

  void fillWithCopy(IFile* source) {
    const InterfacePtr<IFileEx> copy = create_temp_file(kCopyMemoryLimit);
    const uint64_t length = source ? copy_file(copy.get(), source) : 0;
    copy->seek(0, SeekOrigin::Begin);
    fill(copy.get(), 0, length);
  }

  void keep(IFileEx* file) {
    const uint64_t position = file->seek(0, SeekOrigin::Current);
    const uint64_t end = file->seek(0, SeekOrigin::End);
    file->seek(static_cast<int64_t>(position), SeekOrigin::Begin);
    // A file that stands past its end holds no bytes from there.
    fill(file, position, end > position ? end - position : 0);
  }

 private:
  void fill(IFileEx* file, uint64_t position, uint64_t length) {
    file_ = InterfacePtr<IFileEx>(file);
    position_ = position;
    length_ = length;
    holder_ = nullptr;
    guid_ = create_UUID();
  }

  void rewind() { file_->seek(static_cast<int64_t>(position_), SeekOrigin::Begin); }

  IRWMutexSimpleImpl lock_;
  InterfacePtr<IFileEx> file_;
  uint64_t position_ = 0;
  uint64_t length_ = 0;
  GUID guid_;
  const void* holder_ = nullptr;
};

const ClassEntry<OxPictureData> kOxPictureDataClass{kOxPictureDataClsid};

bool same_bytes(IOxPicture* a, IOxPicture* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const InterfacePtr<IFileEx> bFile = b->getFile();
  const InterfacePtr<IFileEx> aFile = a->getFile();
  if (!aFile || !bFile) return !aFile && !bFile;
  return compare_exfiles(aFile.get(), bFile.get());
}

/// Steps 1 to 3 of both equalities; `absolute` decides pictures of that kind.
template <class Absolute>
bool equal_pictures(const OxPicture& a, const OxPicture& b, Absolute absolute) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case OxPicture::Empty:
      return true;
    case OxPicture::Library:
      return a.id == b.id && a.compareAttribs(b);
    case OxPicture::AtUrl:
      return a.url.equal(b.url) && a.compareAttribs(b);
    case OxPicture::Absolute:
      return a.compareAttribs(b) && absolute(a.data.get(), b.data.get());
    default:
      return false;
  }
}

struct Signature {
  std::string_view bytes;
  const char16_t* extension;
};

constexpr Signature kSignatures[] = {
    {"\x89\x50", u".png"},
    {"\xFF\xD8", u".jpg"},
    {"BM", u".bmp"},
    {"GIF", u".gif"},
    {{"\x00\x00\x01\x00", 4}, u".ico"},
    {{"\x00\x00\x02\x00", 4}, u".cur"},
};

/// Tries the first `signatures` by `count` bytes from the position, then rewinds the file.
WString guess_extension(IFileEx* file, size_t count, size_t signatures) {
  if (!file) return {};
  char head[4];
  size_t got = 0;
  while (got < count) {
    const size_t read = file->read(head + got, count - got);
    if (read == 0) break;
    got += read;
  }
  file->seek(0, SeekOrigin::Begin);
  const std::string_view start(head, got);
  for (size_t i = 0; i < signatures; ++i) {
    if (start.starts_with(kSignatures[i].bytes)) return kSignatures[i].extension;
  }
  return {};
}

void put_point(ListOutStream& out, const Point& point) {
  out.put(point.x);
  out.put(point.y);
}

void get_point(ListInStream& in, Point& point) {
  in.get(point.x);
  in.get(point.y);
}

void put_bytes(IOutPersistenceStorage* storage, IOxPicture* data) {
  storage->listStream()->putRecord([&] {
    const InterfacePtr<IFileEx> part = storage->binaryPartFile();
    if (!data) return;
    if (const InterfacePtr<IFileEx> file = data->getFile()) copy_file(part.get(), file.get());
  });
}

InterfacePtr<IOxPicture> get_bytes(IInPersistenceStorage* storage, uint32_t version) {
  if (version >= 2) {
    return storage->listStream()->getRecord(
        [&] { return create_ox_picture_with_copy_file(storage->binaryPartFile().get()); });
  }
  // Older records let the data object read itself; it is made here when no process offers the class.
  auto data = create_instance<IOxPicture>(kOxPictureDataClsid);
  if (!data) data = make<OxPictureData>();
  query<IPersistentObject>(data)->read(storage);
  return data;
}

}  // namespace

OxPicture& OxPicture::operator=(OxPicture&& other) {  // NOLINT(performance-noexcept-move-constructor)
  if (this == &other) return *this;
  kind = other.kind;
  id = other.id;
  url = other.url;
  data = std::move(other.data);
  pixel = other.pixel;
  hasPixel = other.hasPixel;
  hasCell = other.hasCell;
  cell = other.cell;
  attributes = std::move(other.attributes);
  return *this;
}

bool OxPicture::operator==(const OxPicture& other) const { return equal_pictures(*this, other, same_bytes); }

void add_key_fields(KeyHasher& hash, const OxPicture& picture) {
  const auto point = [&](const Point& at) {
    hash.addInteger(static_cast<uint32_t>(at.x) | uint64_t{static_cast<uint32_t>(at.y)} << 32);
  };
  hash.addInteger(static_cast<uint32_t>(picture.kind));
  // Empty pictures are equal whatever else they hold.
  if (picture.kind == OxPicture::Empty) return;
  if (picture.kind == OxPicture::Library) hash.addId(picture.id);
  if (picture.kind == OxPicture::Absolute) {
    // As same_bytes() compares them: no data, data without a file, or the file's bytes.
    const InterfacePtr<IFileEx> file = picture.data ? picture.data->getFile() : nullptr;
    hash.addInteger(!picture.data ? 0 : file ? 2 : 1);
    if (file) hash.addFile(*file);
  }
  // The attributes, as compareAttribs() compares them.
  hash.addInteger(uint64_t{picture.hasPixel} | uint64_t{picture.hasCell} << 1);
  if (picture.hasPixel) point(picture.pixel);
  if (picture.hasCell) point(picture.cell);
  hash.addInteger(picture.attributes.empty() ? 0 : 1);
  if (picture.attributes.empty()) return;
  const ParamsWString parameters(picture.attributes);
  halvo::Vector<WString> names;
  parameters.names(names);
  hash.addInteger(names.size());
  for (const WString& name : names) hash.addTextNocase(name).addTextNocase(parameters.param(name));
}

bool OxPicture::compareAttribs(const OxPicture& other) const {
  if (hasPixel != other.hasPixel || hasCell != other.hasCell) return false;
  if (hasPixel && pixel != other.pixel) return false;
  if (hasCell && cell != other.cell) return false;
  if (attributes.empty() || other.attributes.empty()) return attributes.empty() && other.attributes.empty();
  const ParamsWString mine(attributes);
  const ParamsWString theirs(other.attributes);
  if (mine.paramsCount() != theirs.paramsCount()) return false;
  halvo::Vector<WString> names;
  mine.names(names);
  WString value;
  return std::ranges::all_of(names, [&](const WString& name) {
    return theirs.param(name, value) && equal_nocase(mine.param(name).view(), value.view());
  });
}

bool equalOxPicture(const OxPicture& a, const OxPicture& b) {
  return equal_pictures(a, b, [](IOxPicture* x, IOxPicture* y) { return x == y; });
}

int32_t hash_OxPicture(const OxPicture& picture) {
  uint32_t h = static_cast<uint32_t>(picture.kind) << 30;
  const auto code = static_cast<uint32_t>(picture.id.id());
  if (picture.kind == OxPicture::Library) {
    h |= (picture.id.emptyUUID() ? code : picture.id.uuid().Data1 * 5 + code) >> 2;
  } else if (picture.kind == OxPicture::Absolute) {
    h |= static_cast<uint32_t>(reinterpret_cast<uintptr_t>(picture.data.get())) >> 2;
  }
  return static_cast<int32_t>(h);
}

void to_storage(IOutPersistenceStorage* storage, const OxPicture& picture) {
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    out.put(kPictureVersion);
    out.put(picture.kind);
    picture.id.serialize(out);
    out.put(picture.url.content().view());
    put_point(out, picture.pixel);
    out.put(picture.hasPixel);
    if (picture.kind == OxPicture::Absolute) put_bytes(storage, picture.data.get());
    out.put(picture.hasCell);
    if (picture.hasCell) {
      put_point(out, kEmptyPoint);
      put_point(out, picture.cell);
    }
    out.put(picture.attributes.view());
  });
}

void from_storage(IInPersistenceStorage* storage, OxPicture& picture) {
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    const auto version = in.next<uint32_t>();
    in.get(picture.kind);
    if (version < 3) {
      picture.id = CompositeID(in.next<int32_t>());
    } else {
      picture.id.deserialize(in);
    }
    picture.url = URL(in.next<WString>());
    get_point(in, picture.pixel);
    in.get(picture.hasPixel);
    if (picture.kind == OxPicture::Absolute) picture.data = get_bytes(storage, version);
    if (version >= 1) {
      in.get(picture.hasCell);
      if (picture.hasCell) {
        Point dropped;
        get_point(in, dropped);
        get_point(in, picture.cell);
      }
    }
    if (version >= 4) in.get(picture.attributes);
  });
}

InterfacePtr<IOxPicture> create_ox_picture_with_copy_file(IFile* file) {
  const InterfacePtr<OxPictureData> data = make<OxPictureData>();
  data->fillWithCopy(file);
  return data;
}

InterfacePtr<IOxPicture> make_ox_picture_over_file(IFileEx* file) {
  if (!file) return {};
  const InterfacePtr<OxPictureData> data = make<OxPictureData>();
  data->keep(file);
  return data;
}

InterfacePtr<IOxPicture> create_ox_picture_direct(IFileEx* file) { return make_ox_picture_over_file(file); }

InterfacePtr<IOxPicture> create_ox_picture_direct(IFile* file) {
  if (const InterfacePtr<IFileEx> seekable = query<IFileEx>(file)) return make_ox_picture_over_file(seekable.get());
  return create_ox_picture_with_copy_file(file);
}

WString determine_pic_file_extension(IFileEx* file) { return guess_extension(file, 2, 3); }

WString determine_pic_file_extension_ext(IFileEx* file) { return guess_extension(file, 4, std::size(kSignatures)); }

}  // namespace vorn
