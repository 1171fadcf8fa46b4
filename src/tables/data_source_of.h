/*
 * Connects the virtual methods of the user-interface interfaces to a table class that implements
 * them under longer names. A call arrives through an interface pointer, self() turns the object
 * into its real class, and the member named after the interface and the method does the work. The
 * prefixes keep these members apart from others of the same short name. The template holds no
 * state, and results and output references pass through unchanged.
 */
#pragma once

#include <vorn/base/com/implements.h>
#include <vorn/tables/data_source.h>

namespace vorn {

/// The user-interface interfaces of a data source for `Self`, a class derived from ValueTableDS, each passed on to its
/// member; an entry of Implements.
template <class Self>
class DataSourceOf : public IOxDataSourceEdit, public IOxScrollInfo, public IOxRangeDataSource, public IOxDSColumnInfo {
 public:
  using Interfaces = InterfaceList<IOxDataSourceEdit, IOxScrollInfo, IOxRangeDataSource, IOxDSColumnInfo>;

  // The methods of this group go to members prefixed IOxDataSource, although the class lists just
  // IOxDataSourceEdit as a base; a new member of Self has to follow the prefix used here.
  SourceType getSourceType() override { return self().IOxDataSource_getSourceType(); }
  bool getLineInfo(IOxBookmark* line, LineInfo& info) override { return self().IOxDataSource_getLineInfo(line, info); }
  bool getCellValue(IOxBookmark* line, int32_t columnID, GenericValue& value) override {
    return self().IOxDataSource_getCellValue(line, columnID, value);
  }
  InterfacePtr<IOxBookmark> getLinkedBookmark(IOxBookmark* line, LinkType link) override {
    return self().IOxDataSource_getLinkedBookmark(line, link);
  }
  bool setPageSize(int32_t size) override { return self().IOxDataSource_setPageSize(size); }

  InterfacePtr<IOxBookmark> addLine(IOxBookmark* near, AddLineModes mode, IOxBookmark* unused,
                                    IOxBookmark* parent) override {
    return self().IOxDataSourceEdit_addLine(near, mode, unused, parent);
  }
  bool startEditLine(IOxBookmark* line) override { return self().IOxDataSourceEdit_startEditLine(line); }
  InterfacePtr<IOxBookmark> finishEditLine(IOxBookmark* line) override {
    return self().IOxDataSourceEdit_finishEditLine(line);
  }
  bool cancelEditLine(IOxBookmark* line) override { return self().IOxDataSourceEdit_cancelEditLine(line); }
  bool deleteLine(IOxBookmark* line) override { return self().IOxDataSourceEdit_deleteLine(line); }
  bool setCellValue(IOxBookmark* line, int32_t columnID, const GenericValue& value) override {
    return self().IOxDataSourceEdit_setCellValue(line, columnID, value);
  }

  int32_t getApproxLinesCnt(IOxBookmark* parent) override { return self().IOxScrollInfo_getApproxLinesCnt(parent); }
  InterfacePtr<IOxBookmark> getLineByScrollPos(double position, IOxBookmark* parent) override {
    return self().IOxScrollInfo_getLineByScrollPos(position, parent);
  }
  double getScrollPos(IOxBookmark* line, IOxBookmark* parent) override {
    return self().IOxScrollInfo_getScrollPos(line, parent);
  }

  bool getBookmarkRange(IOxBookmark* from, IOxBookmark* to, halvo::Vector<InterfacePtr<IOxBookmark>>& range) override {
    return self().IOxRangeDataSource_getBookmarkRange(from, to, range);
  }

  // Columns are counted by index but addressed by ID: getColumnId() turns an index into the ID
  // that getColumnInfo(), getCellValue() and setCellValue() take.
  uint32_t getColumnCount() override { return self().IOxDSColumnInfo_getColumnCount(); }
  int32_t getColumnId(uint32_t index) override { return self().IOxDSColumnInfo_getColumnId(index); }
  bool getColumnInfo(int32_t columnID, ColumnInfo& info) override {
    return self().IOxDSColumnInfo_getColumnInfo(columnID, info);
  }

 private:
  // The cast has no run-time check. It holds just if the object really is a Self, so a class T
  // must derive from DataSourceOf<T> and not from the template of another class.
  Self& self() noexcept { return static_cast<Self&>(*this); }
};

}  // namespace vorn
