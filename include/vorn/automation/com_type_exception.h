#pragma once

#include <vorn/errors/exception.h>
#include <vorn/ole/types.h>

namespace vorn {

/// A platform class that can't be described to automation clients. Its record is {root, kind as a signed 32-bit
/// number, HRESULT as a signed 32-bit number}.
class VORN_API COMTypeException : public ExceptionOf<COMTypeException> {
 public:
  static constexpr GUID kClsid = "31c9840c-822a-4b75-9b4d-e5f691d035f4"_guid;

  enum class Kind : int32_t { None = 0, Generic = 1, TypeNameMissing = 2 };

  COMTypeException() = default;
  /// Describing the type `typeName` failed with `hr`.
  COMTypeException(HRESULT hr, std::u16string_view typeName);
  /// The class has no type name; the HRESULT is 0.
  explicit COMTypeException(const CLSID& clsid);

  Kind kind() const noexcept { return kind_; }
  HRESULT hresult() const noexcept { return hresult_; }

  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  Kind kind_ = Kind::None;
  HRESULT hresult_ = S_OK;
};

}  // namespace vorn
