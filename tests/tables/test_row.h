/*
 * Gives tests a row over one line of a ValueTableDS, so that reads and writes take the data
 * source's own path. The row stores no cells: it keeps the line's iterator and asks the source on
 * each call.
 */
#pragma once

#include <vorn/base/com/implements.h>
#include <vorn/tables/value_table_ds.h>

namespace vorn::test {

/// A row that reads and writes through its data source, and reports `owner` as its table.
class TestRow final : public Implements<TestRow, IVTRow, IVTRowIterator> {
 public:
  TestRow(ValueTableDS& source, const LineIterator& line, IValueTableBaseRO* owner = nullptr)
      : source_(source), line_(line), owner_(owner) {}

  int32_t id() override { return line_.line()->id(); }
  uint32_t index() override { return line_.line()->index(); }
  uint32_t columnCount() override { return source_.table().getColumnCount(); }
  const Value& getValue(const int32_t& columnID) override { return source_.baseGetValue(line_, columnID); }
  const Value& getValueAt(uint32_t position) override { return source_.baseGetValueAt(line_, position); }
  InterfacePtr<IOxBookmark> bookmark() override { return source_.getBookmark(line_); }
  InterfacePtr<IValueTableBaseRO> owner() override { return owner_; }
  bool setValue(const int32_t& columnID, const GenericValue& value) override {
    return source_.baseSetValue(line_, columnID, value);
  }
  bool setValueAt(uint32_t position, const GenericValue& value) override {
    return source_.baseSetValueAt(line_, position, value);
  }
  void copyValues(IVTRowRO* other) override {
    // Cells are paired by position, not by column ID, and the shorter row sets the limit: from
    // three columns into two, the third is dropped.
    for (uint32_t i = 0; i < other->columnCount() && i < columnCount(); ++i) setValueAt(i, other->getValueAt(i));
  }
  const LineIterator* lineIterator() override { return &line_; }

 private:
  // The source is held by reference and the owner by plain pointer, so both must outlive the row.
  ValueTableDS& source_;
  LineIterator line_;
  IValueTableBaseRO* owner_;
};

}  // namespace vorn::test
