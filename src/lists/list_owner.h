#pragma once

#include <vorn/lists/value_list.h>

namespace vorn {

/// What an attached item tells its list, which answers this besides IValueList.
struct IValueListOwner : IUnknown {
  static constexpr GUID kIid = "f2fdda20-3069-4589-a09b-34d78c679bdc"_guid;

  /// Tells the line-event sinks and the change sinks of the item's change, and drops the cached text.
  virtual void itemChanged(IValueListItem* item) = 0;
};

/// Sets a flag for as long as it lives: the guard of an operation that may come back to its object.
class Reentry {
 public:
  explicit Reentry(bool& flag) noexcept : flag_(flag) { flag_ = true; }
  ~Reentry() { flag_ = false; }
  Reentry(const Reentry&) = delete;
  Reentry& operator=(const Reentry&) = delete;

 private:
  bool& flag_;
};

/// Makes `item` what a new item of the list-item class given `value` is, when it is of that class and the caller
/// holds the only reference to it; false, with nothing changed, otherwise. Nobody can tell such an item from a new
/// one, but for the leak records, which note where each object was made: while they are kept, none is renewed.
bool renew_list_item(IValueListItem* item, const GenericValue& value);

/// The text that a list, or an item, shows where building its text needs that text again.
WString cycling_text();

/// The plain text of a formatted presentation.
WString pure_text(const WString& markup);

/// A new FormattedString value of that mark-up; Undefined when the process can't make one.
Value formatted_value(const WString& markup);

/// The mark-up of a FormattedString value; false for any other value.
bool markup_of(const GenericValue& value, WString& markup);

}  // namespace vorn
