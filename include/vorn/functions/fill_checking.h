#pragma once

#include <cstdint>
#include <string_view>

#include <halvo/unordered_set.h>
#include <vorn/base/strings.h>
#include <vorn/errors/coded_exception.h>
#include <vorn/text/compare.h>
#include <vorn/values/value.h>

// Whether a value is filled in: for required fields, arguments and collections. The value is asked first (IEmptyCheck,
// then the count of a collection or map, then its enumerator); only a value that answers none of these is compared with
// its type's new value.

namespace vorn {

struct IValueArray;

/// The script enumeration FillChecking: whether filling is checked.
enum class FillChecking : int32_t { DontCheck = 0, ShowError = 1 };

inline constexpr GUID kFillCheckingTypeId = "98ea8e5a-b586-442b-b944-6e3447734aa7"_guid;
inline constexpr GUID kFillCheckingFactoryTypeId = "5288fab1-f01f-49a7-bbc3-087a940c8bb1"_guid;
inline constexpr GUID kFillCheckingFactoryClsid = "26ca46d5-0a28-462e-b554-6abc7ca0230d"_guid;

enum class ValueIsFilledError : int32_t {
  None = 0,
  MutableType = 1,  ///< The value answers none of the questions, and its type's values can change.
};

/// A value that the test can't judge.
class VORN_API ValueIsFilledException : public CodedException<ValueIsFilledException, ValueIsFilledError> {
 public:
  static constexpr GUID kClsid = "692be45e-09da-4328-9a57-bc5237164046"_guid;

  /// The description is the text of the code, then ": " and `detail` unless that is empty.
  explicit ValueIsFilledException(Error error = {}, std::u16string_view detail = {});
};

/// The texts of ValueIsFilledException's codes, for other modules.
struct VORN_API IErrorTextProvider : IUnknown {
  static constexpr GUID kIid = "cf302df1-24ea-4470-8bf8-ff5e8b7dcd45"_guid;

  /// Empty for a code without a text.
  virtual WString text(int32_t code) = 0;
};

inline constexpr GUID kValueIsFilledTextsClsid = "07196463-50f7-44c4-9be2-785406a7da80"_guid;

/// Throws ValueIsFilledException for a value of a mutable type that answers none of the questions.
VORN_API bool value_is_filled(const GenericValue& value);

/// The same, but a value of a mutable type is compared with the new value of a fresh type object of its class, or of
/// its own type when none can be made. Never throws ValueIsFilledException.
VORN_API bool value_is_filled_ext(const GenericValue& value);

/// Names of properties, compared and hashed ignoring case. The first spelling that enters stays.
using NameSet = halvo::UnorderedSet<WString, HashNocase, CompareNocase>;

/// Whether the set holds `name` or, unless it is empty, `alias`.
VORN_API bool find_processed_name(const NameSet& names, std::u16string_view name, std::u16string_view alias);

/// Adds the text of each element of `array` that has one. The set is not cleared first.
VORN_API void convert_strings_value_array_to_set(IValueArray* array, NameSet& names);

}  // namespace vorn
