#pragma once

#include <atomic>
#include <functional>

#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn::test {

/// A GUID that sorts by `number`.
constexpr GUID id(uint32_t number) { return {number, 0xFA4E, 0, {}}; }

struct ITagged : IUnknown {
  static constexpr GUID kIid = id(0xFFFF);

  virtual int tag() = 0;
};

/// An object of any lifetime that tells which factory made it, and counts how many of its sort are alive.
template <template <class, class...> class Lifetime>
class Tagged final : public Lifetime<Tagged<Lifetime>, ITagged> {
 public:
  static inline std::atomic<int> alive = 0;

  explicit Tagged(int tag = 0) : tag_(tag) { ++alive; }
  ~Tagged() { --alive; }

  int tag() override { return tag_; }

 private:
  int tag_;
};

using Plain = Tagged<Implements>;
using Part = Tagged<ImplementsAggregatable>;
using Uncounted = Tagged<ImplementsStatic>;

class FakeFactory final : public Implements<FakeFactory, IClassFactory> {
 public:
  using Create = std::function<HRESULT(IUnknown* outer, const IID& iid, void** out)>;

  explicit FakeFactory(Create create) : create_(std::move(create)) {}

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override { return create_(outer, iid, out); }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  Create create_;
};

template <class T = Part, class... Args>
InterfacePtr<IClassFactory> factory_of(Args... args) {
  return make<FakeFactory>(
      [=](IUnknown* outer, const IID& iid, void** out) { return create_class_object<T>(outer, iid, out, args...); });
}

inline InterfacePtr<IClassFactory> failing_factory(HRESULT result) {
  return make<FakeFactory>([=](auto&&...) { return result; });
}

/// Registers the class `id(number)`, whose objects have the tag `tag`.
template <class T = Part>
void add_class(SCOM_ClassRegistrar& registrar, uint32_t number, int tag, ClassKind kind = ClassKind::PerRequest,
               const char* module = "fake") {
  registrar.registerClass(id(number), factory_of<T>(tag).get(), kind, module);
}

/// The tag of an object of the class; 0 if none can be had.
inline int tag_of(SCOM_ClassBundle& classes, uint32_t number) {
  const auto object = create_instance<ITagged>(&classes, id(number));
  return object ? object->tag() : 0;
}

inline int tag_named(SCOM_ClassBundle& classes, std::u16string_view name) {
  const auto object = create_instance_by_name<ITagged>(&classes, name);
  return object ? object->tag() : 0;
}

inline InterfacePtr<SCOM_ClassRegistrar> new_bundle() {
  return create_SCOM_class_bundle(nullptr, ClassBundleSearchStrategy::ParentFirst);
}

}  // namespace vorn::test
