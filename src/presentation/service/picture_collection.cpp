#include <memory>

#include <halvo/unordered_map.h>
#include <halvo/vector.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/presentation/picture_collection.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

struct PictureColEntry {
  CompositeID id;
  PictureInfo info;
  OxPicture picture;
};

struct NocaseHash {
  size_t operator()(const WString& text) const noexcept { return static_cast<uint32_t>(hash_nocase(text.view())); }
};
struct NocaseEqual {
  bool operator()(const WString& a, const WString& b) const noexcept { return equal_nocase(a.view(), b.view()); }
};

/// Three pictures that took the place of others after 8.3.16; older applications still see the earlier ones.
struct PictureRemap {
  CompositeID asked;
  CompositeID before;
};

constexpr PictureRemap kOldPictures[] = {
    {CompositeID("97c5a6d5-47ed-43f9-8c8c-10e9903c23d2"_guid), CompositeID(-5)},
    {CompositeID("fada8a16-8b14-4151-87a9-775099f37832"_guid), CompositeID(-6)},
    {CompositeID("6ecee038-9722-4d80-bb91-7ee7046ec4c7"_guid),
     CompositeID("b7c81c62-d6ad-4eae-9cea-0e203182db67"_guid)},
};
constexpr int32_t kLastVersionWithOldPictures = 80316;

const CompositeID& remapped(const CompositeID& id) noexcept {
  for (const PictureRemap& remap : kOldPictures) {
    if (id == remap.asked) {
      return compatibility_version() <= kLastVersionWithOldPictures ? remap.before : id;
    }
  }
  return id;
}

OxPicture resolve_in(IOxPictureCol& collection, const PictureRef& ref) {
  OxPicture result;
  if (ref.kind == OxPicture::Library) {
    result.kind = OxPicture::AtUrl;
    collection.getPicture(ref.id, result);
  } else {
    result.kind = OxPicture::Empty;
  }
  result.data = nullptr;
  result.id = kNullCompositeID;
  return result;
}

class PictureColService final : public ImplementsAggregatable<PictureColService, IOxPictureColService> {
 public:
  const char16_t* name(const CompositeID& id, int index) override {
    const SharedLock hold(lock_);
    const PictureColEntry* entry = find(id);
    return entry && index >= 0 && index < 4 ? entry->info.names[static_cast<size_t>(index)].c_str() : nullptr;
  }

  uint32_t count() override {
    const SharedLock hold(lock_);
    return static_cast<uint32_t>(entries_.size());
  }

  CompositeID idAt(uint32_t position) override {
    const SharedLock hold(lock_);
    return position < entries_.size() ? entries_[position]->id : kNullCompositeID;
  }

  bool findByName(const WString& name, CompositeID& id) override {
    const SharedLock hold(lock_);
    const auto found = names_.find(name);
    if (found == names_.end()) return false;
    id = found->second;
    return true;
  }

  void getPicture(const CompositeID& id, OxPicture& picture) override {
    const CompositeID& wanted = remapped(id);
    const SharedLock hold(lock_);
    if (const PictureColEntry* entry = find(wanted)) {
      picture = entry->picture;
    } else {
      picture.kind = OxPicture::Empty;
    }
  }

  bool getInfo(const CompositeID& id, PictureInfo& info) override {
    const SharedLock hold(lock_);
    const PictureColEntry* entry = find(id);
    if (entry) info = entry->info;
    return entry != nullptr;
  }

  GUID collectionGuid() override { return kPictureCollectionGuid; }
  ObjectVersion version() override { return null_object_version(); }
  OxPicture resolve(const PictureRef& ref) override { return resolve_in(*this, ref); }

  void registerPicture4(const CompositeID& id, const WString& englishName, const WString& russianName,
                        const WString& thirdName, const WString& fourthName, const ResourceText& description,
                        const URL& url, bool hasCell, const Point& cell, bool hasPixel, const Point& pixel,
                        uint32_t flags) override {
    auto entry = std::allocate_shared<PictureColEntry>(
        halvo::Allocator<PictureColEntry>(),
        PictureColEntry{
            .id = id,
            .info = {.names = {englishName, russianName, thirdName, fourthName},
                     .description = description,
                     .flags = flags},
            .picture = OxPicture(OxPicture::AtUrl, kNullCompositeID, url, nullptr, pixel, hasPixel, hasCell, cell, {}),
        });
    const ExclusiveLock hold(lock_);
    entries_.push_back(entry);
    names_.insert_or_assign(englishName, id);
    names_.insert_or_assign(russianName, id);
    ids_.insert_or_assign(id, std::move(entry));
  }

  void registerPicture(const CompositeID& id, const WString& englishName, const WString& russianName,
                       const ResourceText& description, const URL& url, bool hasCell, const Point& cell, bool hasPixel,
                       const Point& pixel, uint32_t flags) override {
    registerPicture4(id, englishName, russianName, {}, {}, description, url, hasCell, cell, hasPixel, pixel, flags);
  }

 private:
  const PictureColEntry* find(const CompositeID& id) const {
    const auto found = ids_.find(id);
    return found == ids_.end() ? nullptr : found->second.get();
  }

  using EntryPtr = std::shared_ptr<const PictureColEntry>;

  RWMutex lock_;
  halvo::Vector<EntryPtr> entries_;
  halvo::UnorderedMap<CompositeID, EntryPtr, std::hash<CompositeID>, std::equal_to<>> ids_;
  halvo::UnorderedMap<WString, CompositeID, NocaseHash, NocaseEqual> names_;
};

/// Without a current process it answers as an empty collection.
class PictureColProxy final : public Implements<PictureColProxy, IOxPictureCol> {
 public:
  const char16_t* name(const CompositeID& id, int index) override {
    IOxPictureCol* service = get_picture_col_service();
    return service ? service->name(id, index) : nullptr;
  }
  uint32_t count() override {
    IOxPictureCol* service = get_picture_col_service();
    return service ? service->count() : 0;
  }
  CompositeID idAt(uint32_t position) override {
    IOxPictureCol* service = get_picture_col_service();
    return service ? service->idAt(position) : kNullCompositeID;
  }
  bool findByName(const WString& name, CompositeID& id) override {
    IOxPictureCol* service = get_picture_col_service();
    return service && service->findByName(name, id);
  }
  void getPicture(const CompositeID& id, OxPicture& picture) override {
    if (IOxPictureCol* service = get_picture_col_service()) return service->getPicture(id, picture);
    picture.kind = OxPicture::Empty;
  }
  bool getInfo(const CompositeID& id, PictureInfo& info) override {
    IOxPictureCol* service = get_picture_col_service();
    return service && service->getInfo(id, info);
  }
  GUID collectionGuid() override { return kPictureCollectionGuid; }
  ObjectVersion version() override { return null_object_version(); }
  OxPicture resolve(const PictureRef& ref) override { return resolve_in(*this, ref); }
};

const ServiceEntry<PictureColService, IOxPictureColService> kPictureColServiceClass{kPictureColServiceClsid};
const ClassEntry<PictureColProxy> kPictureColProxyClass{kPictureColProxyClsid};

}  // namespace

IOxPictureColService* get_picture_col_service() { return current_service<IOxPictureColService>(); }

CompositeID get_picture_id_by_code(IOxPictureCol* collection, const WString& code) {
  const uint32_t count = collection->count();
  for (uint32_t position = 0; position < count; ++position) {
    const CompositeID id = collection->idAt(position);
    for (const int index : {0, 1}) {
      const char16_t* name = collection->name(id, index);
      if (name && code.view() == name) return id;
    }
  }
  return kNullCompositeID;
}

}  // namespace vorn
