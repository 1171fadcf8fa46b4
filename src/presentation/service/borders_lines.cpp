#include <algorithm>
#include <atomic>
#include <mutex>
#include <span>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

/// One implementation behind both interface ids. The lock is re-entrant, so a caller holding it may call on.
template <class I>
class BordersLinesClassRegistry final : public ImplementsAggregatable<BordersLinesClassRegistry<I>, I> {
 public:
  void registerClass(IBordersLinesClass* linesClass) override {
    const std::lock_guard hold(lock_);
    classes_.emplace_back(linesClass);
    classCount_.store(static_cast<uint32_t>(classes_.size()), std::memory_order_release);
  }

  InterfacePtr<IBordersLinesClass> getClassAt(int32_t index) override {
    const std::lock_guard hold(lock_);
    const size_t at = index > 0 ? static_cast<size_t>(index) : 0;
    return at < classes_.size() ? classes_[at] : nullptr;
  }

  InterfacePtr<IBordersLinesClass> findClass(const GUID& classID) override {
    return findBy(classID, &BordersLinesClassInfo::classID);
  }

  InterfacePtr<IBordersLinesClass> findClassByValueType(const GUID& valueTypeID) override {
    return findBy(valueTypeID, &BordersLinesClassInfo::valueTypeID);
  }

  uint32_t getClassCount() override { return classCount_.load(std::memory_order_acquire); }

  IMutex& getMutex() override { return lock_; }

 private:
  InterfacePtr<IBordersLinesClass> findBy(const GUID& id, GUID BordersLinesClassInfo::*field) {
    const std::lock_guard hold(lock_);
    for (const auto& linesClass : classes_) {
      BordersLinesClassInfo info;
      linesClass->getInfo(info);
      if (info.*field == id) return linesClass;
    }
    return nullptr;
  }

  IMutexImpl lock_;
  halvo::Vector<InterfacePtr<IBordersLinesClass>> classes_;
  std::atomic<uint32_t> classCount_ = 0;
};

const ServiceEntry<BordersLinesClassRegistry<IBorderClassRegistry>, IBorderClassRegistry> kBorderClassRegistryClass{
    kBorderClassRegistryClsid};
const ServiceEntry<BordersLinesClassRegistry<ILineClassRegistry>, ILineClassRegistry> kLineClassRegistryClass{
    kLineClassRegistryClsid};

struct BorderTypeRow {
  int32_t type;
  std::u16string_view englishName;
  std::u16string_view russianName;
  const char* key;
  int32_t maxWidth;
};

// The last row describes every number that is no other row's, the single border 1 among them.
constexpr BorderTypeRow kBorderTypes[] = {
    {0, u"WithoutBorder", u"БезРамки", "IDS_BORDER_NONE", 1},
    {200, u"Double", u"Двойная", "IDS_BORDER_DOUBLE", 5},
    {2, u"Embossed", u"Выпуклая", "IDS_BORDER_UP", 5},
    {3, u"Indented", u"Вдавленная", "IDS_BORDER_DOWN", 5},
    {4, u"Underline", u"Подчеркивание", "IDS_BORDER_UNDERLINE", 5},
    {5, u"DoubleUnderline", u"ДвойноеПодчеркивание", "IDS_BORDER_DOUBLE_UNDERLINE", 5},
    {6, u"Rounded", u"Скругленная", "IDS_BORDER_ROUNDED", 1},
    {7, u"Overline", u"ЧертаСверху", "IDS_BORDER_OVERLINE", 5},
    {1, u"Single", u"Одинарная", "IDS_BORDER_AUTO", 5},
};
constexpr BorderTypeRow kSingleBorder = kBorderTypes[std::size(kBorderTypes) - 1];

constexpr int32_t kControlBorderTypes[] = {0, 1, 200, 2, 3, 4, 5, 7};
constexpr int32_t kRoundedControlBorderTypes[] = {0, 1, 200, 2, 3, 4, 5, 6, 7};

/// The two built-in classes differ only in their id and their types.
class ControlBorderClass final : public Implements<ControlBorderClass, IBordersLinesClass> {
 public:
  ControlBorderClass(const GUID& classID, std::span<const int32_t> types) noexcept : classID_(classID), types_(types) {}

  void getInfo(BordersLinesClassInfo& info) override {
    info.classID = classID_;
    info.valueTypeID = kControlBorderTypeValueTypeId;
    info.englishName = u"ControlBorder";
    info.russianName = u"РамкаЭлементаУправления";
    info.name = load_own_wstring("IDS_VORNBORDERSLINESCLASS_NAME");
    info.description = load_own_wstring("IDS_VORNBORDERSLINESCLASS_DESC");
  }

  int32_t getTypeCount() override { return static_cast<int32_t>(types_.size()); }

  int32_t getTypeAt(int32_t index) override {
    return index >= 0 && static_cast<size_t>(index) < types_.size() ? types_[static_cast<size_t>(index)]
                                                                    : kSingleBorder.type;
  }

  void getTypeInfo(int32_t type, BordersLinesTypeInfo& info) override {
    const BorderTypeRow* row = std::ranges::find(kBorderTypes, type, &BorderTypeRow::type);
    if (row == std::end(kBorderTypes) || std::ranges::find(types_, type) == types_.end()) row = &kSingleBorder;
    info.englishName = WString(row->englishName);
    info.russianName = WString(row->russianName);
    info.presentation = load_own_wstring(row->key);
    info.description = info.presentation;
    info.maxWidth = row->maxWidth;
  }

  bool isGapAllowed() override { return false; }

 private:
  GUID classID_;
  std::span<const int32_t> types_;
};

}  // namespace

IBorderClassRegistry* query_border_class_registry(SCOM_Process* process) {
  return get_service<IBorderClassRegistry>(process);
}

ILineClassRegistry* query_line_class_registry(SCOM_Process* process) {
  return get_service<ILineClassRegistry>(process);
}

IBorderClassRegistry* get_border_class_registry() { return current_service<IBorderClassRegistry>(); }
ILineClassRegistry* get_line_class_registry() { return current_service<ILineClassRegistry>(); }

void register_standard_border_classes(IBordersLinesClassRegistry& registry) {
  registry.registerClass(make<ControlBorderClass>(kControlBorderClassId, kControlBorderTypes).get());
  registry.registerClass(make<ControlBorderClass>(kRoundedControlBorderClassId, kRoundedControlBorderTypes).get());
}

}  // namespace vorn
