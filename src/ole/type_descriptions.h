#pragma once

#include <halvo/vector.h>
#include <vorn/ole/type_info.h>

namespace vorn::ole {

/// Makes room for one more element, so that the next push_back can't throw. The room grows as push_back's would, so
/// that a run of them stays linear.
template <class Vector>
void reserve_one_more(Vector& v) {
  if (v.size() == v.capacity()) v.reserve(v.size() * 2 + 1);
}

/// Owns the parts of copied type descriptions: pointed-to types, array bounds and default values.
class DescriptionStore {
 public:
  DescriptionStore() = default;
  ~DescriptionStore();
  DescriptionStore(const DescriptionStore&) = delete;
  DescriptionStore& operator=(const DescriptionStore&) = delete;

  /// Deep copies whose parts this store owns. Throw std::bad_alloc; a failing VariantCopy gives its HRESULT.
  HRESULT copy(const TYPEDESC& from, TYPEDESC& to);
  HRESULT copy(const ELEMDESC& from, ELEMDESC& to);
  /// A copy of a constant's value.
  HRESULT copy(const VARIANT& from, VARIANT*& to);

 private:
  HRESULT copy(const TYPEDESC& from, TYPEDESC& to, int depth);
  void* allocate(size_t bytes);
  VARIANT* track(VARIANT* v);

  halvo::Vector<void*> blocks_;
  halvo::Vector<VARIANT*> variants_;
};

}  // namespace vorn::ole
