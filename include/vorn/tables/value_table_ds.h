#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/collections/array.h>
#include <vorn/tables/data_source.h>
#include <vorn/tables/data_source_sinks.h>
#include <vorn/tables/rows.h>
#include <vorn/tables/value_table_chain.h>
#include <vorn/tables/value_table_vorn.h>

namespace vorn {

/// The lines of a table or tree as the user interface and the script objects reach them: row and cell operations on
/// one level, chosen by a parent iterator, the bookmarks that stand for lines, and the change notifications that a
/// concrete class passes on to its subscribers.
///
/// An empty parent iterator, or one at no line or at a deleted line, chooses the top level; otherwise the children
/// of its line. Bad indexes, unknown columns, deleted lines and other data sources' bookmarks are answered with
/// Undefined, an empty pointer, false or nothing.
class VORN_API ValueTableDS {
 public:
  ValueTableDS();
  /// A copy of the lines and columns, without bookmarks.
  ValueTableDS(const ValueTableDS& source);
  /// Shares the source's table. Bookmarks stay with the data source that made them.
  ValueTableDS& operator=(const ValueTableDS& source);
  virtual ~ValueTableDS();

  virtual void notifyAddLine(IOxBookmark* line) = 0;
  virtual void notifyDeleteLine(IOxBookmark* line) = 0;
  virtual void notifyChangeLine(IOxBookmark* line) = 0;
  virtual void notifyChangeCell(IOxBookmark* line, int32_t columnID) = 0;
  /// The lines changed wholesale.
  virtual void notifyChangeAll() = 0;
  virtual void notifyAddColumn(int32_t columnID) = 0;
  virtual void notifyDeleteColumn(int32_t columnID) = 0;
  virtual void notifyChangeColumn(int32_t columnID) = 0;
  /// The set or the order of the columns changed.
  virtual void notifyChangeColumns() = 0;
  virtual void notifyStartEditLine(IOxBookmark* line) = 0;
  virtual void notifyFinishEditLine(IOxBookmark* line, bool cancelled) = 0;
  /// Whether anyone is to be told now: not while notifications are locked.
  virtual bool notifyNecessary() { return lockCount_ == 0; }
  /// The description of a column, written into `info`.
  virtual bool tableColumnInfo(const int32_t& columnID, VTColumnInfo& info) = 0;

  /// A new Array of the column's cells on one level; empty for an unknown column.
  virtual InterfacePtr<IValueArray> unloadColumn(const LineIterator& parent, const int32_t& columnID);
  /// Writes the elements into the column's cells from the first line on, as far as both reach.
  virtual void loadColumn(const LineIterator& parent, const int32_t& columnID, IValueArray* values);

  virtual uint32_t baseGetRowCount(const LineIterator& parent);
  virtual InterfacePtr<IVTRowRO> baseRow(const LineIterator& parent, uint32_t index);
  /// The line whose row baseRow() makes; false, with `line` as it was, when it makes none.
  bool baseRowLine(const LineIterator& parent, uint32_t index, LineIterator& line);
  virtual const Value& baseGetValue(const LineIterator& parent, uint32_t row, const int32_t& columnID);
  virtual const Value& baseGetValue(const LineIterator& line, const int32_t& columnID);
  virtual const Value& baseGetValueAt(const LineIterator& parent, uint32_t row, uint32_t index);
  virtual const Value& baseGetValueAt(const LineIterator& line, uint32_t index);
  virtual InterfacePtr<IOxBookmark> baseRowBookmarkAt(const LineIterator& parent, uint32_t index);
  virtual InterfacePtr<IVTRowRO> baseFindValue(const LineIterator& parent, const GenericValue& value,
                                               std::span<const int32_t> columns, bool includeChildren);
  /// A new Array of the row objects of the lines that meet every condition, in the order found.
  virtual InterfacePtr<IValueArray> baseFindRows(const LineIterator& parent, std::span<const VTFindParam> filter,
                                                 bool includeChildren);
  virtual Value baseColumnTotal(const LineIterator& parent, const int32_t& columnID, bool includeChildren);
  virtual void baseSetRowCount(const LineIterator& parent, uint32_t count);
  virtual InterfacePtr<IVTRowRO> baseAddRow(const LineIterator& parent);
  /// Appends past the end.
  virtual InterfacePtr<IVTRowRO> baseInsertRow(const LineIterator& parent, uint32_t index);
  virtual void baseDeleteRow(const LineIterator& line);
  virtual void baseDeleteRowAt(const LineIterator& parent, uint32_t index);
  virtual void baseDeleteRows(const LineIterator& parent);
  virtual void baseMoveRow(const LineIterator& parent, uint32_t index, int32_t offset);
  /// False for the column ID −1; true for any other, known or not.
  virtual bool baseSetValue(const LineIterator& line, const int32_t& columnID, const GenericValue& value);
  virtual bool baseSetValueAt(const LineIterator& line, uint32_t index, const GenericValue& value);
  /// Replaces the level's lines with the source's, copying cells column index by column index as far as both have
  /// columns. The source may be this table or another level of its tree: it is read before any line goes. Only
  /// `kVTLoadValues` does anything.
  virtual void baseLoadFrom(const LineIterator& parent, IValueTableBaseRO* source, VTLoadTypes type);
  /// Notifications stay locked only while the sort runs; the lines changed even when the comparer throws.
  virtual void baseSortTable(const LineIterator& parent, std::span<const VTSortParam> keys, bool includeChildren,
                             ICompareValues* compare);
  /// The row object of a line.
  virtual InterfacePtr<IVTRowRO> createRow(const LineIterator& line) = 0;

  void lockNotification(bool lock) noexcept { lockCount_ += lock ? 1 : -1; }
  bool notificationLocked() const noexcept { return lockCount_ > 0; }
  void notifyAddLineIfNecessary(const LineIterator* line);
  void notifyDeleteLineIfNecessary(const LineIterator* line);
  void notifyChangeLineIfNecessary(const LineIterator* line);
  void notifyChangeCellIfNecessary(const LineIterator* line, int32_t columnID);

  /// The one bookmark of a line while anyone holds it; it is kept until another one is handed out.
  InterfacePtr<IOxBookmark> getBookmark(const LineIterator& line);
  /// The line of one of this data source's own bookmarks, if the line is still in the table.
  bool getKey(IOxBookmark* bookmark, LineIterator& line) const;
  void releaseBookmark(const LineIterator& line) noexcept;
  /// Detaches the bookmarks of one level's lines, or of every line for an empty parent.
  void removeBookmarks(const LineIterator& parent) noexcept;
  ValueTablePage* getPage(const LineIterator& parent) const;

  ValueTableVorn& table() const noexcept { return *table_; }

  // What a table object answers through its user-interface interfaces. Only bookmarks that this data source handed
  // out name its lines.
  IOxDataSource::SourceType IOxDataSource_getSourceType() const noexcept { return IOxDataSource::kValueTableSource; }
  bool IOxDataSource_getLineInfo(IOxBookmark* line, IOxDataSource::LineInfo& info);
  bool IOxDataSource_getCellValue(IOxBookmark* line, int32_t columnID, GenericValue& value);
  InterfacePtr<IOxBookmark> IOxDataSource_getLinkedBookmark(IOxBookmark* line, IOxDataSource::LinkType link);
  bool IOxDataSource_setPageSize(int32_t) const noexcept { return true; }
  /// A new line before or after `near`, or at the end of the parent's level; its editing starts.
  InterfacePtr<IOxBookmark> IOxDataSourceEdit_addLine(IOxBookmark* near, IOxDataSourceEdit::AddLineModes mode,
                                                      IOxBookmark* unused, IOxBookmark* parent);
  bool IOxDataSourceEdit_startEditLine(IOxBookmark* line);
  /// Confirms a line that addLine made.
  InterfacePtr<IOxBookmark> IOxDataSourceEdit_finishEditLine(IOxBookmark* line);
  /// Removes a line that addLine made and nobody confirmed.
  bool IOxDataSourceEdit_cancelEditLine(IOxBookmark* line);
  bool IOxDataSourceEdit_deleteLine(IOxBookmark* line);
  bool IOxDataSourceEdit_setCellValue(IOxBookmark* line, int32_t columnID, const GenericValue& value);
  int32_t IOxScrollInfo_getApproxLinesCnt(IOxBookmark* parent);
  /// Empty for a position outside 0 to 1.
  InterfacePtr<IOxBookmark> IOxScrollInfo_getLineByScrollPos(double position, IOxBookmark* parent);
  double IOxScrollInfo_getScrollPos(IOxBookmark* line, IOxBookmark* parent);
  bool IOxRangeDataSource_getBookmarkRange(IOxBookmark* from, IOxBookmark* to,
                                           halvo::Vector<InterfacePtr<IOxBookmark>>& range);
  uint32_t IOxDSColumnInfo_getColumnCount() const noexcept { return table_->getColumnCount(); }
  int32_t IOxDSColumnInfo_getColumnId(uint32_t index) const;
  bool IOxDSColumnInfo_getColumnInfo(int32_t columnID, IOxDSColumnInfo::ColumnInfo& info);

 protected:
  InterfacePtr<IVTRowRO> insertTableRow(const LineIterator& parent, uint32_t index);
  void deleteTableRowAt(ValueTablePage& page, uint32_t index, const LineIterator& line);
  void deleteTableRow(const LineIterator& line);
  /// Lets the bookmark handed out last go.
  void releaseLastBookmark() noexcept { lastBookmark_.reset(); }
  /// Detaches every bookmark and forgets the lines that addLine made, before the lines go wholesale: lines read later
  /// may have the same IDs.
  void forgetLines() noexcept {
    removeBookmarks({});
    newLines_.clear();
  }

  /// Holds notifications back while it lives.
  class HeldNotifications {
   public:
    explicit HeldNotifications(ValueTableDS& source) noexcept : source_(source) { source_.lockNotification(true); }
    HeldNotifications(const HeldNotifications&) = delete;
    HeldNotifications& operator=(const HeldNotifications&) = delete;
    ~HeldNotifications() { source_.lockNotification(false); }

   private:
    ValueTableDS& source_;
  };

  /// Runs a change of the lines with notifications held back, then `upkeep`, and only then tells that the lines
  /// changed wholesale, whatever way the change ended. While an error passes out, the subscribers' own errors go
  /// unreported.
  template <class Change, class Upkeep>
  void changeWholesale(Change&& change, Upkeep&& upkeep) {
    try {
      const HeldNotifications held(*this);
      change();
    } catch (...) {
      upkeep();
      try {
        notifyChangeAll();
      } catch (...) {
      }
      throw;
    }
    upkeep();
    notifyChangeAll();
  }
  template <class Change>
  void changeWholesale(Change&& change) {
    changeWholesale(std::forward<Change>(change), [] {});
  }

 private:
  class Bookmark;

  /// Whether an iterator stands at a line that is still in its table.
  static bool namesLine(const LineIterator& line);
  void detachAll() noexcept;
  /// Whether the source's lines are in this data source's table.
  bool readsOwnTable(IValueTableBaseRO& source) const;
  /// Loads the level from a copy of the source's cells, taken before any line goes.
  void loadCopy(const LineIterator& parent, IValueTableBaseRO& source);
  /// The parent line that a parent bookmark chooses, whose children are the level: none, for the top level, when the
  /// bookmark names no line still in a table. False for another data source's line, which is no level of this one.
  bool parentOf(IOxBookmark* parent, LineIterator& line) const;

  int32_t lockCount_ = 0;
  std::map<int32_t, Bookmark*, std::less<>, halvo::Allocator<std::pair<const int32_t, Bookmark*>>> bookmarks_;
  InterfacePtr<IOxBookmark> lastBookmark_;
  SharedPtr<ValueTableVorn> table_;
  std::map<int32_t, LineIterator, std::less<>, halvo::Allocator<std::pair<const int32_t, LineIterator>>> newLines_;
};

}  // namespace vorn
