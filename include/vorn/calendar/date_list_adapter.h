#pragma once

#include <vorn/base/io/list_stream.h>
#include <vorn/calendar/date.h>

namespace vorn {

/// Makes a date one item of a list stream: its compact text in the text format, its tick count in the binary one.
///
///     DateListAdapter adapter(date);
///     out.putObject(&adapter);
class DateListAdapter final : public ListStreamObject {
 public:
  /// `date` must outlive the adapter.
  explicit DateListAdapter(Date& date) noexcept : date_(&date) {}

  void writeText(IWriter* out) override { date_->toStream(out); }
  bool readText(IReader* in) override { return date_->fromStream(in); }
  void writeList(IListOutStream* out) override { date_->toBinary(out); }
  void readList(IListInStream* in) override { date_->fromBinary(in); }

 private:
  Date* date_;
};

}  // namespace vorn
